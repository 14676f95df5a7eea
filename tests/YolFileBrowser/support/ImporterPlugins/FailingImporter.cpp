// A test plug-in whose importer fails its initialisation.

#include "YolImporter.h"
#include "platform/com/Boundary.h"
#include "platform/com/ComObject.h"
#include "platform/com/Export.h"

namespace {

// The constructor succeeds and only Init refuses, so the failure falls after the object exists but
// before anyone should get to use it.
class CFailingImporter final : public platform::ComObject<IYolImporter> {
 public:
  HRESULT Init() { return E_ACCESSDENIED; }

  // This and the methods below are here because the class could not be created with pure virtual
  // methods left over.
  HRESULT GetImporterDesc(IMPORTER_DESC*) override { return E_NOTIMPL; }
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

}  // namespace

PLATFORM_EXPORT HRESULT CreateYolImporter(IYolImporter** out, IYolProductBrowserSetting*, IJovLogWriter*) {
  return platform::GuardResult([&] {
    // Init runs as the initialisation step of the creation, which makes its E_ACCESSDENIED the
    // outcome of that step.
    return platform::CreateComObject<CFailingImporter>(out, [](CFailingImporter& importer) { return importer.Init(); });
  });
}
