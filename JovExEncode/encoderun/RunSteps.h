#pragma once
// The steps the video run and the audio-only run share: the readers of the
// sources (a file named twice in a row is opened once), the progress
// messages, and the output splits by size and by duration.

#include <string>

#include "JovExEncode/encoderun/EncodeRun.h"
#include "RovaFileReader.h"
#include "TeskEncOperator.h"
#include "platform/com/ComPtr.h"

class CSourceReaders {
 public:
  // The reader of source, the one before when its path is the same (in any
  // letter case). The creation's or the open's failure, logged.
  [[nodiscard]] HRESULT Open(const EncodeRunContext& run, const _SOURCE_INFO& source,
                             platform::ComPtr<IRovaFileReader>* reader);

 private:
  platform::ComPtr<IRovaFileReader> reader_;
  std::wstring path_;
};

// WM_ENCODE_PROGRESS when the value changes or a second has passed since
// the last one.
class CRunProgress {
 public:
  explicit CRunProgress(const EncodeRunContext& run) : run_(run) {}
  // done of total (total 0 posts 0).
  void Report(INT64 done, INT64 total);

 private:
  const EncodeRunContext& run_;
  INT64 last_ = -1;
  DWORD lastTime_ = 0;
};

// 1 when no split is set, 0 when none is due, else ResetForSplit's answer.
[[nodiscard]] HRESULT CheckSplitBySize(ITeskEncOpeartor* encodeOperator, INT splitSizeMB, const CTeskLog& log);
[[nodiscard]] HRESULT CheckSplitByDuration(ITeskEncOpeartor* encodeOperator, INT splitDurationSec, const CTeskLog& log);
