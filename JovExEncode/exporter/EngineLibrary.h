#pragma once
// The engine libraries an export needs, each loaded for that export by
// absolute path from the program folder and let go when its last holder
// goes.

#include <memory>
#include <string>

#include "common/log/JovLog.h"
#include "platform/com/ServerClient.h"

using EngineLibrary = std::shared_ptr<platform::ServerClient>;

// S_OK with the library in loaded; E_FAIL when it gives no class factory
// for clsid, with the error logged and the user's message in error.
[[nodiscard]] HRESULT LoadEngineLibrary(const wchar_t* fileName, const CLSID& clsid, const CJovLog& log,
                                        EngineLibrary& loaded, std::wstring& error);

// The library names an export loads; tests name missing ones.
struct EncodeEngineNames {
  const wchar_t* encoder = L"TeskEncEngine.dll";
  const wchar_t* remuxer = L"TeskRemuxer.dll";
  const wchar_t* jobRegister = L"TeskDBJobRegister.dll";
};

struct ExportEngineLibraries {
  EngineLibrary encoder;
  EngineLibrary remuxer;
  EngineLibrary jobRegister;
};

// The encode engine, the remux engine and the job description library, in
// that order; the first that fails ends with its error, and those already
// loaded are let go.
[[nodiscard]] HRESULT LoadExportEngines(const EncodeEngineNames& names, const CJovLog& log,
                                        ExportEngineLibraries& loaded, std::wstring& error);
