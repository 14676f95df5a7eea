/*
 * Makes the encode exporter over a test's data folder, shows its pages, applies them and reads the
 * saved settings back. Preset files, settings and features come first, then Pages or ShowPage,
 * which make the exporter. XPath comes last, after ReleaseExporter, because the exporter saves its
 * file when it goes.
 */
#include "PropPagesFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <sstream>

#include "JovExEncode/exporter/CJovExEncode.h"
#include "YolPropPageApply.h"
#include "platform/com/ComObject.h"
#include "platform/text/Path.h"
#include "support/RunProgram.h"

// The product takes its path from folder, so folder must stay declared before product in the
// class.
PropPagesFixture::PropPagesFixture() : product(FakeProduct::Create(platform::WideFromPath(folder.DataFolder()))) {}

void PropPagesFixture::WritePreset(const std::string& fileName, const std::string& name) const {
  using namespace preset_fixture;
  folder.Write(fileName, Document("<presetName>" + name + "</presetName>" + Stream("container", kMp4Remux)));
}

void PropPagesFixture::WriteSettings(const std::function<void(CExSetting&)>& write) const {
  const auto settings = CreateExSetting(nullptr, platform::WideFromPath(SettingsFile()));
  ASSERT_TRUE(settings);
  write(*settings);
}

platform::ComPtr<IJovExporterPropPage> PropPagesFixture::Pages() {
  // Later calls share the first exporter. After ReleaseExporter the next call makes a new one over
  // the same folder.
  if (pages_) return pages_;
  const auto init = [](CJovExEncode& object) { return object.Init(); };
  EXPECT_EQ((platform::CreateComObject<CJovExEncode, IJovExporterPropPage>(
                pages_.ReleaseAndGetAddressOf(), init, product.Get(), log.Get(), EncodeEngineNames{})),
            S_OK);
  return pages_;
}

QWidget* PropPagesFixture::ShowPage(int index) {
  QWidget* page = nullptr;
  EXPECT_EQ(Pages()->CreatePage(index, &page), S_OK);
  if (!page) return nullptr;
  shown_.push_back(page);
  page->resize(520, 320);
  page->show();
  return page;
}

void PropPagesFixture::Apply(QWidget& page) {
  QEvent apply(static_cast<QEvent::Type>(YOL_PROP_PAGE_APPLY_EVENT));
  // sendEvent delivers before it returns, so the page has handled the event by then and the event
  // can live on the stack.
  QCoreApplication::sendEvent(&page, &apply);
}

void PropPagesFixture::ReleaseExporter() {
  // Pages go back while the exporter still exists. A pointer from Pages that a test still holds
  // would keep the exporter alive past the Reset below.
  for (QWidget* page : shown_) EXPECT_EQ(pages_->DestroyPage(page), S_OK);
  shown_.clear();
  pages_.Reset();
}

std::filesystem::path PropPagesFixture::SettingsFile() const {
  return folder.DataFolder() / "Exporter" / "JovExEncode.xml";
}

std::string PropPagesFixture::XPath(const std::string& expression) const {
  const ProgramResult result = RunProgram({"xmllint", "--xpath", expression, SettingsFile().string()});
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  std::string value = result.output;
  // Drops the line end of xmllint's output, so "3\n" compares as "3".
  if (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

std::string AnyNamespace(const std::string& path) {
  // This slash and the one each part begins with make the leading "//", so the first element is
  // found at any depth and the next ones as direct children.
  std::string expression = "/";
  std::istringstream parts(path);
  for (std::string part; std::getline(parts, part, '/');) expression += "/*[local-name()='" + part + "']";
  return expression;
}
