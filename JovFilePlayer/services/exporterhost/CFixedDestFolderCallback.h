#pragma once
// The fixed destination callback the player hands its exporters: the user
// picks one of the destinations the server defines (dialog 499), which the
// server resolves into a path. The password of a destination is never
// logged.
//
// Threads: the exporters call it on the UI thread; it keeps no lock.

#include <memory>
#include <string>

#include "JovExporter.h"
#include "ServerApi.h"
#include "common/log/JovLog.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CFixedDestFolderCallback final : public platform::ComObject<IJovFixedDestFolderCallback> {
 public:
  // Shares the list's entries. The caller gets the only reference;
  // E_OUTOFMEMORY or E_FAIL when it cannot be made.
  [[nodiscard]] static HRESULT Init(IJovFixedDestFolderCallback** out, IJovLogWriter* log, IServerApi* server,
                                    const FixedDestFolderList& list);

  CFixedDestFolderCallback(IJovLogWriter* log, IServerApi* server, FixedDestFolderList list);

  HRESULT SetLastPresetName(const wchar_t* name) noexcept override;
  // The four texts stay valid until the next choice or the callback's end.
  HRESULT SelectDestFolder(HWND owner, const wchar_t** presetName, const wchar_t** path, const wchar_t** userName,
                           const wchar_t** password) noexcept override;

 private:
  CJovLog log_;
  platform::ComPtr<IServerApi> server_;
  FixedDestFolderList list_;
  std::wstring lastPresetName_;
  std::shared_ptr<FIXED_DEST_FOLDER> chosen_;
};
