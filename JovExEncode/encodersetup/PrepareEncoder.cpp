/*
 * Turns a preset and the sources' formats into a ready encode operator. PrepareEncoder loads the
 * engine, reads the preset's codes and records, fills the destination formats, and only then picks
 * a composite and checks the output path, because PrepareComposite takes the results of all these
 * steps. A failure at any step returns at once, and the engine reaches the caller's list only at
 * the very end.
 */
#include "JovExEncode/encodersetup/PrepareEncoder.h"

#include "JovExEncode/encodersetup/CompositeChoice.h"
#include "JovExEncode/encodersetup/CompositeSetup.h"
#include "JovExEncode/encodersetup/DestFormats.h"
#include "JovExEncode/encodersetup/OutputPath.h"
#include "RovaFileReader.h"
#include "TeskEncEngine.h"
#include "TeskEncodeResult.h"

namespace {

constexpr const wchar_t* kEngineLibrary = L"TeskEncEngine.dll";

}  // namespace

HRESULT LoadEncodeEngine(ITeskLogger* logger, EncodeEngineHolder* out) {
  // The holder is shared, so the library client lives until its last owner lets go; *out is set
  // only after Load succeeded.
  auto engine = std::make_shared<platform::ServerClient>(kEngineLibrary, CLSID_TeskEncoderEngine);
  if (FAILED(engine->Load())) {
    if (logger) logger->ErrorLog(L"dll load error : %s", kEngineLibrary);
    return TESK_E_LIBRARY_NOT_FOUND;
  }
  *out = std::move(engine);
  return S_OK;
}

HRESULT PrepareEncoder(const EncoderSetupInput& input, EncodeDestination& destination,
                       std::vector<EncodeEngineHolder>& loadedEngines) {
  ITeskLogger* logger = input.logger;
  EncodeEngineHolder engine;
  HRESULT hr = LoadEncodeEngine(logger, &engine);
  if (FAILED(hr)) return hr;

  // The codes start as unknown, so a preset that leaves one unset still gives the checks below a
  // defined value.
  INT videoCode = static_cast<INT>(RovaVideo_Unknown), audioCode = static_cast<INT>(RovaAudio_Unknown);
  INT containerCode = static_cast<INT>(RovaContainer_Unknown);
  EncodeRecords records;
  records.outputLength = input.outputLength;
  LPCWSTR extension = nullptr;
  // A record the preset does not answer is handed on as null.
  if (input.preset->GetVideoEncodeParam(&videoCode, &records.video) != S_OK) records.video = nullptr;
  records.audio = PresetAudioRecord(*input.preset, &audioCode);
  if (input.preset->GetContainerParam(&containerCode, &records.container, &extension) != S_OK)
    records.container = nullptr;

  if (!IsNoVideoCode(static_cast<UINT>(videoCode))) {
    // Any failure here becomes E_FAIL, while the audio step below passes its own code on.
    if (FAILED(SetDestVideoInfo(input.preset, input.firstAudio != nullptr, *input.sources, *input.firstVideo,
                                destination, logger, input.mediaLogger)))
      return E_FAIL;
  }
  // Audio needs both a preset codec and a source with audio; otherwise destination.audio stays as
  // the caller left it.
  if (!IsNoAudioCode(static_cast<UINT>(audioCode)) && input.firstAudio) {
    hr = SetDestAudioInfo(input.preset, input.firstAudio, destination, logger, input.mediaLogger);
    if (FAILED(hr)) return hr;
  }

  const EncodeComposite composite =
      ChooseComposite(static_cast<UINT>(videoCode), static_cast<UINT>(audioCode), static_cast<UINT>(containerCode));
  if (composite == EncodeComposite::None) {
    if (logger) logger->ErrorLog(L"not support encode setting");
    return TESK_E_INVALID_PARAMETER;
  }

  std::wstring outputPath;
  INT overwrite = 0;
  hr = GetOutputPath(input.job, logger, *input.volume, &outputPath, &overwrite);
  // PrepareComposite is skipped when the path check failed, and the log line below serves both
  // failures.
  if (SUCCEEDED(hr)) hr = PrepareComposite(composite, *engine, records, outputPath, overwrite, destination, logger);
  if (FAILED(hr)) {
    if (logger) logger->ErrorLog(L"encoder initialize error : %08x", static_cast<UINT>(hr));
    return hr;
  }
  // On the earlier returns the local holder is the engine's last owner here, so a failed set-up
  // leaves nothing in loadedEngines.
  loadedEngines.push_back(std::move(engine));
  return S_OK;
}
