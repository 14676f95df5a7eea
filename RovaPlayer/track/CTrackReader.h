#pragma once
// One track of the timeline as a source of frames by timeline position (in
// sixteenths of a frame): the track's files, each placed at a start frame,
// at most four of their readers switched on at a time (the one switched on
// longest ago goes off first), black where no file lies, and at slow speeds
// the last decoded frame reused and interlaced pictures shown field by
// field. While the track plays forward by whole frames, the pictures after
// the one asked for are decoded ahead (TrackReadAhead).
// Threads: ReadFrame and ReleaseCachedFrame lock; the files are added,
// finished and described before any frame is read.

#include <deque>
#include <memory>
#include <vector>

#include "RovaFileReader.h"
#include "RovaPlayer/track/TrackReadAhead.h"
#include "RovaStretch.h"
#include "RovaVideoFrameFiller.h"
#include "common/log/RovaLog.h"
#include "common/threads/CritSec.h"
#include "platform/com/ComPtr.h"

class CTrackReader {
 public:
  // start of a file that follows the previous one.
  static constexpr INT64 kFollowsPrevious = -1;
  // The readers of one track switched on at a time.
  static constexpr size_t kMaxActiveReaders = 4;

  CTrackReader(IRovaLogger* logger, IUnknown* device, UINT outputFourCC);
  ~CTrackReader();
  CTrackReader(const CTrackReader&) = delete;
  CTrackReader& operator=(const CTrackReader&) = delete;

  // Makes the black filler and the field copier.
  [[nodiscard]] HRESULT Initialize();

  // start in 27 MHz ticks, or kFollowsPrevious. The reader's failure to
  // give its frame count, or E_INVALIDARG for a frame rate with a term of 0
  // or less; nothing is added then.
  [[nodiscard]] HRESULT AddTrackFile(INT64 start, IRovaFileReader* reader);
  // Lays the files end to end in the order added when one followed the
  // previous, else sorts them by start frame.
  void FinishTrackFiles();
  // The first file's format, widened to the widest file; E_FAIL without a file.
  [[nodiscard]] HRESULT BuildTrackFormat();
  IRovaVideoInfo* TrackFormat() const { return trackFormat_.Get(); }

  // The file that covers position and where in it; E_FAIL in a gap. Every
  // output may be null.
  [[nodiscard]] HRESULT FindFile(INT64 position, INT* fileIndex, INT* fileFrame, INT64* positionInFile,
                                 IRovaFileReader** reader) const noexcept;
  // The frame at position into destination; step is the speed in
  // sixteenths of a frame per frame. Outside every file, or when the file
  // cannot decode, the destination is black and the failure answered.
  // playing: the read of a play, which asks for position + step next; any
  // other read drops what was read ahead, since it decodes on the reader
  // itself.
  [[nodiscard]] HRESULT ReadFrame(INT64 position, UINT fourCC, IRovaVideoFrame* destination, INT step, UINT decodeFlags,
                                  bool playing = false);
  // The next frame is decoded afresh.
  [[nodiscard]] HRESULT ReleaseCachedFrame();

  struct _TRACK_FILE_READER {
    INT64 start;
    platform::ComPtr<IRovaFileReader> reader;
    INT startFrame;
    INT endFrame;
    INT frameCount;
  };
  const std::vector<std::shared_ptr<_TRACK_FILE_READER>>& Files() const { return files_; }

 private:
  struct LAST_DECODE_FRAME {
    INT fileIndex;
    INT fileFrame;
    UINT decodeFlags;
    platform::ComPtr<IRovaVideoFrame> frame;
  };

  void Activate(IRovaFileReader* reader);
  [[nodiscard]] bool CopyCached(INT fileIndex, INT fileFrame, UINT fourCC, UINT decodeFlags,
                                IRovaVideoFrame* destination);
  [[nodiscard]] HRESULT Black(IRovaVideoFrame* destination, HRESULT failure);
  void ShowField(INT64 position, IRovaVideoFrame* destination);

  const CRovaLog log_;
  const platform::ComPtr<IUnknown> device_;
  const UINT outputFourCC_;
  bool sequential_ = false;
  std::vector<std::shared_ptr<_TRACK_FILE_READER>> files_;
  std::deque<platform::ComPtr<IRovaFileReader>> activeReaders_;
  platform::ComPtr<IRovaVideoInfo> trackFormat_;
  CCritSec lock_;
  std::shared_ptr<LAST_DECODE_FRAME> lastDecode_;
  platform::ComPtr<IRovaStretch> stretcher_;
  platform::ComPtr<IRovaVideoFrameFiller> filler_;
  // Last: its thread ends before the rest goes.
  TrackReadAhead readAhead_;
};
