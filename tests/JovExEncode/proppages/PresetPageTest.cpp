#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QBrush>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "PropPagesFixture.h"
#include "support/Screenshot.h"

namespace {

// One table row as displayed: enable is the text "Enable" or "Disable", and greyed tells whether
// the name is drawn in the grey of a hidden preset.
struct Shown {
  std::string name;
  std::string enable;
  std::string fileName;
  bool greyed;
  bool operator==(const Shown&) const = default;
};

void PrintTo(const Shown& row, std::ostream* out) {
  *out << row.name << "|" << row.enable << "|" << row.fileName << (row.greyed ? "|grey" : "");
}

class PresetPageTest : public testing::Test {
 protected:
  void Show() {
    page_ = fixture_.ShowPage(0);
    ASSERT_NE(page_, nullptr);
    list_ = page_->findChild<QTableView*>(QStringLiteral("6029"));
    up_ = page_->findChild<QPushButton*>(QStringLiteral("6030"));
    down_ = page_->findChild<QPushButton*>(QStringLiteral("6031"));
    showHide_ = page_->findChild<QPushButton*>(QStringLiteral("6032"));
    ASSERT_TRUE(list_ && up_ && down_ && showHide_);
  }

  std::vector<Shown> Rows() const {
    const QAbstractItemModel& model = *list_->model();
    std::vector<Shown> rows;
    for (int row = 0; row < model.rowCount(); ++row) {
      auto text = [&](int column) { return model.index(row, column).data().toString().toStdString(); };
      // A row without a colour of its own gives a default brush, which is black, and so counts as
      // not greyed.
      const QColor colour = model.index(row, 0).data(Qt::ForegroundRole).value<QBrush>().color();
      rows.push_back({text(0), text(1), text(2), colour == QColor(160, 160, 160)});
    }
    return rows;
  }

  // Up, Down and Show/Hide enabled.
  std::vector<bool> Buttons() const { return {up_->isEnabled(), down_->isEnabled(), showHide_->isEnabled()}; }

  int Selected() const {
    const QModelIndexList rows = list_->selectionModel()->selectedRows();
    // -1 stands for no selection as well as for several selected rows.
    return rows.size() == 1 ? rows.front().row() : -1;
  }

  // "name,file,enable;" per saved row.
  std::string SavedRows() const {
    const std::string rows = AnyNamespace("presetList/preset");
    std::string saved;
    const int count = std::stoi(fixture_.XPath("count(" + rows + ")"));
    for (int i = 1; i <= count; ++i) {
      auto field = [&](const char* name) {
        // The parentheses make [i] count over the whole result in document order, not within each
        // parent. XPath positions start at 1, hence the loop from 1 to count.
        return fixture_.XPath("string((" + rows + ")[" + std::to_string(i) + "]/*[local-name()='" + name + "'])");
      };
      saved += field("presetName") + "," + field("fileName") + "," + field("enable") + ";";
    }
    return saved;
  }

  PropPagesFixture fixture_;
  // The exporter makes the page and gets it back in ReleaseExporter, so this pointer and the
  // widgets found below it are not to be used after that.
  QWidget* page_ = nullptr;
  QTableView* list_ = nullptr;
  QPushButton* up_ = nullptr;
  QPushButton* down_ = nullptr;
  QPushButton* showHide_ = nullptr;
};

// The saved order wins; a row whose file is gone and a second row naming the
// same file are dropped, and a preset the list does not know comes last,
// shown.
TEST_F(PresetPageTest, ListsTheSavedOrderOverTheFolderAndApplyWritesTheEditedList) {
  fixture_.WritePreset("a.xml", "Alpha");
  fixture_.WritePreset("b.xml", "Beta");
  fixture_.WritePreset("c.xml", "Gamma");
  fixture_.WriteSettings([](CExSetting& settings) {
    tinyxml2::XMLElement* list = settings.GetPresetList();
    EXPECT_EQ(settings.AddPreset(list, {L"Old beta", L"B.XML", 0}), S_OK);
    EXPECT_EQ(settings.AddPreset(list, {L"Gone", L"deleted.xml", 1}), S_OK);
    EXPECT_EQ(settings.AddPreset(list, {L"Twice", L"b.xml", 1}), S_OK);
    EXPECT_EQ(settings.AddPreset(list, {L"Old alpha", L"a.xml", 1}), S_OK);
  });
  Show();
  EXPECT_EQ(Rows(), (std::vector<Shown>{{"Beta", "Disable", "B.XML", true},
                                        {"Alpha", "Enable", "a.xml", false},
                                        {"Gamma", "Enable", "c.xml", false}}));
  EXPECT_EQ(list_->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Preset name"));
  EXPECT_EQ(list_->columnWidth(0), static_cast<int>(200 * page_->logicalDpiX() / 96.0));
  SaveScreenshot(*page_);
  EXPECT_EQ(Buttons(), (std::vector<bool>{false, false, false}));

  list_->selectRow(0);
  EXPECT_EQ(Buttons(), (std::vector<bool>{false, true, true}));
  down_->click();
  EXPECT_EQ(Selected(), 1);
  EXPECT_EQ(Buttons(), (std::vector<bool>{true, true, true}));
  down_->click();
  EXPECT_EQ(Selected(), 2);
  EXPECT_EQ(Buttons(), (std::vector<bool>{true, false, true}));
  down_->click();  // disabled at the last row
  EXPECT_EQ(Rows()[2].name, "Beta");

  // A double click (after its first click) shows the hidden row; the
  // button hides it again.
  const QPoint row2 = list_->visualRect(list_->model()->index(2, 0)).center();
  QTest::mouseClick(list_->viewport(), Qt::LeftButton, {}, row2);
  QTest::mouseDClick(list_->viewport(), Qt::LeftButton, {}, row2);
  EXPECT_EQ(Rows()[2], (Shown{"Beta", "Enable", "B.XML", false}));
  showHide_->click();
  EXPECT_EQ(Rows()[2], (Shown{"Beta", "Disable", "B.XML", true}));
  up_->click();
  list_->selectRow(0);
  showHide_->click();
  EXPECT_EQ(Rows(), (std::vector<Shown>{{"Alpha", "Disable", "a.xml", true},
                                        {"Beta", "Disable", "B.XML", true},
                                        {"Gamma", "Enable", "c.xml", false}}));

  PropPagesFixture::Apply(*page_);
  fixture_.ReleaseExporter();
  EXPECT_EQ(SavedRows(), "Alpha,a.xml,0;Beta,B.XML,0;Gamma,c.xml,1;");
}

// Without a preset folder the page shows nothing and keeps what was saved.
TEST_F(PresetPageTest, AnUnreadablePresetFolderLeavesTheSavedListAlone) {
  // A file in the folder's place: no shipped preset is placed over it either.
  std::filesystem::remove_all(fixture_.folder.Folder());
  std::ofstream(fixture_.folder.Folder()) << "not a folder";
  fixture_.WriteSettings([](CExSetting& settings) {
    EXPECT_EQ(settings.AddPreset(settings.GetPresetList(), {L"Kept", L"k.xml", 0}), S_OK);
  });
  Show();
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(Buttons(), (std::vector<bool>{false, false, false}));
  PropPagesFixture::Apply(*page_);
  fixture_.ReleaseExporter();
  EXPECT_EQ(SavedRows(), "Kept,k.xml,0;");
}

}  // namespace
