// An exporter plug-in for the manager's tests, built in several kinds:
// PLUGIN_ENUMERATOR offers "Archive" (its display text names the library
// file it came from), "PACS send" and one exporter without a name through an
// enumerator; without it the plug-in offers its one exporter "DVD-Video",
// whose descriptor call fills the descriptor and still fails with
// PLUGIN_FAILING_DESCRIPTOR.
// Both kinds log one line to the log writer the manager hands them.

#include <dlfcn.h>

#include <cwchar>
#include <filesystem>
#include <iterator>
#include <string>

#include "JovLogWriter.h"
#include "YolExporterPlugin.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Export.h"
#include "platform/com/Server.h"
#include "platform/text/Path.h"

namespace {

struct Offer {
  const wchar_t* name;
  GUID id;
  UINT flags;
  const wchar_t* displayText;
};

#ifdef PLUGIN_ENUMERATOR
constexpr const wchar_t* kKind = L"enumerator";
#else
constexpr const wchar_t* kKind = L"single";
#endif

constexpr Offer kEnumeratorOffers[] = {
    {L"Archive", platform::MakeGuid("5E1D7F80-2C3B-4A59-9B1E-6E0A4F3C2D11"), 0x20, nullptr},
    {L"PACS send", platform::MakeGuid("5E1D7F80-2C3B-4A59-9B1E-6E0A4F3C2D12"), 0, nullptr},
    {nullptr, platform::MakeGuid("5E1D7F80-2C3B-4A59-9B1E-6E0A4F3C2D13"), 0, L"no name"},
};
constexpr Offer kSingleOffer{L"DVD-Video", platform::MakeGuid("5E1D7F80-2C3B-4A59-9B1E-6E0A4F3C2D14"), 1, L"DVD"};

// "Archive of <library file name>", so a test can tell two copies apart.
const std::wstring& ArchiveText() {
  static const std::wstring text = [] {
    Dl_info info{};
    dladdr(reinterpret_cast<void*>(&ArchiveText), &info);
    return L"Archive of " +
           platform::WideFromPath(std::filesystem::path(info.dli_fname ? info.dli_fname : "").filename());
  }();
  return text;
}

class TestExporter final : public platform::ServerObject<IYolExporterPluginExporter> {
 public:
  explicit TestExporter(const Offer& offer) : offer_(offer) {}

  HRESULT GetDesc(_YOL_EXPORTER_INFO* desc) noexcept override {
    desc->name = offer_.name;
    desc->id = offer_.id;
    desc->flags = offer_.flags;
    desc->displayText =
        offer_.name && std::wcscmp(offer_.name, L"Archive") == 0 ? ArchiveText().c_str() : offer_.displayText;
#ifdef PLUGIN_FAILING_DESCRIPTOR
    return E_FAIL;
#else
    return S_OK;
#endif
  }

 private:
  const Offer offer_;
};

IUnknown* NewExporter(const Offer& offer) {
  return static_cast<IYolExporterPluginExporter*>(platform::ComPtr<TestExporter>(new TestExporter(offer)).Detach());
}

class TestEnumerator final : public platform::ServerObject<IYolExporterPluginEnumerator> {
 public:
  HRESULT Next(IUnknown** exporter) noexcept override {
    if (next_ == std::size(kEnumeratorOffers)) return E_FAIL;
    *exporter = NewExporter(kEnumeratorOffers[next_++]);
    return S_OK;
  }
  // Lenient about letter case, as a plug-in may be: the manager keeps
  // names exact.
  HRESULT FindByName(const wchar_t* name, IUnknown** exporter) noexcept override {
    for (const Offer& offer : kEnumeratorOffers) {
      if (!offer.name || wcscasecmp(offer.name, name) != 0) continue;
      *exporter = NewExporter(offer);
      return S_OK;
    }
    return E_FAIL;
  }

 private:
  std::size_t next_ = 0;
};

class TestLogWriterAdapter final : public platform::ServerObject<IYolExporterPluginLogWriterAdapter> {
 public:
  HRESULT SetLogWriter(IUnknown* logWriter) noexcept override {
    if (const auto log = platform::QueryAs<IJovLogWriter>(logWriter))
      log->InfoLog(L"exporter plug-in (%s) got the log writer", kKind);
    return S_OK;
  }
};

template <typename Object>
HRESULT Answer(Object* object, REFIID iid, void** out) {
  const platform::ComPtr<Object> held(object);
  return held->QueryInterface(iid, out);
}

HRESULT CreatePluginObject(REFIID iid, void** out) {
  if (iid == platform::IidOf<IYolExporterPluginLogWriterAdapter>()) return Answer(new TestLogWriterAdapter(), iid, out);
#ifdef PLUGIN_ENUMERATOR
  if (iid == platform::IidOf<IYolExporterPluginEnumerator>()) return Answer(new TestEnumerator(), iid, out);
#else
  if (iid == platform::IidOf<IYolExporterPluginExporter>()) return Answer(new TestExporter(kSingleOffer), iid, out);
#endif
  return E_NOINTERFACE;
}

constexpr platform::ServerClass kClasses[] = {
    {CLSID_YolExporterPlugin, L"Test exporter plug-in", L"Both", CreatePluginObject},
};

}  // namespace

PLATFORM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  return platform::GetServerClassObject(kClasses, clsid, iid, out);
}
