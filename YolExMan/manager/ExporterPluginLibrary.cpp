#include "YolExMan/manager/ExporterPluginLibrary.h"

#include <cwchar>

#include "common/plugins/ImporterPluginFile.h"
#include "platform/text/Path.h"

namespace {

using GetClassObjectFunction = HRESULT (*)(REFCLSID clsid, REFIID iid, void** out);

// A blank descriptor as the plug-in receives it: its size set, all else zero.
_YOL_EXPORTER_INFO BlankDescriptor() {
  _YOL_EXPORTER_INFO descriptor{};
  descriptor.size = sizeof(_YOL_EXPORTER_INFO);
  return descriptor;
}

// The contract puts GetDesc in the first slot after IUnknown's of every
// exporter a plug-in hands out, whatever interface it hands it out as.
IYolExporterPluginExporter* AsPluginExporter(IUnknown* exporter) {
  return static_cast<IYolExporterPluginExporter*>(exporter);
}

}  // namespace

std::unique_ptr<ExporterPluginLibrary> ExporterPluginLibrary::Load(const std::filesystem::path& path) {
  // A library someone else could have replaced is never loaded; the check's
  // handle stays open across the load.
  ImporterPluginFile file;
  if (!path.is_absolute() || file.Check(path) != PluginFileVerdict::Accepted) return nullptr;
  std::unique_ptr<ExporterPluginLibrary> library(new ExporterPluginLibrary(path));
  // The path is asked about again once the library is loaded, and any verdict but Accepted ends
  // here, before an export is looked up.
  if (FAILED(library->module_.LoadPath(path)) || file.StillNamedBy(path) != PluginFileVerdict::Accepted) return nullptr;
  const auto getClassObject = library->module_.Export<GetClassObjectFunction>("DllGetClassObject");
  if (!getClassObject) return nullptr;
  // A factory call that reports success but leaves the pointer null is refused too. Make calls
  // through factory_ without a test and depends on this.
  if (FAILED(getClassObject(CLSID_YolExporterPlugin, platform::IidOf<IClassFactory>(),
                            library->factory_.ReleaseAndGetVoidAddress())) ||
      !library->factory_)
    return nullptr;
  return library;
}

template <typename Interface>
platform::ComPtr<Interface> ExporterPluginLibrary::Make() const {
  platform::ComPtr<Interface> object;
  // Failure is turned into an empty pointer, so callers need to test only the result.
  if (FAILED(factory_->CreateInstance(nullptr, platform::IidOf<Interface>(), object.ReleaseAndGetVoidAddress())))
    object.Reset();
  return object;
}

void ExporterPluginLibrary::SetLogWriter(IUnknown* logWriter) const {
  // A plug-in that refuses the writer goes on without a log.
  if (const auto adapter = Make<IYolExporterPluginLogWriterAdapter>()) (void)adapter->SetLogWriter(logWriter);
}

void ExporterPluginLibrary::AppendRecord(IYolExporterPluginExporter* exporter,
                                         std::vector<ExporterRecord>& records) const {
  _YOL_EXPORTER_INFO descriptor = BlankDescriptor();
  if (FAILED(exporter->GetDesc(&descriptor)) || !descriptor.name) return;
  records.push_back(ExporterRecord{descriptor.name, platform::WideFromPath(path_), descriptor.flags, descriptor.id,
                                   descriptor.displayText ? descriptor.displayText : L""});
}

std::vector<ExporterRecord> ExporterPluginLibrary::Describe() const {
  std::vector<ExporterRecord> records;
  if (const auto enumerator = Make<IYolExporterPluginEnumerator>()) {
    for (;;) {
      IUnknown* next = nullptr;
      // A null pointer ends the list even when Next reports success.
      if (FAILED(enumerator->Next(&next)) || !next) break;
      // Adopt takes over the reference Next handed out, so each exporter is released at the end of
      // its turn.
      const auto exporter = platform::ComPtr<IUnknown>::Adopt(next);
      AppendRecord(AsPluginExporter(exporter.Get()), records);
    }
  } else if (const auto exporter = Make<IYolExporterPluginExporter>()) {
    AppendRecord(exporter.Get(), records);
  }
  return records;
}

HRESULT ExporterPluginLibrary::CreateExporter(const wchar_t* name, IUnknown** exporter) const {
  if (const auto enumerator = Make<IYolExporterPluginEnumerator>()) {
    IUnknown* found = nullptr;
    if (FAILED(enumerator->FindByName(name, &found)) || !found) return E_FAIL;
    *exporter = found;
    return S_OK;
  }
  auto single = Make<IYolExporterPluginExporter>();
  if (!single) return E_FAIL;
  _YOL_EXPORTER_INFO descriptor = BlankDescriptor();
  if (FAILED(single->GetDesc(&descriptor)) || !descriptor.name || std::wcscmp(descriptor.name, name) != 0)
    return E_FAIL;
  *exporter = single.Detach();
  return S_OK;
}
