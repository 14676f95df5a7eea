#pragma once
// When each sample of one MP4/QuickTime stream is presented and how long it
// lasts, in decode order, as the SDK's sample map gives them: read on an
// input of its own that takes the times from the file's tables while the
// samples' bytes are not read (a fragmented file, whose tables lie between
// its samples, is read whole). The times are those Mp4StreamReader stamps
// its samples with, in 27 MHz ticks.

#include <cstdint>
#include <vector>

#include "platform/codecsdk/engine/ExternalIoInput.h"

namespace platform::codecsdk {

struct Mp4SampleTime {
  std::int64_t presentationTime;
  std::int64_t duration;
};

// E_INVALIDARG when the file has no such stream; a read failure.
[[nodiscard]] HRESULT ReadMp4SampleTimes(const ExternalIo& io, const wchar_t* path, std::int32_t stream,
                                         AVIOInterruptCB interrupt, ReadFailureCB readFailure,
                                         std::vector<Mp4SampleTime>& out);

}  // namespace platform::codecsdk
