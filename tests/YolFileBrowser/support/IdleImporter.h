#pragma once
// An importer for the browser's tests that holds no clips and whose checks
// end at once. A test's importer derives from it, says what it is in
// GetImporterDesc and overrides what its test watches.

#include "YolImporter.h"
#include "platform/com/ComObject.h"

template <typename... Faces>
class IdleImporter : public platform::ComObject<IYolImporter, Faces...> {
 public:
  HRESULT ClearClips() noexcept override { return S_OK; }
  HRESULT RegisterClips(ULONG, IYolClipInfo**) noexcept override { return S_OK; }
  HRESULT RemoveClip(IYolClipInfo*) noexcept override { return S_OK; }
  ULONG GetClipCount() noexcept override { return 0; }
  HRESULT GetClip(ULONG, IYolClipInfo**) noexcept override { return E_INVALIDARG; }
  HRESULT StartCheck(CheckClipInfoNotifyCallback, void*) noexcept override { return S_OK; }
  HRESULT StopCheck() noexcept override { return S_OK; }
  HRESULT CommitCheck() noexcept override { return S_OK; }
  HRESULT AddFolder(IYolWatchFolderSetting*) noexcept override { return S_OK; }
  HRESULT ClearFolders() noexcept override { return S_OK; }
};
