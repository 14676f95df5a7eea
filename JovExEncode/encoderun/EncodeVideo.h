#pragma once
// The run of an output with video: the operator is started, and each source
// section is read frame by frame at the preset's speed, its pictures go
// through the queue thread's pipeline and its sound, frame by frame, to the
// operator. Progress is posted as the run goes; splits by size and duration
// are made between frames.

#include "JovExEncode/encoderun/EncodeRun.h"

// S_OK, E_ABORT once the stop event is set (every frame read is still
// encoded), or the first failure: a source that cannot be opened or read
// fails the run, as does a frame the pipeline or the operator refuses.
[[nodiscard]] HRESULT EncodeVideo(EncodeRunContext& run);
