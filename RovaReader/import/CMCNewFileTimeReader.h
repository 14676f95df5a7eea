#pragma once
// The import-API reader that addresses pictures by time: it keeps a small
// cache of the decoder's pictures, answers a request from the cache when a
// cached picture is on screen at the requested time, decodes forward for
// targets up to three seconds ahead and seeks by time otherwise, then
// copies the chosen picture into the caller's frame.

#include <deque>
#include <memory>

#include "RovaReader/import/CMCNewFileReaderBase.h"

class CMCNewFileTimeReader final : public CMCNewFileReaderBase {
 public:
  [[nodiscard]] static HRESULT CreateInstance(IRovaFileReader** out, IRovaLogger* logger);

  explicit CMCNewFileTimeReader(IRovaLogger* logger) : CMCNewFileReaderBase(logger) {}

 protected:
  HRESULT ReadVideoFrame(INT streamFrame, const PictureDestination& destination, UINT flags) override;
  HRESULT ReadVideoFrameAtTime(INT64 time, const PictureDestination& destination, UINT flags,
                               INT64* deliveredTime) override;
  HRESULT ReadVideoKeyFrame(INT streamFrame, const PictureDestination& destination, UINT flags, INT* deliveredFrame,
                            INT64* deliveredTime) override;
  HRESULT MakeAudioSeekPosition(platform::codecsdk::ImportSeekRecord& record, INT64 position,
                                const AudioStream& stream) override;
  HRESULT ResetVideoState() override;

 private:
  struct CachedFrame {
    std::shared_ptr<platform::codecsdk::ImportPicture> picture;
    INT64 timeStamp = -1;
  };

  INT64 Tolerance() const;
  INT64 TimeOfStreamFrame(INT streamFrame) const;
  [[nodiscard]] HRESULT ReadCachedFrameAtTime(INT64 time, const PictureDestination& destination, INT64* deliveredTime);
  [[nodiscard]] HRESULT LookupCachedFrame(INT64 time, bool exactOnly, const PictureDestination& destination,
                                          INT64* deliveredTime);
  [[nodiscard]] HRESULT DeliverCachedFrame(const CachedFrame& frame, const PictureDestination& destination,
                                           INT64* deliveredTime);
  [[nodiscard]] HRESULT RefillFrameCache(INT64 time);
  [[nodiscard]] HRESULT SeekAndDecode(INT64 time);
  [[nodiscard]] HRESULT DecodeForward(INT64 time, INT count);
  void ForgetAllButNewest();

  std::deque<CachedFrame> cache_;
};
