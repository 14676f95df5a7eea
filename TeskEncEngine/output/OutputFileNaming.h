#pragma once
// The encode engine's output names and folders: the shared helpers of
// common/engines/OutputFileNaming.h in the engine's own result codes
// (TESK_E_INVALID_PARAMETER, TESK_E_CREATE_FILE, TESK_E_DELETE_FILE,
// TESK_E_NAME_SEQUENCE_FULL, TESK_E_CREATE_FOLDER, TESK_E_INVALID_PATH).

#include <string>

#include "TeskLogger.h"

[[nodiscard]] HRESULT MakeOutputFilePath(ITeskLogger* logger, const wchar_t* path, INT overwrite, INT fileNumber,
                                         std::wstring& out);
[[nodiscard]] HRESULT DeleteOutputFile(ITeskLogger* logger, const wchar_t* path);
[[nodiscard]] HRESULT EnsureOutputFolder(ITeskLogger* logger, const wchar_t* path);
