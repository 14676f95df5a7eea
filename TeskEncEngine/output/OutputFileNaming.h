#pragma once
// The names of a multiplexer's output files: the caller's path for the first
// file, then "<folder><base>-0001<ext>" and so on, up to 9999. Without
// overwrite a name is taken only when it is free, and it is taken by creating
// the file empty at once, so two jobs writing into one folder never get the
// same name. Every helper takes the logger first (null logs nothing) and
// answers TESK_E_INVALID_PARAMETER, with one error line, for a null or empty
// path or a negative file number.

#include <string>

#include "TeskLogger.h"

// The numbered name of path: "clip.mp4" and 2 give "clip-0002.mp4".
std::wstring NumberedOutputFilePath(const std::wstring& path, INT fileNumber);

// With overwrite: the caller's path for file number 0, else the numbered
// name, whether or not it exists. Without: the first name from fileNumber on
// that does not exist yet, created empty; TESK_E_NAME_SEQUENCE_FULL past
// 9999, TESK_E_CREATE_FILE when a free name cannot be created.
HRESULT MakeOutputFilePath(ITeskLogger* logger, const wchar_t* path, INT overwrite, INT fileNumber, std::wstring& out);

// S_OK when the file was deleted, S_FALSE when there was none,
// TESK_E_DELETE_FILE when it cannot be deleted. Only a regular file is
// deleted: a link, folder or device gives TESK_E_INVALID_PATH.
HRESULT DeleteOutputFile(ITeskLogger* logger, const wchar_t* path);

// Makes the folder of the file path with all missing parents. A folder part
// that names something other than a folder gives TESK_E_INVALID_PATH, any
// other failure TESK_E_CREATE_FOLDER.
HRESULT EnsureOutputFolder(ITeskLogger* logger, const wchar_t* path);
