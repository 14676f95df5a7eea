#include "YolExMan/manager/CYolExMan.h"

#include "common/plugins/ImporterPluginFile.h"
#include "platform/com/Boundary.h"
#include "platform/text/Path.h"

namespace {

constexpr std::string_view kPluginExtensions[] = {".yolx", ".cpi"};

}  // namespace

HRESULT CYolExMan::Create(IJovLogWriter* logWriter, const std::filesystem::path& folder, REFIID iid,
                          void** out) noexcept {
  return platform::GuardResult([&] {
    const platform::ComPtr<CYolExMan> manager(new CYolExMan(logWriter));
    manager->Scan(folder);
    return manager->QueryInterface(iid, out);
  });
}

void CYolExMan::Scan(const std::filesystem::path& folder) {
  records_.clear();
  for (const std::string_view extension : kPluginExtensions) {
    std::error_code error;
    for (const std::filesystem::path& file : FindPluginFiles(folder, extension, error)) {
      // The library goes out of scope at the end of each turn, which works because the records
      // hold copies of its strings.
      const auto library = ExporterPluginLibrary::Load(file);
      if (!library) continue;
      // The writer is handed over before Describe, so the plug-in has it while its exporters are
      // listed.
      library->SetLogWriter(PluginLogWriter());
      for (ExporterRecord& record : library->Describe()) records_.push_back(std::move(record));
    }
  }
}

INT CYolExMan::GetCount() noexcept { return static_cast<INT>(records_.size()); }

HRESULT CYolExMan::GetInfo(UINT index, _YOL_EXPORTER_INFO* info) noexcept {
  if (!info || index >= records_.size()) return E_FAIL;
  const ExporterRecord& record = records_[index];
  info->name = record.name.c_str();
  info->id = record.id;
  info->flags = record.flags;
  info->libraryPath = record.libraryPath.c_str();
  info->displayText = record.displayName.c_str();
  return S_OK;
}

HRESULT CYolExMan::CreateExporter(const wchar_t* name, IUnknown** exporter) noexcept {
  if (!name || !exporter) return E_INVALIDARG;
  *exporter = nullptr;
  return platform::GuardResult([&] {
    const std::wstring wanted(name);
    if (const auto held = loaded_.find(wanted); held != loaded_.end())
      return held->second->CreateExporter(name, exporter);
    // Every record of the name in scan order, each library loaded anew
    // (and checked anew): the first that makes the exporter is kept.
    for (const ExporterRecord& record : records_) {
      if (record.name != wanted) continue;
      std::shared_ptr<const ExporterPluginLibrary> library =
          ExporterPluginLibrary::Load(platform::PathFromWide(record.libraryPath));
      if (!library) continue;
      library->SetLogWriter(PluginLogWriter());
      // Released before its library should keeping the library fail.
      platform::ComPtr<IUnknown> made;
      if (FAILED(library->CreateExporter(name, made.ReleaseAndGetAddressOf()))) continue;
      loaded_.emplace(wanted, std::move(library));
      *exporter = made.Detach();
      return S_OK;
    }
    return E_FAIL;
  });
}
