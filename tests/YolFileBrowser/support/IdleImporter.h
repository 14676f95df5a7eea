#pragma once
// An importer for the browser's tests that holds no clips and whose checks
// end at once. A test's importer derives from it, says what it is in
// GetImporterDesc and overrides what its test watches.

#include "YolImporter.h"
#include "platform/com/ComObject.h"

template <typename... Faces>
class IdleImporter : public platform::ComObject<IYolImporter, Faces...> {
 public:
  HRESULT ClearClips() override { return S_OK; }
  HRESULT RegisterClips(ULONG, IYolClipInfo**) override { return S_OK; }
  HRESULT RemoveClip(IYolClipInfo*) override { return S_OK; }
  ULONG GetClipCount() override { return 0; }
  HRESULT GetClip(ULONG, IYolClipInfo**) override { return E_INVALIDARG; }
  HRESULT StartCheck(CheckClipInfoNotifyCallback, void*) override { return S_OK; }
  HRESULT StopCheck() override { return S_OK; }
  HRESULT CommitCheck() override { return S_OK; }
  HRESULT AddFolder(IYolWatchFolderSetting*) override { return S_OK; }
  HRESULT ClearFolders() override { return S_OK; }
};
