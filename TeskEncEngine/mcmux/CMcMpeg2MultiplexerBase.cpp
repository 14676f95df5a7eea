#include "TeskEncEngine/mcmux/CMcMpeg2MultiplexerBase.h"

#include "TeskEncEngine/mcmux/McMuxRecords.h"
#include "TeskEncodeResult.h"
#include "platform/com/Boundary.h"

// A file its owner let go without closing it was not finished.
CMcMpeg2MultiplexerBase::~CMcMpeg2MultiplexerBase() { Abandon(); }

HRESULT CMcMpeg2MultiplexerBase::NewSdkMultiplexer() {
  mpegOutMP2MuxDefaults(&settings_, Preset());
  // Cleared before FillSettings, so a subclass can still set it.
  settings_.options = 0;
  FillSettings(settings_);
  // On failure handle_ stays null, so the clean-up after a failed Open skips the free.
  if (const int checked = mpegOutMP2MuxChkSettings(Callbacks(), &settings_, 2, 0); checked != 0) {
    log_.Error(L"mpegOutMP2MuxChkSettings error - ret : %d", checked);
    return TESK_E_INVALID_PARAMETER;
  }
  handle_ = mpegOutMP2MuxNew(Callbacks(), 0, &settings_);
  if (!handle_) {
    log_.Error(L"mpegOutMP2MuxNew error");
    return TESK_E_INVALID_PARAMETER;
  }
  return S_OK;
}

int CMcMpeg2MultiplexerBase::InitSdkStream(platform::codecsdk::BufferStream* output) {
  return mpegOutMP2MuxInitStream(handle_, 0, output);
}

HRESULT CMcMpeg2MultiplexerBase::AddSdkStream(bool video, TeskCodecType codec, FifoBuf* fifo) {
  platform::codecsdk::Mpeg2MuxStreamSettings settings{};
  if (!Mpeg2StreamSettings(video, codec, settings)) {
    log_.Error(L"%s::Open() unsupported %s codec : %d", name_.c_str(), video ? L"video" : L"audio",
               static_cast<INT>(codec));
    return E_NOTIMPL;
  }
  if (const int connected = mpegOutMP2MuxCheckConnect(nullptr, &settings, settings_.preset, 0); connected != 0) {
    log_.Error(L"mpegOutMP2MuxCheckConnect error - ret : %d", connected);
    return TESK_E_INVALID_PARAMETER;
  }
  // The SDK reads from the read half while Push fills the write half, so the FIFO must outlive the
  // handle.
  if (const int added = mpegOutMP2MuxAddStream(handle_, &settings, &fifo->read); added != 0) {
    if (video)
      log_.Error(L"mpegOutMP2MuxAddStream (video) error - ret : %d", added);
    else
      log_.Error(L"mpegOutMP2MuxAddStream (audio) error - ret : %d", added);
    return TESK_E_INVALID_PARAMETER;
  }
  return S_OK;
}

int CMcMpeg2MultiplexerBase::SdkDone() { return mpegOutMP2MuxDone(handle_, 0); }

void CMcMpeg2MultiplexerBase::SdkFree() {
  mpegOutMP2MuxFree(handle_);
  // Makes HasSdkMultiplexer false, so a second close does not free again.
  handle_ = nullptr;
}

HRESULT CMcMpeg2MultiplexerBase::Close() noexcept try {
  log_.Info(L"%s::Close() begin", name_.c_str());
  HRESULT result = S_OK;
  {
    const std::lock_guard guard(lock_);
    result = CloseLocked(true, S_OK);
  }
  log_.Info(L"%s::Close() end", name_.c_str());
  return result;
} catch (...) {
  return platform::ResultOfCurrentException();
}
