#pragma once
// The display frame rate of a recorder MP4 file measured from the durations
// in its video sample index, for readers that have no MP4 demuxer of their
// own. The recorders write a rounded nominal rate into the headers; the
// samples say how far apart the pictures really are. One thread at a time.

#include <memory>
#include <optional>

#include "common/codecsdk/CMCExtIO.h"
#include "common/log/RovaLog.h"
#include "platform/codecsdk/Mp4Demux.h"

class CVyra1Mp4FrameRateParser {
 public:
  explicit CVyra1Mp4FrameRateParser(IRovaLogger* logger);
  ~CVyra1Mp4FrameRateParser();
  CVyra1Mp4FrameRateParser(const CVyra1Mp4FrameRateParser&) = delete;
  CVyra1Mp4FrameRateParser& operator=(const CVyra1Mp4FrameRateParser&) = delete;

  // S_OK when the rate was measured from the sample index; S_FALSE when the
  // index could not be read (the rate is then the header's nominal one);
  // E_NOTIMPL for a file without video; E_FAIL when it cannot be opened.
  [[nodiscard]] HRESULT Open(const wchar_t* path) noexcept;
  [[nodiscard]] HRESULT Close();
  // Packed (numerator low); none before a successful open.
  std::optional<UINT64> DisplayFrameRate() const { return displayFrameRate_; }

 private:
  [[nodiscard]] HRESULT Measure();

  const CRovaLog log_;
  std::unique_ptr<CMCExtIO> io_;
  std::unique_ptr<platform::codecsdk::Mp4Demux> demux_;
  platform::codecsdk::Mp4StreamFormat videoFormat_{};
  std::int32_t videoStream_ = -1;
  std::optional<UINT64> displayFrameRate_;
};
