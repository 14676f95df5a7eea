#pragma once
// When each shown picture of an MP4 video stream is presented, counted in
// presentation order: the time a frame index names when the stream's
// pictures are not evenly spaced. The sample index gives decode times
// only, so the samples of a group of pictures are read (not decoded) on
// the file's input when one of its pictures is asked for; the group
// last read is kept. Pictures an edit list hides are not counted. A
// picture decoded before a sync sample is taken to be shown before every
// picture decoded from it on, as encoders make them. Times are in 27 MHz
// ticks, moved as Mp4StreamReader moves them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/codecsdk/engine/ExternalIoInput.h"
#include "platform/codecsdk/engine/Mp4SharedInput.h"

namespace platform::codecsdk {

class Mp4PictureTimes {
 public:
  // As Mp4StreamReader::Open.
  [[nodiscard]] static HRESULT Open(const ExternalIo& io, const wchar_t* path, std::int32_t stream,
                                    AVIOInterruptCB interrupt, ReadFailureCB readFailure,
                                    std::unique_ptr<Mp4PictureTimes>& out);
  // As Mp4StreamReader::Open on the file's shared input.
  [[nodiscard]] static HRESULT Open(std::shared_ptr<Mp4SharedInput> input, std::int32_t stream,
                                    std::unique_ptr<Mp4PictureTimes>& out);

  // S_OK with the time of shown picture `picture`; E_INVALIDARG outside the
  // stream; a read failure.
  [[nodiscard]] HRESULT TimeOf(std::int64_t picture, std::int64_t& time);

 private:
  struct SyncSample {
    int entry;                 // in the sample index
    std::int64_t shownBefore;  // shown samples decoded before it
  };

  Mp4PictureTimes(std::shared_ptr<Mp4SharedInput> input, AVStream* stream);
  // Reads from the sync sample until the picture at `rank` among the
  // shown pictures read is known.
  [[nodiscard]] HRESULT ReadGroup(std::size_t sync, std::int64_t rank);
  // Leaves packet holding the sample decoded at that time.
  [[nodiscard]] HRESULT SeekTo(std::int64_t decodeTime, AVPacket* packet);
  // The stream's next packet; a negative FFmpeg error.
  int ReadPacket(AVPacket* packet);

  std::shared_ptr<Mp4SharedInput> input_;
  AVStream* stream_;
  std::int64_t shift_;
  std::int64_t shown_ = 0;
  std::vector<SyncSample> syncs_;
  // The group last read: its sync sample and the presentation times of the
  // shown samples read from it, sorted.
  std::size_t groupSync_ = SIZE_MAX;
  std::vector<std::int64_t> groupTimes_;
  // Every sample not read is decoded at or after this time.
  std::int64_t groupLimit_ = 0;
  bool groupComplete_ = false;  // read to the stream's end
};

}  // namespace platform::codecsdk
