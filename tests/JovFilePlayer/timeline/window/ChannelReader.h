#pragma once
// A file reader with only audio of a number of channels, and optionally a
// channel map the timeline's channel commands read and write.

#include <string>

#include "RovaAudio.h"
#include "RovaFileReader.h"
#include "RovaReaderControls.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class ChannelReader final : public platform::ComObject<IRovaFileReader, IRovaFileReaderAudioChannelMap> {
 public:
  ChannelReader(INT channels, bool offersMap) : channels_(channels), offersMap_(offersMap) {
    map.channelCount = channels;
  }

  AUDIO_CHANNEL_MAP map{};
  int writes = 0;

  HRESULT Open(const wchar_t*, UINT, ID3D11Device*, platform::Event*) override { return S_OK; }
  HRESULT Close() override { return S_OK; }
  HRESULT GetPath(const wchar_t** path) override {
    *path = path_.c_str();
    return S_OK;
  }
  HRESULT GetStreamFormat(RovaStreamFormat*) override { return E_NOTIMPL; }
  HRESULT GetVideoInfo(IRovaVideoInfo**) override { return E_FAIL; }
  HRESULT GetVideoStreamInfo(IRovaVideoStreamInfo**) override { return E_NOTIMPL; }
  HRESULT GetTotalFrames(INT* frames) override {
    *frames = 0;
    return S_OK;
  }
  HRESULT GetAudioInfo(IRovaAudioInfo** out) override {
    const HRESULT hr = CreateRovaAudioInfo(out, nullptr);
    if (FAILED(hr)) return hr;
    (*out)->SetSamplesPerSec(48000);
    (*out)->SetBitsPerSample(16);
    (*out)->SetChannels(channels_);
    return S_OK;
  }
  HRESULT GetAudioStreamInfo(IRovaAudioStreamInfo**) override { return E_NOTIMPL; }
  HRESULT GetAudioLength(INT64* length) override {
    *length = 0;
    return S_OK;
  }
  HRESULT GetVideoBuffer(INT, UINT, IRovaVideoFrame*, UINT) override { return E_NOTIMPL; }
  HRESULT GetAudioBuffer(INT64, BYTE*, INT, INT*, INT) override { return E_NOTIMPL; }
  HRESULT Activate(INT) override { return S_OK; }
  HRESULT GetUserData(IRovaUserData**) override { return E_NOTIMPL; }

  HRESULT SetChannelMap(const AUDIO_CHANNEL_MAP* given) override {
    map = *given;
    ++writes;
    return S_OK;
  }
  HRESULT GetChannelMap(AUDIO_CHANNEL_MAP* out) override {
    *out = map;
    return S_OK;
  }
  HRESULT Reset() override { return S_OK; }

 protected:
  void* FindInterface(REFIID iid) override {
    if (!offersMap_ && iid == platform::IidOf<IRovaFileReaderAudioChannelMap>()) return nullptr;
    return ComObject::FindInterface(iid);
  }

 private:
  const INT channels_;
  const bool offersMap_;
  std::wstring path_ = L"/recordings/case 3.mp4";
};
