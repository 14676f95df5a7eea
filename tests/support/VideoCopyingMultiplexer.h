#pragma once
// Passes every call on to another multiplexer and keeps a copy of the video
// units, one after the other, as the back end made them: what the container
// holds can then be checked against the stream itself.

#include <string>

#include "TeskMultiplexer.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class VideoCopyingMultiplexer final : public platform::ComObject<ITeskMultiplexer> {
 public:
  explicit VideoCopyingMultiplexer(ITeskMultiplexer* inner) : inner_(inner) {}
  const std::string& VideoBytes() const { return video_; }

  HRESULT Open(ITeskVideoEncoder* video, ITeskAudioEncoder* audio) noexcept override {
    return inner_->Open(video, audio);
  }
  HRESULT SetVideoEsBuffer(INT index, INT64 time, const BYTE* data, UINT length) noexcept override {
    video_.append(reinterpret_cast<const char*>(data), length);
    return inner_->SetVideoEsBuffer(index, time, data, length);
  }
  HRESULT SetAudioEsBuffer(INT index, INT64 time, const BYTE* data, UINT length) noexcept override {
    return inner_->SetAudioEsBuffer(index, time, data, length);
  }
  HRESULT Close() noexcept override { return inner_->Close(); }
  HRESULT Abandon() noexcept override { return inner_->Abandon(); }
  HRESULT ResetForSplit() noexcept override { return inner_->ResetForSplit(); }
  HRESULT GetMuxErrorStatus() noexcept override { return inner_->GetMuxErrorStatus(); }
  INT64 GetCurrentOutputFileSize() noexcept override { return inner_->GetCurrentOutputFileSize(); }
  UINT GetCurrentOutputDurationSec() noexcept override { return inner_->GetCurrentOutputDurationSec(); }
  HRESULT GetCurrentOutputFilePath(const wchar_t** path) noexcept override {
    return inner_->GetCurrentOutputFilePath(path);
  }
  INT64 GetResultOutputFileCount() noexcept override { return inner_->GetResultOutputFileCount(); }
  HRESULT GetResultOutputFilePath(INT index, const wchar_t** path) noexcept override {
    return inner_->GetResultOutputFilePath(index, path);
  }

 private:
  platform::ComPtr<ITeskMultiplexer> inner_;
  std::string video_;
};
