/*
 * Builds the full path of one output file from the typed name, the preset's extension and a
 * channel suffix, and keeps it distinct from the paths already planned. MakeOutputFilePath runs
 * the steps in order: refuse a bad name, complete the extension, check the medium, then add the
 * suffix and, if needed, a number. The planned list is the shared state: each success adds to it,
 * so one list must serve all files of an export.
 */
#include "JovExEncode/destination/OutputFilePath.h"

#include <algorithm>
#include <cwctype>
#include <unordered_set>

#include "JovExEncode/resources/ExEncodeStrings.h"
#include "common/files/PathNameRules.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/text/Format.h"

namespace {

constexpr int kLastNumber = 9999;

// Used for comparing only; the path handed out keeps its typed case.
std::wstring Lowered(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return text;
}

// Refused as a name on the systems recordings travel to; a backslash counts
// as a folder separator there.
bool IsRefusedName(std::wstring_view name) {
  std::wstring parts(name);
  std::replace(parts.begin(), parts.end(), L'\\', L'/');
  return IsInvalidPathName(parts) != FALSE;
}

struct PathParts {
  std::wstring folder;  // with its trailing separator
  std::wstring stem;
  std::wstring extension;  // with its dot
};

// Looks for the dot only after the last slash, so a dot in a folder name is left alone:
// "/a.b/clip.x.mp4" gives "/a.b/", "clip.x" and ".mp4". Joining the three parts restores the path.
PathParts SplitPath(const std::wstring& path) {
  const size_t slash = path.rfind(L'/');
  const size_t nameStart = slash == std::wstring::npos ? 0 : slash + 1;
  PathParts parts{path.substr(0, nameStart), path.substr(nameStart), {}};
  const size_t dot = parts.stem.rfind(L'.');
  if (dot != std::wstring::npos) {
    parts.extension = parts.stem.substr(dot);
    parts.stem.erase(dot);
  }
  return parts;
}

std::wstring ChannelSuffix(const OutputChannel& channel, INT naming) {
  // A slash would move the file into another folder, and a refused name could not be written
  // everywhere, so such a channel is numbered instead. Index 0 then gives "_CH1".
  if (naming == kChannelNamingName && (channel.name.find(L'/') != std::wstring::npos || IsRefusedName(channel.name)))
    naming = kChannelNamingNumber;
  if (naming == kChannelNamingName) return L"_" + channel.name;
  if (naming == kChannelNamingNumber) return platform::FormatWide(L"_CH%d", channel.index + 1);
  return {};
}

void ShowError(HWND parent, const std::wstring& text) {
  ShowCenteredMessageBox(parent, text, LoadExEncodeString(kExStringError), MB_OK | MB_ICONERROR);
}

}  // namespace

INT ExportChannelNaming(bool featureEnabled, INT multiTrackFileNaming, INT sameSingleTrackFileNaming,
                        int exportedChannels) {
  if (!featureEnabled) return kChannelNamingNone;
  // With one exported channel the suffix is dropped when sameSingleTrackFileNaming is 0; any other
  // value names it as in a multi-channel export.
  if (exportedChannels == 1 && sameSingleTrackFileNaming == 0) return kChannelNamingNone;
  return multiTrackFileNaming;
}

std::wstring NameWithPresetExtension(std::wstring_view typed, std::wstring_view presetExtension) {
  std::wstring name(typed);
  const size_t dot = name.rfind(L'.');
  // At least one character after the dot counts as an extension and wins over the preset's:
  // "clip.v2" stays as it is. For "clip." the difference is 1, so the dot is dropped and "mp4"
  // makes "clip.mp4".
  if (dot != std::wstring::npos && name.size() - dot >= 2) return name;
  if (dot != std::wstring::npos) name.erase(dot);
  if (presetExtension.empty()) return name;
  if (presetExtension.front() != L'.') name += L'.';
  return name.append(presetExtension);
}

// Separators are refused here because the name is appended to the folder, and "sub/clip" would
// lead elsewhere.
bool IsRefusedFileName(std::wstring_view typed) {
  return typed.empty() || typed.find_first_of(L"/\\") != std::wstring_view::npos || IsRefusedName(typed);
}

HRESULT AddChannelSuffix(const OutputChannel& channel, INT naming, std::wstring& path, const PlannedPaths& planned,
                         const CJovLog& log, HWND parent) {
  const PathParts parts = SplitPath(path);
  const std::wstring suffix = ChannelSuffix(channel, naming);
  // An export may hold thousands of paths of one name: each is lowered once.
  std::unordered_set<std::wstring> taken;
  // Lowered so that "Clip.mp4" and "clip.MP4" count as the same file, as they do on file systems
  // that ignore case.
  for (const std::wstring& given : planned) taken.insert(Lowered(given));
  std::wstring candidate = parts.folder + parts.stem + suffix + parts.extension;
  // The first pass tests the plain name and pass n the number n-1, hence the extra pass: number
  // 9999 is tested when the counter is 10000. On overflow path is left unchanged.
  for (int number = 1; number <= kLastNumber + 1; ++number) {
    if (!taken.contains(Lowered(candidate))) {
      path = std::move(candidate);
      return S_OK;
    }
    candidate = platform::FormatWide(L"%s%s_%s-%04d%s", parts.folder.c_str(), parts.stem.c_str(), suffix.c_str(),
                                     number, parts.extension.c_str());
  }
  log.Error(L"add track label to dest filename - file name sequence overflow");
  ShowError(parent, LoadExEncodeString(kExStringNameSequenceFull));
  return E_FAIL;
}

HRESULT MakeOutputFilePath(const OutputPathRequest& request, PlannedPaths& planned, const CJovLog& log, HWND parent,
                           const OpticalDriveCheck& checkOpticalDrive, std::wstring& path) {
  if (IsRefusedFileName(request.typedName)) {
    log.Error(L"dest file name is invalid - %s", request.typedName.c_str());
    ShowError(parent, LoadExEncodeString(kExStringErrorOccurred) + LoadExEncodeString(kExStringReasonInvalidPath));
    return E_INVALIDARG;
  }
  const std::wstring name = NameWithPresetExtension(request.typedName, request.presetExtension);
  int optical = 0;
  int writable = 0;
  // Only the returned result decides here; the two flags are filled to satisfy the call and not
  // read.
  const HRESULT medium = checkOpticalDrive(log.Get(), parent, request.folder.c_str(), &optical, &writable);
  if (FAILED(medium)) return medium;
  std::wstring candidate = request.folder;
  // An empty folder gets no slash, which would turn a relative name into one at the root.
  if (!candidate.empty() && candidate.back() != L'/') candidate += L'/';
  candidate += name;
  const HRESULT suffixed = AddChannelSuffix(request.channel, request.naming, candidate, planned, log, parent);
  if (FAILED(suffixed)) return suffixed;
  // Recorded only after every check has passed, so a failed request reserves no name. The next
  // request for the same name finds it taken and receives a number.
  planned.push_back(candidate);
  log.Info(L"dest file - %s", candidate.c_str());
  path = std::move(candidate);
  return S_OK;
}
