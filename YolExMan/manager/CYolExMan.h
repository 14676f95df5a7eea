#pragma once
// The exporter manager: the exporters the plug-ins of one folder offered
// when it was made ("*.yolx", then "*.cpi", each in name order; no library
// stays loaded after the scan), and new exporters by exact name. The
// library that first makes an exporter of a name stays loaded for that
// name until the manager goes. The manager writes no log of its own; its
// log writer only reaches the plug-ins. One thread at a time.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "JovLogWriter.h"
#include "YolExMan/manager/ExporterPluginLibrary.h"
#include "YolExporterManager.h"
#include "platform/com/ServerObject.h"

class CYolExMan final : public platform::ServerObject<IYolExporterManager> {
 public:
  // Scans folder and answers the new manager's interface iid.
  [[nodiscard]] static HRESULT Create(IJovLogWriter* logWriter, const std::filesystem::path& folder, REFIID iid,
                                      void** out) noexcept;

  INT GetCount() noexcept override;
  HRESULT GetInfo(UINT index, _YOL_EXPORTER_INFO* info) noexcept override;
  HRESULT CreateExporter(const wchar_t* name, IUnknown** exporter) noexcept override;

 private:
  explicit CYolExMan(IJovLogWriter* logWriter) : log_(logWriter) {}

  void Scan(const std::filesystem::path& folder);
  IUnknown* PluginLogWriter() const { return log_.Get(); }

  platform::ComPtr<IJovLogWriter> log_;
  std::vector<ExporterRecord> records_;
  std::map<std::wstring, std::shared_ptr<const ExporterPluginLibrary>> loaded_;
};
