/*
 * Stands in for a media file in the channel tests: it reports a format but opens nothing and
 * delivers no audio. The channel count given at construction goes into both the audio info and the
 * map, and a map set through the interface lands in public members that a test reads directly.
 */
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
    // The other fields stay zero, so the map starts in mode 0, for which the menu checks the first
    // pair.
    map.channelCount = channels;
  }

  AUDIO_CHANNEL_MAP map{};
  int writes = 0;

  HRESULT Open(const wchar_t*, UINT, ID3D11Device*, platform::Event*) noexcept override { return S_OK; }
  HRESULT Close() noexcept override { return S_OK; }
  // The pointer is into path_, so it is valid only while the reader lives.
  HRESULT GetPath(const wchar_t** path) noexcept override {
    *path = path_.c_str();
    return S_OK;
  }
  HRESULT GetStreamFormat(RovaStreamFormat*) noexcept override { return E_NOTIMPL; }
  HRESULT GetVideoInfo(IRovaVideoInfo**) noexcept override { return E_FAIL; }
  HRESULT GetVideoStreamInfo(IRovaVideoStreamInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT GetTotalFrames(INT* frames) noexcept override {
    *frames = 0;
    return S_OK;
  }
  HRESULT GetAudioInfo(IRovaAudioInfo** out) noexcept override {
    const HRESULT hr = CreateRovaAudioInfo(out, nullptr);
    if (FAILED(hr)) return hr;
    (*out)->SetSamplesPerSec(48000);
    (*out)->SetBitsPerSample(16);
    (*out)->SetChannels(channels_);
    return S_OK;
  }
  HRESULT GetAudioStreamInfo(IRovaAudioStreamInfo**) noexcept override { return E_NOTIMPL; }
  HRESULT GetAudioLength(INT64* length) noexcept override {
    *length = 0;
    return S_OK;
  }
  HRESULT GetVideoBuffer(INT, UINT, IRovaVideoFrame*, UINT) noexcept override { return E_NOTIMPL; }
  HRESULT GetAudioBuffer(INT64, BYTE*, INT, INT*, INT) noexcept override { return E_NOTIMPL; }
  HRESULT Activate(INT) noexcept override { return S_OK; }
  HRESULT GetUserData(IRovaUserData**) noexcept override { return E_NOTIMPL; }

  HRESULT SetChannelMap(const AUDIO_CHANNEL_MAP* given) noexcept override {
    // Copies the whole struct, so given must not be null. After command 33022 on six channels,
    // sourceBits starts 0x10, 0x20.
    map = *given;
    ++writes;
    return S_OK;
  }
  HRESULT GetChannelMap(AUDIO_CHANNEL_MAP* out) noexcept override {
    *out = map;
    return S_OK;
  }
  HRESULT Reset() noexcept override { return S_OK; }

 protected:
  void* FindInterface(REFIID iid) noexcept override {
    // The class always derives from the map interface, so it has to be hidden here, before the
    // base lookup. With offersMap_ false, writes must stay 0.
    if (!offersMap_ && iid == platform::IidOf<IRovaFileReaderAudioChannelMap>()) return nullptr;
    return ComObject::FindInterface(iid);
  }

 private:
  const INT channels_;
  const bool offersMap_;
  std::wstring path_ = L"/recordings/case 3.mp4";
};
