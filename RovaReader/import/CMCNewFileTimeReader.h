#pragma once
// The import-API reader that addresses pictures by time: it decodes into a
// small cache of system-memory pictures, answers a request from the cache
// when a cached picture is on screen at the requested time, decodes forward
// for targets up to three seconds ahead and seeks by time otherwise, then
// copies the chosen picture into the caller's frame.

#include <deque>
#include <memory>

#include "RovaReader/import/CMCNewFileReaderBase.h"
#include "platform/codecsdk/Ucc.h"

class CMCNewFileTimeReader final : public CMCNewFileReaderBase {
 public:
  [[nodiscard]] static HRESULT CreateInstance(IRovaFileReader** out, IRovaLogger* logger);

  explicit CMCNewFileTimeReader(IRovaLogger* logger) : CMCNewFileReaderBase(logger) {}
  ~CMCNewFileTimeReader() override;

 protected:
  HRESULT Init() override;
  void Uninit() override;
  HRESULT ReadVideoFrame(INT streamFrame, const FrameDescriptor& destination, UINT flags) override;
  HRESULT ReadVideoFrameAtTime(INT64 time, const FrameDescriptor& destination, UINT flags,
                               INT64* deliveredTime) override;
  HRESULT ReadVideoKeyFrame(INT streamFrame, const FrameDescriptor& destination, UINT flags, INT* deliveredFrame,
                            INT64* deliveredTime) override;
  HRESULT MakeAudioSeekPosition(platform::codecsdk::ImportSeekRecord& record, INT64 position,
                                const AudioStream& stream) override;
  HRESULT ResetVideoState() override;

 private:
  struct CachedFrame {
    FrameDescriptor planes{};
    platform::ComPtr<IRovaVideoFrame> picture;
    INT64 timeStamp = -1;
  };
  using Frames = std::deque<std::shared_ptr<CachedFrame>>;

  INT64 Tolerance() const;
  INT64 TimeOfStreamFrame(INT streamFrame) const;
  [[nodiscard]] HRESULT ReadCachedFrameAtTime(INT64 time, const FrameDescriptor& destination, INT64* deliveredTime);
  [[nodiscard]] HRESULT LookupCachedFrame(INT64 time, bool exactOnly, const FrameDescriptor& destination,
                                          INT64* deliveredTime);
  [[nodiscard]] HRESULT DeliverCachedFrame(const CachedFrame& frame, const FrameDescriptor& destination,
                                           INT64* deliveredTime);
  [[nodiscard]] HRESULT RefillFrameCache(INT64 time, UINT fourCC);
  [[nodiscard]] HRESULT SeekAndDecode(INT64 time, UINT fourCC);
  [[nodiscard]] HRESULT DecodeForward(INT64 time, UINT fourCC, INT count);
  [[nodiscard]] HRESULT AcquireCacheSlot(UINT fourCC, std::shared_ptr<CachedFrame>& slot);
  void MoveAllToPool();
  void MoveAllButNewestToPool();

  std::unique_ptr<CMcDebugCallbackBridge> converterBridge_;
  platform::codecsdk::UccHandle converter_ = nullptr;
  Frames cache_;
  Frames pool_;
};
