/*
 * Reads controls as text and runs the write tables. A write case goes through the settings file
 * twice, once by way of the page's OnApply and once by setters called by hand, and the two byte
 * strings must match. Both passes start from a deleted file, so nothing carries over from the case
 * before.
 */
#include "PageTableFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <stdexcept>

#include "support/Screenshot.h"

QString Shown(QWidget& page, unsigned id) {
  QWidget* control = page.findChild<QWidget*>(QString::number(id));
  if (auto* box = qobject_cast<QComboBox*>(control)) return box->currentText();
  if (auto* button = qobject_cast<QAbstractButton*>(control))
    return button->isChecked() ? QStringLiteral("checked") : QStringLiteral("unchecked");
  if (auto* edit = qobject_cast<QLineEdit*>(control)) return edit->text();
  // qobject_cast passes null through, so a missing control ends here just like one of an
  // unsupported kind.
  throw std::runtime_error("no readable control " + std::to_string(id));
}

std::vector<QString> ItemTexts(QWidget& page, unsigned id) {
  auto* box = page.findChild<QComboBox*>(QString::number(id));
  if (!box) throw std::runtime_error("no list " + std::to_string(id));
  std::vector<QString> texts;
  for (int i = 0; i < box->count(); ++i) texts.push_back(box->itemText(i));
  return texts;
}

std::string PageTableFixture::SavedBytes(const Store& store) {
  StartAfresh();
  store(*settings_.Get());
  EXPECT_EQ(settings_->Save(), S_OK);
  return SettingsBytes();
}

void PageTableFixture::CheckWrites(const std::vector<WriteCase>& cases) {
  for (const WriteCase& c : cases) {
    // Set before StartAfresh, so that both the settings and the page are created under the case's
    // features.
    product_->playerFeatures = c.features;
    StartAfresh();
    c.store(*settings_.Get());
    std::unique_ptr<CPropPage> page = c.make();
    page->show();
    for (const auto& [id, text] : c.shown) EXPECT_EQ(Shown(*page, id), text) << c.name << " " << id;
    EXPECT_EQ(page->OnApply(), TRUE);
    EXPECT_EQ(settings_->Save(), S_OK);
    // Read now, because SavedBytes below deletes this file and replaces settings_.
    const std::string written = SettingsBytes();
    page.reset();
    EXPECT_EQ(written, SavedBytes([&c](IJovPlayerSetting& s) {
                // The stored values go in first, so a key that expected leaves out must still hold
                // its stored value in the page's file.
                c.store(s);
                c.expected(s);
              }))
        << c.name;
  }
}

void PageTableFixture::SaveScreenshots(const std::vector<std::pair<MakePage, const char*>>& pages) {
  for (const float scale : {1.0f, 1.5f}) {
    // Set before the pages are made, so that they are built as well as drawn at this scale.
    services_->dpiOverride = platform::ui::DpiScale{scale, scale};
    const std::string suffix = scale == 1.0f ? "100" : "150";
    for (const auto& [make, name] : pages) {
      auto page = make();
      page->resize(480, 360);
      page->show();
      EXPECT_FALSE(SaveScreenshot(*page, std::string(name) + "." + suffix).empty());
    }
  }
}
