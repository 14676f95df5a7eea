/*
 * Finds out which of three codecs the AMD runtime can decode by trying to create a decoder
 * component for each. InitAmf() has to succeed first, DecoderCaps() then collects the bits, and
 * Terminate() releases the context and the factory.
 */
#include "RovaReader/hardwaredecoders/CVCEDecChecker.h"

#include "RovaReader.h"

HRESULT CVCEDecChecker::InitAmf() {
  log_.Info(L"InitAmf()");
  helper_ = std::make_unique<CAMFFactoryHelper>(log_.Get());
  if (helper_->AMFInit() != 0) {
    log_.Error(L"AMF Failed to initialize");
    return E_FAIL;
  }
  if (helper_->Factory()->CreateContext(&context_) != platform::hw::kAmfOk || !context_) {
    log_.Error(L"CreateContext() failed");
    return E_FAIL;
  }
  if (context_->InitDX11(nullptr) != platform::hw::kAmfOk) {
    log_.Error(L"InitDX11(nullptr)");
    return E_FAIL;
  }
  return S_OK;
}

INT CVCEDecChecker::DecoderCaps() {
  // Without a factory and a context the answer is 0, the same as for hardware with none of the
  // decoders.
  if (!helper_ || !context_) return 0;
  struct Entry {
    const wchar_t* component;
    INT bit;
  };
  static constexpr Entry kEntries[] = {
      {L"AMFVideoDecoderUVD_MPEG2", RovaDecoderCaps_AmdMpeg2},
      {L"AMFVideoDecoderUVD_H264_AVC", RovaDecoderCaps_AmdH264},
      {L"AMFVideoDecoderHW_H265_HEVC", RovaDecoderCaps_AmdHevc},
  };
  INT caps = 0;
  for (const Entry& entry : kEntries) {
    // Creation alone is the test; the component is released at the end of each round.
    std::unique_ptr<platform::hw::AmfComponent> component;
    if (helper_->Factory()->CreateComponent(*context_, entry.component, &component) == platform::hw::kAmfOk &&
        component) {
      caps |= entry.bit;
    }
  }
  return caps;
}

void CVCEDecChecker::Terminate() {
  // The context is shut down and released before the helper whose factory created it.
  if (context_) context_->Terminate();
  context_.reset();
  helper_.reset();
}
