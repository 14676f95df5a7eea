#pragma once
// The content description file the in-process player opens for a clip,
// written into "TempHDX" under the product's temporary folder: a copy of a
// content package's own file, completed with the preset's share credentials
// and absolute paths, or a new file written from the clip record. The folder
// is private to the user (0700) and so is each file (0600), since they hold
// credentials and patient data. UI thread only.

#include <memory>
#include <string>

#include "JovLogWriter.h"
#include "YolClipInfo.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "platform/ui/Handle.h"

// "<name>_<hash>.hdx": the project file's name without folder and
// extension, and the low 32 bits of the FNV-1a hash (64-bit) of the whole
// project path's UTF-16LE bytes as eight lower-case hex digits. The name
// part is cut so that the file name fits the file system's 255 bytes.
std::wstring TempContentFileName(const std::wstring& projectPath);

// Writes the file for the clip and gives its path. Shows the error box over
// owner when the folder or the file cannot be made; the failing step's
// result.
[[nodiscard]] HRESULT CreateTempContentFile(const std::shared_ptr<CBrowserSetting>& settings, IJovLogWriter* log,
                                            IYolClipInfo* clip, const std::wstring& encryptionPassword,
                                            const std::wstring& userName, const std::wstring& password,
                                            const std::wstring& temporaryFolder, HWND owner, std::wstring& path);

// Deletes the files of "TempHDX" under baseFolder whose last write lies at
// least days whole days back, then removes the folder when it is empty.
// E_FAIL when the folder cannot be listed.
[[nodiscard]] HRESULT CleanTempContentFolder(INT days, const std::wstring& baseFolder);
