#pragma once
// What a low-level demuxer that feeds its streams to decoders of its own
// answers the same whatever the container: the open and close around the
// container's own, the input and the sample source the decoders read
// through, the stream queries, and the audio streams heard as one block.
// The container's class sets up the decoders and the audio streams (Stream:
// a DemuxedAudioStream with the container's parser) and reads the video.
// The log names the container's class. No lock of its own: the reader
// serialises every call, and the decoders pull samples only while a call
// waits for them.

#include <memory>
#include <vector>

#include "RovaFileReader.h"
#include "RovaReader/audiodecoders/DemuxedAudioBlock.h"
#include "RovaReader/contract/DemuxerSampleSource.h"
#include "RovaReader/contract/DemuxerStreamQueries.h"
#include "RovaReader/contract/MCLLVideoDecoder.h"
#include "RovaReader/delivery/DecoderPictureFormat.h"
#include "RovaVideoFrameFiller.h"
#include "common/codecsdk/CMCExtIO.h"
#include "common/log/RovaLog.h"
#include "common/log/UrlForLog.h"
#include "platform/com/Boundary.h"
#include "platform/com/ComObject.h"

template <class Stream>
class DecoderFedDemuxer : public platform::ComObject<IMCLLDemuxer, IMCLLDemuxer2, IMCLLDemuxerCallback> {
 public:
  HRESULT Open(const wchar_t* path, UINT flags, ID3D11Device* device, platform::Event* cancel) noexcept override {
    return platform::GuardResult([&] {
      log_.Info(L"%s::Open()", name_);
      if (!path) return E_POINTER;
      CloseLocked();
      const HRESULT hr = OpenLocked(path, flags, device, cancel);
      if (FAILED(hr)) CloseLocked();
      return hr;
    });
  }

  HRESULT Close() noexcept override try {
    log_.Info(L"%s::Close()", name_);
    CloseLocked();
    return S_OK;
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

  HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept override try {
    return DecodedVideoInfo(videoDecoder_.Get(), out);
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

  HRESULT GetVideoStreamInfo(IRovaVideoStreamInfo** out) noexcept override try {
    return DecodedVideoStreamInfo(videoDecoder_.Get(), out);
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

  HRESULT GetAudioInfo(IRovaAudioInfo** out) noexcept override try {
    return CombinedAudioInfo(audioInfo_, out);
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

  HRESULT GetAudioStreamInfo(IRovaAudioStreamInfo** out) noexcept override try {
    return FirstTrackAudioStreamInfo(audio_, out);
  } catch (...) {
    return platform::ResultOfCurrentException();
  }

  HRESULT UpdateAudioBitrate() noexcept override try { return UpdateTracksAudioBitrate(audio_); } catch (...) {
    return platform::ResultOfCurrentException();
  }

  HRESULT GetAudioLength(INT64* sampleFrames) noexcept override {
    if (!sampleFrames) return E_POINTER;
    if (audio_.empty()) return E_INVALIDARG;
    *sampleFrames = audioLength_;
    return S_OK;
  }

  HRESULT GetAudioSamples(INT64 position, BYTE* destination, UINT wanted, UINT* delivered,
                          INT /*flags*/) noexcept override {
    return platform::GuardResult([&] {
      return ReadDemuxedAudio(audio_, audioInfo_.Get(), audioLength_, position, destination, wanted, delivered, log_);
    });
  }

  INT IsActive() noexcept override { return active_; }

  INT ReadAudioSample(void* streamContext, McSampleRecord* record) noexcept override try {
    return ReadDemuxedAudioSample(audio_, streamContext, record);
  } catch (...) {
    return 1;
  }

  // Makes the frame filler; run once by the factories.
  [[nodiscard]] HRESULT Init() {
    log_.Info(L"%s::Init()", name_);
    return CreateRovaVideoFrameFiller(filler_.ReleaseAndGetAddressOf(), log_.Get());
  }

 protected:
  // name: the container's class, as the log names it.
  DecoderFedDemuxer(IRovaLogger* logger, const wchar_t* name) : log_(logger), name_(name) {}

  // Opens the input the container's demuxer reads through.
  [[nodiscard]] HRESULT OpenInput(const wchar_t* path, UINT flags, platform::Event* cancel) {
    // The stand-in of the SDK's demuxer reads through the external I/O in
    // every case; only the log tells which access was asked for.
    if ((flags & RovaOpen_NativeFileAccess) || IsHttpAddress(path)) log_.Info(L"use native file access");
    io_ = std::make_unique<CMCExtIO>(log_.Get(), cancel);
    return io_->Init(path);
  }

  // Makes the sample source the decoders are made with.
  [[nodiscard]] HRESULT AttachSampleSource() {
    platform::ComPtr<IMCLLDemuxerCallback> source;
    const HRESULT hr = platform::CreateComObject<DemuxerSampleSource>(
        source.ReleaseAndGetAddressOf(), platform::NoInit{}, static_cast<IMCLLDemuxerCallback*>(this));
    if (FAILED(hr)) return hr;
    source_ = platform::ComPtr<DemuxerSampleSource>(static_cast<DemuxerSampleSource*>(source.Get()));
    return S_OK;
  }

  // Cuts the decoders' way back here; after the decoders are gone, before
  // what they read from goes.
  void DetachSampleSource() {
    if (source_) source_->Detach();
    source_.Reset();
  }

  // The combined format and length of the audio streams kept.
  [[nodiscard]] HRESULT CombineAudio() { return CombineDemuxedAudio(audio_, audioInfo_, audioLength_); }

  // The FourCC asked for, the decoder's own for 0.
  UINT ResolveFourCC(UINT fourCC) { return ResolveDecoderFourCC(videoDecoder_.Get(), fourCC); }

  const CRovaLog log_;
  std::unique_ptr<CMCExtIO> io_;
  platform::ComPtr<DemuxerSampleSource> source_;
  platform::ComPtr<IMCLLVideoDecoder> videoDecoder_;
  platform::ComPtr<IRovaVideoFrameFiller> filler_;
  std::vector<std::unique_ptr<Stream>> audio_;
  platform::ComPtr<IRovaAudioInfo> audioInfo_;
  INT64 audioLength_ = 0;
  INT active_ = 0;

 private:
  // The container's open after any earlier one is closed; a failed one is
  // closed again.
  [[nodiscard]] virtual HRESULT OpenLocked(const wchar_t* path, UINT flags, ID3D11Device* device,
                                           platform::Event* cancel) = 0;
  // Lets go of everything the open made, the decoders before what they read
  // from. The container's destructor runs it too.
  virtual void CloseLocked() = 0;

  const wchar_t* const name_;
};
