#pragma once
// The in/out tab over an opened three-track content (the in/out list's
// fixture): the test exporter plug-in loaded from its own folder, a marker
// manager, named channels with credentials, a scripted message box service,
// an annotation layer that writes real pictures, and a recorder as the
// tab's parent window.

#include <memory>
#include <string>
#include <vector>

#include "InOutListFixture.h"
#include "JovFilePlayer/content/inouttab/CTabInOut.h"
#include "RecordedExport.h"
#include "common/exporters/JovExporterLoader.h"
#include "support/ScriptedMessageBoxes.h"

class FakeAnnotation final : public IAnnotationExport {
 public:
  bool IsLayerShown() override { return shown; }
  HRESULT ExportAnnotationImage(const wchar_t* path) override;

  bool shown = false;
  HRESULT result = S_OK;
  std::vector<std::wstring> written;
};

class InOutTabFixture : public InOutListFixture {
 public:
  InOutTabFixture();
  ~InOutTabFixture() override;

  // Creates the tab, initialises it and binds the content.
  void Open();
  void Bind();
  // Selects the combo's exporter of that name.
  void Choose(const QString& name);
  QStringList ComboTexts() const;
  // The files and folders below the product's temporary folder.
  std::vector<std::filesystem::path> TempEntries() const;

  RecordedExport& Recorded() { return *recorded_; }
  void SetTimeCodeResult(HRESULT result) { setTimeCodeResult_(result); }

  JovExporterModuleList modules_;
  JovExporterList exporters_;
  platform::ComPtr<IJovMarkerManager> markers_;
  // The opened content's description, when a test gives one.
  platform::ComPtr<IPaxContentParser> content_;
  std::shared_ptr<_JOV_USER_ROLE> role_ = std::make_shared<_JOV_USER_ROLE>();
  std::shared_ptr<CMaskPresetManager> masks_;
  std::shared_ptr<FakeAnnotation> annotation_ = std::make_shared<FakeAnnotation>();
  std::vector<std::wstring> channelNames_{L"A", L""};
  CHANNEL_ACCESS_LIST access_;
  ScriptedMessageBoxes boxes_;
  std::vector<RecordedMessage> parentMessages_;
  std::unique_ptr<MessageRecorder> parent_;
  CTabInOut* tab_ = nullptr;

 private:
  RecordedExport* recorded_ = nullptr;
  SetTimeCodeResultFunction setTimeCodeResult_ = nullptr;
};
