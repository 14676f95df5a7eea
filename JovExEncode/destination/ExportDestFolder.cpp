/*
 * Settles where an export writes by turning the host's preset into a folder, a request to browse
 * or an error. A network folder with a user name is also tested with that account, and a session
 * opened by the test is handed to the caller. Movie exports then pass the folder through
 * CheckDestinationFolder, while still exports treat an empty folder as a call for the picker.
 */
#include "JovExEncode/destination/ExportDestFolder.h"

#include <algorithm>
#include <cwctype>

#include "JovExEncode/destination/DestinationVolume.h"
#include "JovExEncode/resources/ExEncodeStrings.h"
#include "common/files/CNetConnector.h"
#include "common/files/NetworkPaths.h"
#include "common/ui/CenteredMessageBox.h"
#include "platform/text/Utf.h"
#include "platform/ui/Services.h"

namespace {

// Compares the whole word without regard to case: "Empty" matches, "empty1" fails on its length.
// The length test also keeps the index inside kEmpty.
bool IsWordEmpty(std::wstring_view path) {
  constexpr std::wstring_view kEmpty = L"empty";
  if (path.size() != kEmpty.size()) return false;
  for (size_t i = 0; i < path.size(); ++i)
    if (std::towlower(static_cast<wint_t>(path[i])) != static_cast<wint_t>(kEmpty[i])) return false;
  return true;
}

const wchar_t* TextOrEmpty(const wchar_t* text) { return text ? text : L""; }

// Whether this process holds a session to the share root with the
// credentials.
bool IsSessionHeld(const std::wstring& uncPath, const std::string& shareRoot, const SmbCredentials& credentials) {
  // The search is for an exact string, so shareRoot must come in with forward slashes, as the
  // caller prepares it.
  const auto shares = smb_sessions::SharesOnServer(platform::WideToUtf8(ServerName(uncPath)), credentials);
  return std::find(shares.begin(), shares.end(), shareRoot) != shares.end();
}

// The folder picker of a preset that asks the user to browse, starting at
// the folder picked last time.
[[nodiscard]] HRESULT PickDestFolder(const ExportDestination& destination, const std::wstring& title,
                                     std::wstring& folder) {
  const std::wstring start = destination.settings ? destination.settings->GetDestFolder() : std::wstring();
  const auto picked = platform::ui::CurrentServices().files->PickFolder(destination.page, title, start);
  // Leaves folder untouched on a cancel, which ChooseStillDestFolder relies on to return it empty.
  if (!picked) return E_FAIL;
  folder = *picked;
  // A setting that cannot be written keeps the value before.
  if (destination.settings) (void)destination.settings->SetDestFolder(folder);
  return S_OK;
}

}  // namespace

