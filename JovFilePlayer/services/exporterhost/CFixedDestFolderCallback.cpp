#include "JovFilePlayer/services/exporterhost/CFixedDestFolderCallback.h"

#include "JovFilePlayer/dialogs/input/CDlgSelectFixedDestFolder.h"
#include "platform/com/Boundary.h"
#include "platform/ui/Handle.h"
#include "platform/ui/MessageBox.h"

namespace {

constexpr wchar_t kPasswordMask[] = L"********";

}  // namespace

HRESULT CFixedDestFolderCallback::Init(IJovFixedDestFolderCallback** out, IJovLogWriter* log, IServerApi* server,
                                       const FixedDestFolderList& list) {
  const HRESULT hr = platform::CreateComObject<CFixedDestFolderCallback, IJovFixedDestFolderCallback>(
      out, platform::NoInit{}, log, server, list);
  if (SUCCEEDED(hr)) CJovLog(log).Info(L"CFixedDestFolderCallback::Init()");
  return hr;
}

CFixedDestFolderCallback::CFixedDestFolderCallback(IJovLogWriter* log, IServerApi* server, FixedDestFolderList list)
    : log_(log), server_(server), list_(std::move(list)) {}

HRESULT CFixedDestFolderCallback::SetLastPresetName(const wchar_t* name) noexcept try {
  lastPresetName_ = name ? name : L"";
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CFixedDestFolderCallback::SelectDestFolder(HWND owner, const wchar_t** presetName, const wchar_t** path,
                                                   const wchar_t** userName, const wchar_t** password) noexcept try {
  if (!presetName || !path || !userName || !password) return E_POINTER;
  log_.Info(L"CFixedDestFolderCallback::SelectDestFolder()");
  CDlgSelectFixedDestFolder dialog(platform::ui::WidgetOf(owner), list_, lastPresetName_);
  if (dialog.DoModal() != IDOK || !dialog.GetSelected()) {
    log_.Info(L"cancel abort");
    return E_ABORT;
  }
  std::shared_ptr<FIXED_DEST_FOLDER> entry = dialog.GetSelected();
  if (const auto resolver = platform::QueryAs<IServerApiFixedDestFolder>(server_.Get())) {
    if (const HRESULT hr = resolver->ResolveDestFolder(entry->destination.c_str(), &entry->resolvedPath); FAILED(hr)) {
      log_.Error(L"destination not resolved : %s", entry->destination.c_str());
      return hr;
    }
  } else {
    log_.Warn(L"IServerApiFixedDestFolder interface couldn't be found");
    entry->resolvedPath = entry->destination;
  }
  chosen_ = entry;
  *presetName = chosen_->presetName.c_str();
  *path = chosen_->resolvedPath.c_str();
  *userName = chosen_->userName.c_str();
  *password = chosen_->password.c_str();
  log_.Info(L"PresetName : %s, Path : %s, UserName : %s, Password : %s", *presetName, *path, *userName, kPasswordMask);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}
