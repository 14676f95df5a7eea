// A test plug-in whose importer fails its initialisation.

#include "YolImporter.h"
#include "platform/com/Boundary.h"
#include "platform/com/ComObject.h"
#include "platform/com/Export.h"

namespace {

// Exists to be refused at creation: Init is the part that matters, and the interface methods are
// plain stubs.
class CFailingImporter final : public platform::ComObject<IYolImporter> {
 public:
  // E_ACCESSDENIED is a failure code, unlike S_FALSE, which FAILED would let pass.
  HRESULT Init() { return E_ACCESSDENIED; }

  HRESULT GetImporterDesc(IMPORTER_DESC*) noexcept override { return E_NOTIMPL; }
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

}  // namespace

PLATFORM_EXPORT HRESULT CreateYolImporter(IYolImporter** out, IYolProductBrowserSetting*, IJovLogWriter*) {
  return platform::GuardResult([&] {
    // Init runs only because this lambda is passed as the initialisation step; with
    // platform::NoInit, as the other test plug-ins pass it, Init would not be called.
    return platform::CreateComObject<CFailingImporter>(out, [](CFailingImporter& importer) { return importer.Init(); });
  });
}
