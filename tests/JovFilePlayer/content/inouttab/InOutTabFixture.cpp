/*
 * Builds what CTabInOut needs around it and drives the tab for the tests. The constructor loads
 * the test exporter through the product's loader and keeps pointers into that plug-in, through
 * which tests read what was exported and script its result. A test may change public members such
 * as role_ or channelNames_ before Open, which creates and shows the tab and then calls Bind to
 * hand over the content.
 */
#include "InOutTabFixture.h"

#include <QComboBox>
#include <QImage>
#include <QTest>
#include <filesystem>

#include "common/markers/CMarkerManager.h"
#include "platform/text/Path.h"

HRESULT FakeAnnotation::ExportAnnotationImage(const wchar_t* path) {
  // Recorded before the scripted result is looked at, so failed calls appear in written too.
  written.emplace_back(path);
  if (FAILED(result)) return result;
  const std::filesystem::path file = platform::PathFromWide(path);
  // QImage::save does not create missing folders.
  std::filesystem::create_directories(file.parent_path());
  QImage picture(64, 36, QImage::Format_ARGB32);
  picture.fill(Qt::transparent);
  return picture.save(QString::fromStdString(file.string()), "PNG") ? S_OK : E_FAIL;
}

InOutTabFixture::InOutTabFixture() : parent_(std::make_unique<MessageRecorder>(parentMessages_)) {
  services_->messageBoxes = &boxes_;
  product_->tempFolder = platform::WideFromPath(folder_.File("Temp"));
  const std::filesystem::path plugin(VYRA_TEST_INOUTTAB_EXPORTER);
  EXPECT_EQ(LoadJovExportersFromFolder(plugin.parent_path(), product_.Get(), log_.Get(), modules_, exporters_), S_OK);
  // The plug-in must be the only module in its folder, or this count is off.
  EXPECT_EQ(modules_.size(), 1U);
  // EXPECT does not stop the constructor, so an empty list must not be indexed.
  if (!modules_.empty()) {
    recorded_ = modules_[0].module->Export<RecordedExportFunction>(kRecordedExportExport)();
    setTimeCodeResult_ = modules_[0].module->Export<SetTimeCodeResultFunction>(kSetTimeCodeResultExport);
    *recorded_ = RecordedExport{};
    // The record and this result live in the plug-in, so both are reset in case it stays loaded
    // from an earlier test.
    setTimeCodeResult_(S_OK);
  }
  EXPECT_EQ(CreateMarkerManager(markers_.ReleaseAndGetAddressOf(), log_.Get(), settings_.Get(),
                                platform::WideFromPath(folder_.File("Stills")), L"clip", player_.Get(), 0),
            S_OK);
  masks_ = std::make_shared<CMaskPresetManager>(log_.Get(), product_.Get(), platform::WideFromPath(folder_.File("m")));
  // The null entry is a channel without credentials; the list is also longer than channelNames_,
  // which has two names.
  access_ = {std::make_shared<CHANNEL_ACCESS_INFO>(L"reader", L"s3cret-one"), nullptr,
             std::make_shared<CHANNEL_ACCESS_INFO>(L"other", L"s3cret-three"),
             std::make_shared<CHANNEL_ACCESS_INFO>(L"beyond", L"s3cret-beyond")};
}

InOutTabFixture::~InOutTabFixture() {
  // Deleting the tab first takes it off its parent, so parent_ does not delete it again. The
  // exporters go next, while modules_ still exists. Without Open, tab_ is null and the delete does
  // nothing.
  delete tab_;
  exporters_.clear();
}

void InOutTabFixture::Open() {
  tab_ = new CTabInOut(parent_.get());
  tab_->Initialize(log_.Get(), product_.Get(), settings_.Get(), role_, nullptr, exporters_, masks_, annotation_);
  parent_->resize(360, 420);
  tab_->resize(360, 420);
  parent_->show();
  tab_->show();
  tab_->OnInitialUpdate();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(parent_.get()));
  Bind();
}

void InOutTabFixture::Bind() {
  // Each call makes a new file manager, whose callback for opening a reader always fails.
  auto files =
      std::make_shared<CTimeLineFileManager>(log_.Get(), product_.Get(), settings_.Get(), L"clip", player_.Get(),
                                             channelNames_, [](IRovaFileReader**) { return E_NOTIMPL; });
  tab_->SetContent(L"/media/clips/山田 clip", content_.Get(), markers_.Get(), model_, player_.Get(), 30000, 1001, 1234,
                   files, access_);
}

void InOutTabFixture::Choose(const QString& name) {
  const int index = tab_->ExporterCombo()->findText(name);
  // findText gives -1 for an unknown name; passing that on would clear the selection.
  ASSERT_GE(index, 0) << name.toStdString();
  tab_->ExporterCombo()->setCurrentIndex(index);
}

QStringList InOutTabFixture::ComboTexts() const {
  QStringList texts;
  for (int i = 0; i < tab_->ExporterCombo()->count(); ++i) texts << tab_->ExporterCombo()->itemText(i);
  return texts;
}

std::vector<std::filesystem::path> InOutTabFixture::TempEntries() const {
  std::vector<std::filesystem::path> entries;
  const std::filesystem::path temp = platform::PathFromWide(product_->tempFolder);
  // The iterator below throws on a missing folder, so one that was never created counts as empty.
  if (!std::filesystem::exists(temp)) return entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(temp)) entries.push_back(entry.path());
  return entries;
}