HRESULT ResolveFixedDestFolder(const ExportDestination& destination, std::wstring& folder, bool& browse,
                               ExportShareSession& session) {
  // Wipes whatever the caller passed in, even when there are no fixed destinations. A caller with
  // a typed folder must therefore test fixedDestinations before calling.
  folder.clear();
  browse = false;
  if (!destination.fixedDestinations) return S_OK;
  const CJovLog& log = destination.log;
  log.Info(L"dest folder is fixed");
  const std::wstring lastPreset =
      destination.settings ? destination.settings->GetLastFixedDestFolderPresetName() : std::wstring();
  // Must come before SelectDestFolder, so that the host knows the previous choice when it asks.
  destination.fixedDestinations->SetLastPresetName(lastPreset.c_str());

  const wchar_t* presetName = nullptr;
  const wchar_t* presetPath = nullptr;
  const wchar_t* userName = nullptr;
  const wchar_t* password = nullptr;
  if (FAILED(destination.fixedDestinations->SelectDestFolder(destination.page, &presetName, &presetPath, &userName,
                                                             &password)))
    return E_ABORT;
  // Stored before the path is examined, so the choice is remembered even when its share later
  // proves unreachable.
  if (destination.settings)
    (void)destination.settings->SetText(destination.settings->GetGeneral(), "lastFixedDestFolderPresetName",
                                        TextOrEmpty(presetName));

  const std::wstring path = TextOrEmpty(presetPath);
  // The lone asterisk is also a leading one: "*" sets both flags, "*abc" only the second. Each
  // leads to browsing; they are kept apart for the log line.
  const int lone = path == L"*";
  const int leading = !path.empty() && path.front() == L'*';
  const int empty = IsWordEmpty(path);
  log.Info(L"IsAsterisk1 : %d, IsAsterisk2 : %d, IsAsterisk3 : %d, IsTextEmpty : %d", lone, leading, lone, empty);
  if (lone || leading || empty) {
    log.Info(L"fixed path is '*'. select dest folder");
    browse = true;
    return S_OK;
  }

  folder = path;
  // A path on a mapped drive becomes its UNC form first, so that it goes through the same account
  // check as a share given directly.
  if (IsRemoteDrivePath(folder, destination.mounts)) {
    folder = GetUncPath(folder, destination.mounts);
    log.Info(L"path convert to UNC : %s", folder.c_str());
  }
  if (!IsUncPath(folder)) {
    log.Info(L"path is local folder");
    return S_OK;
  }
  const std::wstring user = TextOrEmpty(userName);
  // Without a user name nothing is tested and session stays as it was.
  if (user.empty()) {
    log.Info(L"no username. maybe access free shared folder, or alreday connected SorvandAdmin?");
    return S_OK;
  }
  std::string shareRoot = platform::WideToUtf8(ShareRoot(folder));
  std::replace(shareRoot.begin(), shareRoot.end(), '\\', '/');
  const SmbCredentials credentials = SmbCredentialsOf(folder, user, TextOrEmpty(password));
  // Has to be asked before CheckAccess, since afterwards an existing session and one opened by the
  // check look the same.
  const bool heldBefore = IsSessionHeld(folder, shareRoot, credentials);
  CNetConnector connector(log.Get(), user, TextOrEmpty(password));
  const HRESULT access = connector.CheckAccess(folder);
  // Takes ownership only of a session that is new since the check. Taking one that was held before
  // would close it under its other users when the export ends.
  if (SUCCEEDED(access) && !heldBefore && IsSessionHeld(folder, shareRoot, credentials))
    session = ExportShareSession(shareRoot, credentials);
  if (FAILED(access)) {
    const std::wstring text = LoadExEncodeString(kExStringDestinationUnreachable);
    log.Error(L"%s", text.c_str());
    ShowCenteredMessageBox(destination.page, text, LoadExEncodeString(kExStringError), MB_OK | MB_ICONERROR);
    // Emptied so that a caller cannot go on with a path that was refused.
    folder.clear();
    return E_FAIL;
  }
  return S_OK;
}

HRESULT GetExportDestFolder(const ExportDestination& destination, std::wstring& folder, ExportShareSession& session) {
  // Without fixed destinations the typed folder goes straight to the check below; calling
  // ResolveFixedDestFolder would erase it.
  if (destination.fixedDestinations) {
    bool browse = false;
    const HRESULT chosen = ResolveFixedDestFolder(destination, folder, browse, session);
    if (FAILED(chosen)) return chosen;
    // The resolved folder is empty when browse is set, so a cancelled picker has to end here or it
    // would be reported as a missing destination.
    if (browse && FAILED(PickDestFolder(destination, LoadExEncodeString(kExStringFolderPickerTitle), folder)))
      return E_FAIL;
  }
  // Typed, fixed and picked folders all pass here. A refusal can still leave session filled, and
  // the caller's object then closes it.
  return CheckDestinationFolder(folder, destination.volume, destination.log, destination.page);
}

HRESULT ChooseStillDestFolder(const ExportDestination& destination, const std::wstring& pickerTitle,
                              std::wstring& folder, ExportShareSession& session) {
  bool browse = false;
  const HRESULT fixed = ResolveFixedDestFolder(destination, folder, browse, session);
  if (FAILED(fixed)) return fixed;
  // Empty covers both a host without fixed destinations and a preset that asks to browse, so
  // browse itself need not be read.
  if (!folder.empty()) return S_OK;
  // A cancelled picker leaves the folder empty: nothing is exported.
  (void)PickDestFolder(destination, pickerTitle, folder);
  return S_OK;
}
