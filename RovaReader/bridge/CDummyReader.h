#pragma once
// A reader without a file: after Open it describes a fixed 1080p YUY2 video
// format with no frames, no sound and no pictures, so that a track can hold
// a reader before any real file is added to it.

#include "RovaFileReader.h"
#include "common/threads/CritSec.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CDummyReader final : public platform::ComObject<IRovaFileReader, IRovaFileReader2> {
 public:
  [[nodiscard]] static HRESULT CreateInstance(IRovaFileReader** out, IRovaLogger* logger);

  explicit CDummyReader(IRovaLogger* logger) : logger_(logger) {}
  ~CDummyReader() override;

  HRESULT Open(const wchar_t* path, UINT flags, ID3D11Device* device, platform::Event* cancel) noexcept override;
  HRESULT Close() override;
  HRESULT GetPath(const wchar_t** path) override;
  HRESULT GetStreamFormat(RovaStreamFormat* format) override;
  HRESULT GetVideoInfo(IRovaVideoInfo** out) override;
  HRESULT GetVideoStreamInfo(IRovaVideoStreamInfo** out) override;
  HRESULT GetTotalFrames(INT* frames) override;
  HRESULT GetAudioInfo(IRovaAudioInfo** out) override;
  HRESULT GetAudioStreamInfo(IRovaAudioStreamInfo** out) override;
  HRESULT GetAudioLength(INT64* sampleFrames) override;
  HRESULT GetVideoBuffer(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT flags) override;
  HRESULT GetAudioBuffer(INT64 position, BYTE* buffer, INT count, INT* delivered, INT option) override;
  HRESULT Activate(INT active) override;
  HRESULT GetUserData(IRovaUserData** out) override;

  INT IsActive() override;

 private:
  [[nodiscard]] HRESULT OpenLocked();
  void CloseLocked();

  const platform::ComPtr<IRovaLogger> logger_;
  CCritSec lock_;
  platform::ComPtr<IRovaVideoInfo> videoInfo_;
  platform::ComPtr<IRovaVideoStreamInfo> streamInfo_;
  platform::ComPtr<IRovaUserData> userData_;
};
