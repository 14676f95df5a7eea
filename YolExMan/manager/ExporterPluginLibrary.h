#pragma once
// One exporter plug-in library, loaded by its absolute path once it passes
// the plug-in file check (common/plugins/ImporterPluginFile.h), with the class
// factory its DllGetClassObject serves for CLSID_YolExporterPlugin.
// Destroying it releases the factory first, then frees the library. Shared
// by the manager's map of created exporter names.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "YolExporterPlugin.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Module.h"

// What the manager keeps of one exporter a plug-in offers.
struct ExporterRecord {
  std::wstring name;
  std::wstring libraryPath;
  UINT flags = 0;
  GUID id{};
  std::wstring displayName;
};

class ExporterPluginLibrary {
 public:
  // Null when the file is refused or does not load, or the library has no
  // DllGetClassObject or serves no factory for the class.
  static std::unique_ptr<ExporterPluginLibrary> Load(const std::filesystem::path& path);

  ExporterPluginLibrary(const ExporterPluginLibrary&) = delete;
  ExporterPluginLibrary& operator=(const ExporterPluginLibrary&) = delete;

  // Hands the writer to the plug-in's log-writer adapter, if it has one.
  void SetLogWriter(IUnknown* logWriter) const;
  // The exporters of the plug-in's enumerator, or its one exporter, in the
  // plug-in's order; a descriptor without a name is left out.
  std::vector<ExporterRecord> Describe() const;
  // A new exporter of exactly that name: the enumerator's FindByName, or
  // the one exporter when its name is that name. E_FAIL otherwise.
  [[nodiscard]] HRESULT CreateExporter(const wchar_t* name, IUnknown** exporter) const;

 private:
  explicit ExporterPluginLibrary(std::filesystem::path path) : path_(std::move(path)) {}

  template <typename Interface>
  platform::ComPtr<Interface> Make() const;
  // Appends the exporter's descriptor to records, unless it has no name.
  void AppendRecord(IYolExporterPluginExporter* exporter, std::vector<ExporterRecord>& records) const;

  const std::filesystem::path path_;
  platform::Module module_;
  platform::ComPtr<IClassFactory> factory_;
};
