#pragma once
// The names and folders of the encode and remux engines' output files: the
// caller's path for the first file, then "<folder><base>-0001<ext>" and so
// on, up to 9999. Without overwrite a name is taken only when it is free, and
// it is taken by creating the file empty at once, so two jobs writing into
// one folder never get the same name. No length is cut from a path: one the
// file system cannot take is refused by the call that meets it. Every helper
// takes the logger first (null logs nothing); the result codes are the
// caller's: the encode engine and the remux engine each have their own set.

#include <string>

#include "TeskLogger.h"
#include "platform/com/Result.h"

struct OutputFileCodes {
  HRESULT invalidParameter;  // a null or empty path, a negative file number
  HRESULT createFile;        // a free name that cannot be created
  HRESULT deleteFile;        // an old file that cannot be deleted
  HRESULT sequenceFull;      // no free name up to 9999
  HRESULT createFolder;      // a folder that cannot be made
  HRESULT notFolder;         // a folder part that names something else
  HRESULT notRegularFile;    // an old output that is a link, folder or device
  HRESULT nameFile;          // a finished file that cannot take its name
};
constexpr OutputFileCodes kEncodeOutputFileCodes{
    platform::ItfError(0x0501), platform::ItfError(0x050C), platform::ItfError(0x050D), platform::ItfError(0x050E),
    platform::ItfError(0x050F), platform::ItfError(0x0511), platform::ItfError(0x0511), platform::ItfError(0x0506)};
// The remux engine reports an old output that is not a regular file as one
// it cannot delete.
constexpr OutputFileCodes kRemuxOutputFileCodes{E_INVALIDARG,
                                                platform::ItfError(0x6106),
                                                platform::ItfError(0x6109),
                                                platform::ItfError(0x6108),
                                                platform::ItfError(0x610A),
                                                platform::ItfError(0x610B),
                                                platform::ItfError(0x6109),
                                                platform::ItfError(0x6107)};

// The numbered name of path: "clip.mp4" and 2 give "clip-0002.mp4".
std::wstring NumberedOutputFilePath(const std::wstring& path, INT fileNumber);

// With overwrite: the caller's path for file number 0, else the numbered
// name, whether or not it exists. Without: the first name from fileNumber on
// that does not exist yet, created empty; sequenceFull past 9999, createFile
// when a free name cannot be created.
[[nodiscard]] HRESULT MakeOutputFilePath(ITeskLogger* logger, const wchar_t* path, INT overwrite, INT fileNumber,
                                         const OutputFileCodes& codes, std::wstring& out);

// S_OK when the file was deleted, S_FALSE when there was none, deleteFile
// when it cannot be deleted. Only a regular file is deleted: a link, folder
// or device gives notRegularFile.
[[nodiscard]] HRESULT DeleteOutputFile(ITeskLogger* logger, const wchar_t* path, const OutputFileCodes& codes);

// Makes the folder of the file path with all missing parents. A folder part
// that names something other than a folder gives notFolder, any other
// failure createFolder.
[[nodiscard]] HRESULT EnsureOutputFolder(ITeskLogger* logger, const wchar_t* path, const OutputFileCodes& codes);

// False, with one error line, for a null or empty path or a negative file number.
[[nodiscard]] bool CheckOutputPathArguments(ITeskLogger* logger, const wchar_t* path, INT fileNumber);

// True when path names a regular file (not through a link); otherwise one
// error line. A path that does not exist is not a regular file.
bool IsRegularOutputFile(ITeskLogger* logger, const wchar_t* path);
