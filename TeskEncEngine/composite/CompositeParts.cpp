/*
 * Checks the held parts and wires them together. Prepare() opens the multiplexer, then connects
 * each encoder that is present and collects its format, and last prepares the source stream and
 * makes the operator. The first failing step ends it with that step's code.
 */
#include "TeskEncEngine/composite/CompositeParts.h"

#include "TeskEncEngine/operator/CEncOperator.h"
#include "TeskEncEngine/stream/CSourceStream.h"
#include "TeskEncodeResult.h"

HRESULT CompositeParts::Init() { return CreateSourceStream(stream_.ReleaseAndGetAddressOf()); }

// The common end of MakeAudio() and MakePcm(). hr is returned as it came, so a success code other
// than S_OK reaches the caller.
HRESULT CompositeParts::KeepAudio(const wchar_t* name, HRESULT hr, const platform::ComPtr<ITeskAudioEncoder>& made) {
  if (FAILED(hr) || !made) return Failed(L"audio encoder", name, hr);
  audio_ = made;
  return hr;
}

HRESULT CompositeParts::Failed(const wchar_t* kind, const wchar_t* name, HRESULT hr) const {
  log_.Error(L"cannot create %s - %s::CreateInstance()", kind, name);
  return FAILED(hr) ? hr : E_FAIL;
}

HRESULT CompositeParts::Prepare(ITeskEncOpeartor** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!multiplexer_) {
    log_.Error(L"PrepareEncode() - no multiplexer, SetContainerParam() has not succeeded");
    return TESK_E_INVALID_PARAMETER;
  }
  if (!video_ && !audio_) {
    log_.Error(L"PrepareEncode() - no encoder, no encode parameter has been set");
    return TESK_E_INVALID_PARAMETER;
  }
  // One of the two pointers may be null here, as video is in an audio-only composite.
  HRESULT hr = multiplexer_->Open(video_.Get(), audio_.Get());
  if (FAILED(hr)) return hr;
  // Stays null without a video encoder, and PrepareStream() is then given null for it.
  platform::ComPtr<IRovaVideoInfo> videoFormat;
  if (video_) {
    if (FAILED(hr = video_->SetMultiplexer(multiplexer_.Get()))) return hr;
    if (FAILED(hr = video_->GetVideoInfo(videoFormat.ReleaseAndGetAddressOf()))) return hr;
  }
  platform::ComPtr<IRovaAudioInfo> audioFormat;
  if (audio_) {
    if (FAILED(hr = audio_->SetMultiplexer(multiplexer_.Get()))) return hr;
    if (FAILED(hr = audio_->GetAudioInfo(audioFormat.ReleaseAndGetAddressOf()))) return hr;
  }
  if (FAILED(hr = stream_->PrepareStream(log_.Get(), videoFormat.Get(), audioFormat.Get()))) return hr;
  return CreateEncOperator(out, log_.Get(), stream_.Get(), video_.Get(), audio_.Get(), multiplexer_.Get());
}
