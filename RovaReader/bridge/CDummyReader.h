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

 private:
  [[nodiscard]] HRESULT OpenLocked();
  void CloseLocked();

  const platform::ComPtr<IRovaLogger> logger_;
  CCritSec lock_;
  platform::ComPtr<IRovaVideoInfo> videoInfo_;
  platform::ComPtr<IRovaVideoStreamInfo> streamInfo_;
  platform::ComPtr<IRovaUserData> userData_;
};
