#include "JovExEncode/destination/ExportDestFolder.h"

#include <cwctype>

#include "JovExEncode/destination/DestinationVolume.h"
#include "JovExEncode/resources/ExEncodeStrings.h"
#include "common/CNetConnector.h"
#include "common/CenteredMessageBox.h"
#include "common/NetworkPaths.h"
#include "platform/ui/Services.h"

namespace {

bool IsWordEmpty(std::wstring_view path) {
  constexpr std::wstring_view kEmpty = L"empty";
  if (path.size() != kEmpty.size()) return false;
  for (size_t i = 0; i < path.size(); ++i)
    if (std::towlower(static_cast<wint_t>(path[i])) != static_cast<wint_t>(kEmpty[i])) return false;
  return true;
}

const wchar_t* TextOrEmpty(const wchar_t* text) { return text ? text : L""; }

// The folder picker of a preset that asks the user to browse, starting at
// the folder picked last time.
HRESULT PickDestFolder(const ExportDestination& destination, std::wstring& folder) {
  const std::wstring start = destination.settings ? destination.settings->GetDestFolder() : std::wstring();
  const auto picked = platform::ui::CurrentServices().files->PickFolder(
      destination.page, LoadExEncodeString(kExStringFolderPickerTitle), start);
  if (!picked) return E_FAIL;
  folder = *picked;
  if (destination.settings) destination.settings->SetDestFolder(folder);
  return S_OK;
}

}  // namespace

HRESULT ResolveFixedDestFolder(const ExportDestination& destination, std::wstring& folder, bool& browse) {
  folder.clear();
  browse = false;
  if (!destination.fixedDestinations) return S_OK;
  const CJovLog& log = destination.log;
  log.Info(L"dest folder is fixed");
  const std::wstring lastPreset =
      destination.settings ? destination.settings->GetLastFixedDestFolderPresetName() : std::wstring();
  destination.fixedDestinations->SetLastPresetName(lastPreset.c_str());

  const wchar_t* presetName = nullptr;
  const wchar_t* presetPath = nullptr;
  const wchar_t* userName = nullptr;
  const wchar_t* password = nullptr;
  if (FAILED(destination.fixedDestinations->SelectDestFolder(destination.page, &presetName, &presetPath, &userName,
                                                             &password)))
    return E_ABORT;
  if (destination.settings)
    destination.settings->SetText(destination.settings->GetGeneral(), "lastFixedDestFolderPresetName",
                                  TextOrEmpty(presetName));

  const std::wstring path = TextOrEmpty(presetPath);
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
  if (IsRemoteDrivePath(folder, destination.mounts)) {
    folder = GetUncPath(folder, destination.mounts);
    log.Info(L"path convert to UNC : %s", folder.c_str());
  }
  if (!IsUncPath(folder)) {
    log.Info(L"path is local folder");
    return S_OK;
  }
  const std::wstring user = TextOrEmpty(userName);
  if (user.empty()) {
    log.Info(L"no username. maybe access free shared folder, or alreday connected SorvandAdmin?");
    return S_OK;
  }
  CNetConnector connector(log.Get(), user, TextOrEmpty(password));
  if (FAILED(connector.CheckAccess(folder))) {
    const std::wstring text = LoadExEncodeString(kExStringDestinationUnreachable);
    log.Error(L"%s", text.c_str());
    ShowCenteredMessageBox(destination.page, text, LoadExEncodeString(kExStringError), MB_OK | MB_ICONERROR);
    folder.clear();
    return E_FAIL;
  }
  return S_OK;
}

HRESULT GetExportDestFolder(const ExportDestination& destination, std::wstring& folder) {
  if (destination.fixedDestinations) {
    bool browse = false;
    const HRESULT chosen = ResolveFixedDestFolder(destination, folder, browse);
    if (FAILED(chosen)) return chosen;
    if (browse && FAILED(PickDestFolder(destination, folder))) return E_FAIL;
  }
  return CheckDestinationFolder(folder, destination.volume, destination.log, destination.page);
}
