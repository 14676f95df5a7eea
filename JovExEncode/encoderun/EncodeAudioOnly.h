#pragma once
// The run of an output without video: each source's sound is read in
// chunks of half a second (the last one shortened to end at the section's
// out sample), converted and handed to the operator.

#include "JovExEncode/encoderun/EncodeRun.h"

// S_OK, E_ABORT once the stop event is set, or the first failure; a source
// that cannot be opened fails the run.
[[nodiscard]] HRESULT EncodeAudioOnly(EncodeRunContext& run);
