#pragma once
// Formatting an optical medium with UDF: the revision and options by media
// type, and mkudffs started with an argument vector on the recorder's device.

#include <functional>
#include <string>
#include <vector>

#include "JovLogWriter.h"
#include "platform/com/Result.h"
#include "platform/ui/Handle.h"

struct REMOVABLE_INFO;

struct UdfChoice {
  WORD revision;
  DWORD options;
};

// The options bit of a quick format.
constexpr DWORD kUdfQuickFormat = 0x2;

// False for media that are not formatted (pressed media, unknown types).
[[nodiscard]] bool ChooseUdf(LONG mediaType, UdfChoice& choice);

// Runs a program; its exit status, -1 when it could not be started.
using CommandRunner = std::function<int(const std::vector<std::string>& arguments)>;
CommandRunner SpawnCommandRunner();

// 0 or E_FAIL; every line of what happened is added to lines. The label
// must be digits only.
[[nodiscard]] HRESULT DiskFormat(const std::wstring& device, WORD revision, const std::wstring& label, DWORD options,
                                 std::vector<std::wstring>& lines, const CommandRunner& run);

// The local date as "YYYYMMDD", the label of a newly formatted medium.
std::wstring TodayLabel();

// Formats the medium of the entry's recorder, showing the waiting window
// over the parent.
[[nodiscard]] HRESULT FormatOpticalMedia(HWND parent, const REMOVABLE_INFO& entry, LONG mediaType,
                                         IJovLogWriter* logger, const CommandRunner& run);
