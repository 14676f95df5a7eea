#pragma once
// The encode exporter made over a data folder of the test's own with preset
// files, and its option pages asked of it the way the host's options sheet
// asks: through IJovExporterPropPage, shown offscreen, applied by the
// sheet's event. The settings file is read back with xmllint once the
// exporter is gone.

#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../presetfile/PresetFileFixture.h"
#include "JovExporter.h"
#include "common/exporters/CExSetting.h"
#include "platform/com/ComPtr.h"
#include "support/FakeProduct.h"
#include "support/RecordingLogWriter.h"

class PropPagesFixture {
 public:
  PropPagesFixture();

  // Writes a preset file named fileName whose preset is called name.
  void WritePreset(const std::string& fileName, const std::string& name) const;
  // Prepares the settings file before the exporter reads it.
  void WriteSettings(const std::function<void(CExSetting&)>& write) const;
  // The exporter's page face; the exporter lives until ReleaseExporter.
  platform::ComPtr<IJovExporterPropPage> Pages();
  // A page as the sheet takes it, shown once so it reads the settings.
  QWidget* ShowPage(int index);
  // The sheet's OK.
  static void Apply(QWidget& page);
  // Hands every page back and lets the exporter go, which saves the file.
  void ReleaseExporter();

  std::filesystem::path SettingsFile() const;
  // What xmllint prints for an XPath expression over the saved file
  // ("string(...)" or "count(...)").
  std::string XPath(const std::string& expression) const;

  preset_fixture::PresetFolder folder;
  platform::ComPtr<FakeProduct> product;
  platform::ComPtr<RecordingLogWriter> log = RecordingLogWriter::Create();

 private:
  platform::ComPtr<IJovExporterPropPage> pages_;
  std::vector<QWidget*> shown_;
};

// "//*[local-name()='a']/*[local-name()='b']" for "a/b": the file's
// elements are in the exporter's namespace.
std::string AnyNamespace(const std::string& path);
