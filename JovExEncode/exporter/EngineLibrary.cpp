/*
 * Loads the engine libraries one after another, each held through a shared pointer. Both functions
 * fill a local first and move it into the caller's variable at the end, so a failure leaves that
 * variable as it was.
 */
#include "JovExEncode/exporter/EngineLibrary.h"

#include "JovExEncode/exporter/RemuxerClassId.h"
#include "JovExEncode/resources/ExEncodeStrings.h"
#include "TeskDBJobRegister.h"
#include "TeskEncEngine.h"

HRESULT LoadEngineLibrary(const wchar_t* fileName, const CLSID& clsid, const CJovLog& log, EngineLibrary& loaded,
                          std::wstring& error) {
  auto library = std::make_shared<platform::ServerClient>(fileName, clsid);
  if (FAILED(library->Load())) {
    error = FormatExEncodeString(kExStringLoadFailed, fileName);
    log.Error(L"%s load failed", fileName);
    return E_FAIL;
  }
  loaded = std::move(library);
  return S_OK;
}

HRESULT LoadExportEngines(const EncodeEngineNames& names, const CJovLog& log, ExportEngineLibraries& loaded,
                          std::wstring& error) {
  ExportEngineLibraries libraries;
  // The chain stops at the first failure, so error keeps the message of the library that failed.
  if (FAILED(LoadEngineLibrary(names.encoder, CLSID_TeskEncoderEngine, log, libraries.encoder, error)) ||
      FAILED(LoadEngineLibrary(names.remuxer, RemuxerClassId(), log, libraries.remuxer, error)) ||
      FAILED(LoadEngineLibrary(names.jobRegister, CLSID_TeskDBJobRegister, log, libraries.jobRegister, error)))
    return E_FAIL;
  loaded = std::move(libraries);
  return S_OK;
}
