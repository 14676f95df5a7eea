#include "TeskEncEngine/mcmux/CMcMptsMultiplexer.h"

#include "TeskEncodeResult.h"

HRESULT CMcMptsMultiplexer::CreateInstance(ITeskMultiplexer** out, ITeskLogger* logger, const wchar_t* path,
                                           INT overwrite, const TeskMptsContainerParam* container) {
  return platform::CreateComObject<CMcMptsMultiplexer, ITeskMultiplexer>(
      out, [&](CMcMptsMultiplexer& object) { return object.Init(path, overwrite, container); }, logger);
}

HRESULT CMcMptsMultiplexer::Init(const wchar_t* path, INT overwrite, const TeskMptsContainerParam* container) {
  if (const HRESULT common = InitCommon(path, overwrite); FAILED(common)) return common;
  // Without a container record Init still succeeds, but Open then answers
  // TESK_E_INVALID_PARAMETER.
  if (container) {
    container_ = *container;
    hasContainer_ = true;
  }
  return S_OK;
}

void* CMcMptsMultiplexer::FindInterface(REFIID iid) noexcept {
  if (iid == platform::IidOf<ITeskMultiplexer2>()) return static_cast<ITeskMultiplexer2*>(this);
  return CMcMpeg2MultiplexerBase::FindInterface(iid);
}

void CMcMptsMultiplexer::FillSettings(platform::codecsdk::Mpeg2MuxSettings& settings) const {
  settings.variableRate = container_.bUseVBR;
}

HRESULT CMcMptsMultiplexer::AfterStreams() {
  platform::codecsdk::Mpeg2MuxProgram program{};
  program.pmtPid = 0x1001;
  program.programNumber = 1;
  program.serviceCount = 1;
  program.firstStreamPid = 0x100;
  if (const int added = mpegOutMP2MuxAddProgram(Handle(), &program); added != 0) {
    log_.Error(L"mpegOutMP2MuxAddProgram error - ret : %d", added);
    return TESK_E_INVALID_PARAMETER;
  }
  return S_OK;
}

void CMcMptsMultiplexer::Counted(bool video, UINT length) {
  if (video) videoBytes_ += length;
}

double CMcMptsMultiplexer::GetOutputSizeRatio() noexcept {
  const INT64 videoBytes = videoBytes_;
  if (videoBytes <= 0) return 1.0;
  return static_cast<double>(GetCurrentOutputFileSize()) / static_cast<double>(videoBytes);
}
