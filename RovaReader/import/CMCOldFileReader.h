#pragma once
// The reader over the codec SDK's older MPEG-input interface: one video and
// one audio stream of a file, described by the SDK's information record,
// pictures by stream frame index (the next one fetched on, any other
// sought) and PCM by sample position. Every operation but GetUserData
// holds the reader's lock, which is re-entrant, so the open's own test
// decode can read through the public operations.

#include <memory>
#include <string>

#include "RovaReaderControls.h"
#include "RovaVideoFrameFiller.h"
#include "common/codecsdk/CMcCallbackBridge.h"
#include "common/log/RovaLog.h"
#include "common/threads/CritSec.h"
#include "platform/codecsdk/MpegInput.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CMCOldFileReader final : public platform::ComObject<IRovaFileReader, IRovaFileReader2, IRovaProxyFileInfo> {
 public:
  [[nodiscard]] static HRESULT CreateInstance(IRovaFileReader** out, IRovaLogger* logger);

  explicit CMCOldFileReader(IRovaLogger* logger) : log_(logger) {}
  ~CMCOldFileReader() override;

  // The channel map's face is the map's own, with the map's reference.
  HRESULT QueryInterface(REFIID iid, void** out) noexcept override;

  HRESULT Open(const wchar_t* path, UINT flags, ID3D11Device* device, platform::Event* cancel) noexcept override;
  HRESULT Close() noexcept override;
  HRESULT GetPath(const wchar_t** path) noexcept override;
  HRESULT GetStreamFormat(RovaStreamFormat* format) noexcept override;
  HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept override;
  HRESULT GetVideoStreamInfo(IRovaVideoStreamInfo** out) noexcept override;
  HRESULT GetTotalFrames(INT* frames) noexcept override;
  HRESULT GetAudioInfo(IRovaAudioInfo** out) noexcept override;
  HRESULT GetAudioStreamInfo(IRovaAudioStreamInfo** out) noexcept override;
  HRESULT GetAudioLength(INT64* sampleFrames) noexcept override;
  HRESULT GetVideoBuffer(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT flags) noexcept override;
  HRESULT GetAudioBuffer(INT64 position, BYTE* buffer, INT count, INT* delivered, INT option) noexcept override;
  HRESULT Activate(INT active) noexcept override;
  HRESULT GetUserData(IRovaUserData** out) noexcept override;

  INT IsActive() noexcept override;

  HRESULT SetProxyFilePath(const wchar_t* path) noexcept override;
  HRESULT GetProxyFilePath(const wchar_t** path) noexcept override;

 private:
  struct InstanceFree {
    void operator()(platform::codecsdk::MpegInInstance* instance) const;
  };

  [[nodiscard]] HRESULT OpenLocked(const wchar_t* path, UINT flags, platform::Event* cancel);
  [[nodiscard]] HRESULT OpenInstance(const wchar_t* path, UINT flags);
  [[nodiscard]] HRESULT CreateVideoInfo();
  [[nodiscard]] HRESULT CreateDummyVideoInfo();
  [[nodiscard]] HRESULT CreateAudioInfo();
  [[nodiscard]] HRESULT CheckDecoder(platform::Event* cancel);
  void ApplyStreamColorInfo();
  [[nodiscard]] HRESULT ComputeDisplayFrameRate(UINT flags);
  [[nodiscard]] HRESULT ReadStartTimecode();
  [[nodiscard]] HRESULT ReadVideoFrame(INT frame, const platform::codecsdk::McFrameDescriptor& destination);
  [[nodiscard]] HRESULT PaintBlack(const platform::codecsdk::McFrameDescriptor& destination);
  void SwitchOffAudio();
  [[nodiscard]] bool IsPlaceholderVideo();
  void CloseLocked();

  const CRovaLog log_;
  CCritSec lock_;
  std::wstring path_;
  std::wstring proxyPath_;
  std::unique_ptr<platform::codecsdk::MpegInInstance, InstanceFree> instance_;
  std::unique_ptr<CMcDebugCallbackBridge> bridge_;
  platform::ComPtr<IRovaVideoInfo> videoInfo_;
  platform::ComPtr<IRovaVideoStreamInfo> videoStreamInfo_;
  platform::ComPtr<IRovaAudioInfo> audioInfo_;
  platform::ComPtr<IRovaAudioStreamInfo> audioStreamInfo_;
  // Sample frames by which the audio starts before the video.
  INT64 audioStartOffset_ = 0;
  INT nextFrame_ = -1;
  INT64 nextSample_ = -1;
  platform::ComPtr<IRovaVideoFrameFiller> filler_;
  platform::ComPtr<IRovaFileReaderAudioChannelMap> channelMap_;
  INT active_ = 0;
  std::unique_ptr<RovaTimeCode> startTimecode_;
  platform::ComPtr<IRovaUserData> userData_;
};
