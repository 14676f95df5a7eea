#pragma once
// What every composite encoder holds and does: the source stream made with
// the composite, the video back end, the audio encoder and the multiplexer
// made by the parameter calls, the logger, and the preparation that wires
// them into an encode operator. A part is kept only when it was made, so a
// failed call leaves the composite as it was for another attempt.

#include "TeskEncEngine/parts/EncodeParts.h"
#include "TeskEncOperator.h"
#include "TeskSourceStream.h"
#include "common/log/TeskLog.h"
#include "platform/com/ComPtr.h"

// A part of a composite: its factory and the class name its failure line gives.
template <typename Factory>
struct CompositePart {
  Factory create = nullptr;
  const wchar_t* name = L"";
};

class CompositeParts {
 public:
  // Makes the source stream.
  [[nodiscard]] HRESULT Init();

  void SetLogger(ITeskLogger* logger) { log_ = CTeskLog(logger); }
  ITeskLogger* Logger() const { return log_.Get(); }

  // A part without a factory is a device the format does not take: E_FAIL
  // without a log line.
  template <typename Record>
  [[nodiscard]] HRESULT MakeVideo(const CompositePart<VideoBackEndFactory<Record>>& part, IRovaVideoInfo* format,
                                  Record* param) {
    if (!part.create) return E_FAIL;
    platform::ComPtr<ITeskVideoEncoder> made;
    const HRESULT hr = part.create(made.ReleaseAndGetAddressOf(), log_.Get(), format, param);
    if (FAILED(hr) || !made) return Failed(L"video encoder", part.name, hr);
    video_ = made;
    return hr;
  }

  template <typename Record>
  [[nodiscard]] HRESULT MakeAudio(const CompositePart<AudioEncoderFactory<Record>>& part, IRovaAudioInfo* format,
                                  const Record* param) {
    platform::ComPtr<ITeskAudioEncoder> made;
    const HRESULT hr = part.create(made.ReleaseAndGetAddressOf(), log_.Get(), format, param);
    return KeepAudio(part.name, hr, made);
  }

  [[nodiscard]] HRESULT MakePcm(const CompositePart<PcmEncoderFactory>& part, IRovaAudioInfo* format) {
    platform::ComPtr<ITeskAudioEncoder> made;
    const HRESULT hr = part.create(made.ReleaseAndGetAddressOf(), log_.Get(), format);
    return KeepAudio(part.name, hr, made);
  }

  template <typename Record>
  [[nodiscard]] HRESULT MakeMultiplexer(const CompositePart<MultiplexerFactory<Record>>& part, const wchar_t* path,
                                        INT overwrite, const Record* param) {
    platform::ComPtr<ITeskMultiplexer> made;
    const HRESULT hr = part.create(made.ReleaseAndGetAddressOf(), log_.Get(), path, overwrite, param);
    if (FAILED(hr) || !made) return Failed(L"multiplexer", part.name, hr);
    multiplexer_ = made;
    return hr;
  }

  // Opens the multiplexer with the encoders, hands it to each, prepares the
  // source stream in the encoders' formats and makes the operator.
  // TESK_E_INVALID_PARAMETER, logged, before the multiplexer or without
  // any encoder.
  [[nodiscard]] HRESULT Prepare(ITeskEncOpeartor** out);

 private:
  [[nodiscard]] HRESULT KeepAudio(const wchar_t* name, HRESULT hr, const platform::ComPtr<ITeskAudioEncoder>& made);
  // Logs "cannot create <kind> - <name>::CreateInstance()"; a factory that
  // answered success with nothing is E_FAIL.
  [[nodiscard]] HRESULT Failed(const wchar_t* kind, const wchar_t* name, HRESULT hr) const;

  platform::ComPtr<ITeskSourceStream> stream_;
  platform::ComPtr<ITeskVideoEncoder> video_;
  platform::ComPtr<ITeskAudioEncoder> audio_;
  platform::ComPtr<ITeskMultiplexer> multiplexer_;
  CTeskLog log_;
};
