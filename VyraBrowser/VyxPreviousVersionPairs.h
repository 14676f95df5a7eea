#pragma once
// The folders and files that move from a previous version's data folder into
// the current one, and how a pair of their paths is handed to a caller.

#include <string>

#include "platform/com/Result.h"

constexpr int kPreviousVersionFolderCount = 3;
constexpr int kPreviousVersionFileCount = 6;

// Writes "<oldFolder>/<old name>" and "<newFolder>/<new name>" of the folder
// or file at index into the caller's buffers (sizes in characters). Checks
// everything before writing anything: E_INVALIDARG for an index out of
// range, E_POINTER for a missing buffer,
// HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER) when a path and its
// terminator do not fit.
[[nodiscard]] HRESULT GetPreviousVersionFolderPair(int index, const std::wstring& oldFolder,
                                                   const std::wstring& newFolder, wchar_t* oldPath, DWORD oldPathSize,
                                                   wchar_t* newPath, DWORD newPathSize);
[[nodiscard]] HRESULT GetPreviousVersionFilePair(int index, const std::wstring& oldFolder,
                                                 const std::wstring& newFolder, wchar_t* oldPath, DWORD oldPathSize,
                                                 wchar_t* newPath, DWORD newPathSize);
