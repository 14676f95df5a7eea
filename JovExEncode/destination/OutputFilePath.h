#pragma once
// The output file of each job: the typed file name with the preset's
// extension, in the destination folder, with the channel's suffix, and
// numbered apart from the paths already given out in the same export.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "JovLogWriter.h"
#include "common/log/JovLog.h"
#include "platform/ui/Handle.h"
#include "platform/win/Types.h"

// How the channel shows in a file name.
enum ChannelNaming : INT {
  kChannelNamingNone = 0,
  kChannelNamingName = 1,
  kChannelNamingNumber = 2,
};

// The naming of one export: the setting multiTrackFileNaming when the
// product has the multi-track naming feature; none for a single channel
// unless isSameSingleTrackFileNaming asks for the same naming.
INT ExportChannelNaming(bool featureEnabled, INT multiTrackFileNaming, INT sameSingleTrackFileNaming,
                        int exportedChannels);

// The paths given out in one export; compared ignoring letter case.
using PlannedPaths = std::vector<std::wstring>;

struct OutputChannel {
  INT index = 0;  // counted from 0; the file name counts from 1
  std::wstring name;
};

// The typed name whose extension (from the last dot) is shorter than two
// characters gets the preset's extension instead; another extension stays.
std::wstring NameWithPresetExtension(std::wstring_view typed, std::wstring_view presetExtension);

// True when the typed name holds a folder part or characters the file
// systems recordings travel to refuse.
bool IsRefusedFileName(std::wstring_view typed);

// Rewrites path with the channel's suffix and, when an earlier job of the
// export has it already, the first free number "-0001" to "-9999". All
// numbers taken: logged, shown over parent, E_FAIL.
[[nodiscard]] HRESULT AddChannelSuffix(const OutputChannel& channel, INT naming, std::wstring& path,
                                       const PlannedPaths& planned, const CJovLog& log, HWND parent);

// The optical recorder's medium check of the drive library, replaceable in
// tests.
using OpticalDriveCheck = std::function<HRESULT(IJovLogWriter*, HWND, const wchar_t*, int*, int*)>;

struct OutputPathRequest {
  std::wstring folder;
  std::wstring typedName;
  std::wstring presetExtension;
  OutputChannel channel;
  INT naming = kChannelNamingNone;
};

// The job's output path, appended to planned. A refused typed name is shown
// over parent (E_INVALIDARG); a failed medium check ends with its code, the
// drive library having told the user.
[[nodiscard]] HRESULT MakeOutputFilePath(const OutputPathRequest& request, PlannedPaths& planned, const CJovLog& log,
                                         HWND parent, const OpticalDriveCheck& checkOpticalDrive, std::wstring& path);
