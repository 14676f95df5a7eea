// A test plug-in that offers its importers through the enumerator export.
// Built twice: TestImEnum.yoli exports the enumerator alone;
// TestImEnumAndDirect.yoli also exports CreateYolImporter, whose importer
// names itself so that a test sees when it was used instead.

#include <string>
#include <vector>

#include "ScriptedImporterControl.h"
#include "YolImporter.h"
#include "platform/com/Boundary.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Export.h"
#include "platform/com/OutValue.h"

// The enumerator has no interface id of its own: it answers as IUnknown.
template <>
struct platform::InterfaceId<IYolEnumImporter> {
  // IYolEnumImporter gets an id here so that ComObject can be built over it. The specialisation
  // has to stand before the first use of that template, or the program is ill-formed.
  static constexpr const IID& value = IID_IUnknown;
};

namespace {

// An importer that is only a name: its count is 0 and GetClip refuses each index. Both factories
// make it, so the name in the descriptor is what tells a test which way it came.
class CNamedImporter final : public platform::ComObject<IYolImporter> {
 public:
  explicit CNamedImporter(std::wstring name) : name_(std::move(name)) {}

  HRESULT GetImporterDesc(IMPORTER_DESC* desc) noexcept override {
    // name_ is const and lives as long as the importer, so the pointer taken here stays good for
    // that long.
    return platform::WriteOut(desc, {name_.c_str(), GUID{}, 0, 0, name_.c_str(), L""});
  }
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

 private:
  const std::wstring name_;
};

// Goes through its importers once: handedOut_ only rises and nothing resets it, so a second pass
// needs a new enumerator.
class CImporterEnumerator final : public platform::ComObject<IYolEnumImporter> {
 public:
  CImporterEnumerator(ULONG count, HRESULT endCode) : count_(count), endCode_(endCode) {}

  HRESULT Next(IYolImporter** importer) noexcept override {
    if (!importer) return E_POINTER;
    // With count 2 and S_FALSE, the calls give "Enumerated 1", "Enumerated 2" and then S_FALSE
    // each time. At the end *importer is left untouched; with count 0 that is so from the first
    // call.
    if (handedOut_ == count_) return endCode_;
    // The counter moves on before the importer is made, so a failed creation uses up its number.
    const std::wstring name = L"Enumerated " + std::to_wstring(++handedOut_);
    return platform::GuardResult(
        [&] { return platform::CreateComObject<CNamedImporter>(importer, platform::NoInit{}, name); });
  }

 private:
  const ULONG count_;
  const HRESULT endCode_;
  ULONG handedOut_ = 0;
};

}  // namespace

PLATFORM_EXPORT HRESULT CreateYolEnumImporter(IYolEnumImporter** out, IYolProductBrowserSetting* product,
                                              IJovLogWriter*) {
  return platform::GuardResult([&] {
    ULONG count = 2;
    HRESULT endCode = S_FALSE;
    // The plan is read once, here; changing it later does not affect an enumerator already made.
    if (const auto plan = platform::QueryAs<ITestEnumPlan>(product)) {
      count = plan->ImporterCount();
      endCode = plan->EndCode();
    }
    return platform::CreateComObject<CImporterEnumerator>(out, platform::NoInit{}, count, endCode);
  });
}

#ifdef EXPORT_DIRECT_FACTORY_TOO
PLATFORM_EXPORT HRESULT CreateYolImporter(IYolImporter** out, IYolProductBrowserSetting*, IJovLogWriter*) {
  return platform::GuardResult(
      [&] { return platform::CreateComObject<CNamedImporter>(out, platform::NoInit{}, std::wstring(L"Direct")); });
}
#endif
