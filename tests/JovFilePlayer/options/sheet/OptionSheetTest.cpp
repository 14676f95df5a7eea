/*
 * Tests the player's options sheet from three sides: which rows are present for a set of features
 * and a server object, how the tree places pages by their titles, and what the whole sheet does on
 * OK and Cancel. The small server classes exist to answer, or not answer, the interfaces that rows
 * depend on. For the whole sheet, a fixture loads a test exporter module whose shared record
 * counts pages made, applied and destroyed, and Run opens the sheet, lets a callback inspect it,
 * and closes it. Saves are checked by file bytes and by counting renames in the settings folder.
 */
#include <sys/inotify.h>
#include <unistd.h>

#include <QCheckBox>
#include <QLabel>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "JovFilePlayer/options/sheet/PlayerOptionRows.h"
#include "JovFilePlayer/options/sheet/PlayerOptionsSheet.h"
#include "OptionPagesFixture.h"
#include "ServerApi.h"
#include "SheetPagesRecord.h"
#include "common/exporters/JovExporterLoader.h"
#include "common/ui/CKBAccelerator.h"
#include "common/ui/TreeOptionsSheet.h"
#include "platform/com/ComObject.h"
#include "platform/text/Path.h"
#include "platform/ui/MessageBox.h"
#include "support/Screenshot.h"
#include "support/ScriptedModalRunner.h"
#include "support/WholeFile.h"

namespace {

using namespace std::chrono_literals;

// Counts the times a file of a folder is put in place by a rename, as every
// save of a settings file ends.
class RenameWatch {
 public:
  // Non-blocking, so the reading loop in Count ends once the queue is empty instead of waiting for
  // another event.
  explicit RenameWatch(const std::filesystem::path& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    // The kernel queues renames from this point on, so the watch has to exist before the action
    // that is to be counted.
    if (fd_ >= 0) inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO);
  }
  // The object owns its descriptor; a copy would close it a second time.
  RenameWatch(const RenameWatch&) = delete;
  RenameWatch& operator=(const RenameWatch&) = delete;
  ~RenameWatch() {
    if (fd_ >= 0) close(fd_);
  }

  // Takes the waiting events out of the queue, so a second call counts just what came after the
  // first. Events for other names are dropped as well.
  int Count(const std::string& name) const {
    int count = 0;
    // The bytes are read as inotify_event structures, which need this alignment.
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* at = buffer; at < buffer + got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(at);
        // The name is present only when len is above 0; it is padded with null bytes, and the
        // comparison stops at the first.
        if (event->len > 0 && name == event->name) ++count;
        // Events differ in size: len is the room the name takes after the fixed part, so the next
        // event starts beyond both.
        at += sizeof(inotify_event) + event->len;
      }
    }
    return count;
  }

 private:
  int fd_;
};

// The interface asks for no overrides here; what matters to the tests is that QueryInterface finds
// it.
class ConnectionOnly final : public platform::ComObject<IServerApiConnectionInfo> {};

// The rows depend on whether a server answers this interface, not on what its methods return, so
// they give the plainest refusals.
class FixedDestOnly final : public platform::ComObject<IServerApiFixedDestFolder> {
 public:
  BOOL IsFixedDestFolderUsed() noexcept override { return FALSE; }
  HRESULT GetFixedDestFolderList(FixedDestFolderList*) noexcept override { return E_NOTIMPL; }
  HRESULT ResolveDestFolder(LPCWSTR, std::wstring*) noexcept override { return E_NOTIMPL; }
};

// Two interface bases mean two paths to IUnknown, so a pointer to this class must first be cast to
// one of them before it can become an IUnknown pointer.
class BothFaces final : public platform::ComObject<IServerApiConnectionInfo, IServerApiFixedDestFolder> {
 public:
  BOOL IsFixedDestFolderUsed() noexcept override { return FALSE; }
  HRESULT GetFixedDestFolderList(FixedDestFolderList*) noexcept override { return E_NOTIMPL; }
  HRESULT ResolveDestFolder(LPCWSTR, std::wstring*) noexcept override { return E_NOTIMPL; }
};

// A server object like the browser's: it answers neither face.
class NoFace final : public platform::ComObject<IServerApiClipComment> {
 public:
  HRESULT GetClipComment(std::wstring*) noexcept override { return E_NOTIMPL; }
  HRESULT SetClipComment(LPCWSTR) noexcept override { return E_NOTIMPL; }
};

// Together with a server that has both faces, these features bring up the complete set of rows.
// Tests erase single numbers from it to see which rows go.
const std::set<INT> kEveryFeature{3, 4, 5, 6, 7, 27, 28, 34, 38, 40, 41, 42, 44, 46};

std::string Narrow(const wchar_t* text) { return QString::fromWCharArray(text).toStdString(); }

// The tree's items as "parent/child" paths, in tree order.
std::vector<std::string> TreeRows(QTreeWidget& tree) {
  // The iterator visits a parent before its children, from top to bottom, so the list reads like
  // the fully opened tree.
  std::vector<std::string> rows;
  for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
    QString path = (*it)->text(0);
    // Climbs to the top and puts each ancestor in front: Leaf becomes B/Leaf and then A/B/Leaf.
    for (QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent()) path = up->text(0) + "/" + path;
    rows.push_back(path.toStdString());
  }
  return rows;
}

TEST(PlayerOptionRows, AppearByFeaturesAndServerFacesInTreeOrder) {
  // The rows that need neither a feature nor a server, in tree order. The slices taken further
  // down depend on this order.
  const std::vector<std::string> always{
      "General settings::Timeline",    "General settings::Time code",           "General settings::Button customize",
      "General settings::File reader", "General settings::Still image capture", "Record information",
      "General settings::Preview",     "Record information::Still image tab",   "<exporters>"};
  // Taken from the table itself, so the cases below check which rows are left out. The fixed count
  // of 23 notices a row added or lost.
  std::vector<std::string> every;
  for (const PlayerOptionRow& row : PlayerOptionRows())
    every.push_back(row.exporterPages ? "<exporters>" : Narrow(row.caption));
  ASSERT_EQ(every.size(), 23U);

  struct Case {
    const char* name;
    std::set<INT> features;
    platform::ComPtr<IUnknown> server;
    std::vector<std::string> rows;
  };
  const auto with = [](platform::ComPtr<IUnknown> server) { return server; };
  std::vector<std::string> noServerRows = every;
  // Without a server two rows go: editing settings needs the connection face and the fixed
  // destination needs the folder face. The next two lists each lose one of them.
  std::erase(noServerRows, "General settings::Editing settings");
  std::erase(noServerRows, "Exporter::Fixed destination");
  std::vector<std::string> connectionRows = every;
  std::erase(connectionRows, "Exporter::Fixed destination");
  std::vector<std::string> fixedRows = every;
  std::erase(fixedRows, "General settings::Editing settings");
  std::vector<std::string> withoutInfo46 = noServerRows;
  std::erase(withoutInfo46, "Record information::Information tab");
  // The information tab needs features 40 and 46 together, so taking away either one leaves the
  // same list.
  std::vector<std::string> withoutInfo40 = withoutInfo46;
  std::vector<std::string> licenceOnly = always;
  licenceOnly.push_back("Open source license");
  std::vector<std::string> generalAndStill{"General settings"};
  // The first three fixed rows end with "Button customize", and the still variant belongs right
  // after it. The rest follows from the fourth row on.
  generalAndStill.insert(generalAndStill.end(), always.begin(), always.begin() + 3);
  generalAndStill.push_back("General settings::Button customize (still)");
  generalAndStill.insert(generalAndStill.end(), always.begin() + 3, always.end());

  std::set<INT> no46 = kEveryFeature;
  no46.erase(46);
  std::set<INT> no40 = kEveryFeature;
  no40.erase(40);
  const Case cases[] = {
      {"NothingOn", {}, nullptr, always},
      {"EverythingWithoutServer", kEveryFeature, nullptr, noServerRows},
      {"ServerOfTheBrowser", kEveryFeature, with(platform::ComPtr<IUnknown>(new NoFace)), noServerRows},
      {"ConnectionInfoOnly", kEveryFeature, with(platform::ComPtr<IUnknown>(new ConnectionOnly)), connectionRows},
      {"FixedDestFolderOnly", kEveryFeature, with(platform::ComPtr<IUnknown>(new FixedDestOnly)), fixedRows},
      {"BothFaces", kEveryFeature,
       with(platform::ComPtr<IUnknown>(static_cast<IServerApiConnectionInfo*>(new BothFaces))), every},
      {"InformationTabNeedsFeature46", no46, nullptr, withoutInfo46},
      {"InformationTabNeedsFeature40", no40, nullptr, withoutInfo40},
      {"LicenceAlone", {42}, nullptr, licenceOnly},
      {"GeneralAndStillButtons", {41, 44}, nullptr, generalAndStill},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new product for each case, so no features are carried over.
    const auto product = FakeProduct::Create(L"");
    product->playerFeatures = c.features;
    std::vector<std::string> shown;
    // An exporter row stands for a varying number of pages, so a placeholder takes the place of
    // its caption.
    for (const PlayerOptionRow* row : PresentPlayerOptionRows(product.Get(), c.server.Get()))
      shown.push_back(row->exporterPages ? "<exporters>" : Narrow(row->caption));
    EXPECT_EQ(shown, c.rows);
  }
}

// A page takes the node its sub-pages made before it, at any depth; a node
// without a page shows the branch text.
TEST(TreeOptionsSheet, PlacesPagesUnderTheNodesOfTheirTitles) {
  QWidget leaf, top, middle, other;
  CTreeOptionsSheet sheet(QStringLiteral("Option"));
  sheet.SetBranchText(QStringLiteral("Please select a page"));
  // The deepest page comes first, so A and A::B are created as bare nodes. The two pages added
  // next must fill those nodes and not make second ones.
  sheet.AddPage(&leaf, QStringLiteral("A::B::Leaf"));
  sheet.AddPage(&top, QStringLiteral("A"));
  sheet.AddPage(&middle, QStringLiteral("A::B"));
  // C gets no page of its own, which makes it the branch whose active page is null below.
  sheet.AddPage(&other, QStringLiteral("C::D"));
  EXPECT_EQ(TreeRows(*sheet.Tree()), (std::vector<std::string>{"A", "A/B", "A/B/Leaf", "C", "C/D"}));
  QTreeWidget& tree = *sheet.Tree();
  const struct {
    QTreeWidgetItem* item;
    QWidget* page;
  } nodes[] = {{tree.topLevelItem(0), &top},
               {tree.topLevelItem(0)->child(0), &middle},
               {tree.topLevelItem(0)->child(0)->child(0), &leaf},
               {tree.topLevelItem(1), nullptr}};
  for (const auto& node : nodes) {
    tree.setCurrentItem(node.item);
    // ActivePage follows the tree's current item; for the bare node C it must be null and not the
    // page shown before.
    EXPECT_EQ(sheet.ActivePage(), node.page) << node.item->text(0).toStdString();
  }
}

// Sets up everything the sheet needs: both accelerators with saved files, all features on, and the
// exporters of one test module. Tests that use the record assert first that the module was loaded.
class PlayerOptionsSheetTest : public OptionPagesFixture {
 protected:
  PlayerOptionsSheetTest() {
    services_->modal = &runner_;
    // The build supplies the module's path; the loader is given the folder it lies in, where
    // exactly one module is expected.
    const std::filesystem::path plugin(VYRA_TEST_SHEET_EXPORTER);
    EXPECT_EQ(LoadJovExportersFromFolder(plugin.parent_path(), product_.Get(), log_.Get(), modules_, exporters_), S_OK);
    EXPECT_EQ(modules_.size(), 1U);
    if (!modules_.empty()) {
      // The record belongs to the loaded module, which hands out a pointer through an exported
      // function. It is set back to its initial state so that counts from another test do not add
      // up.
      record_ = modules_[0].module->Export<SheetPagesRecordFunction>(kSheetPagesRecordExport)();
      *record_ = SheetPagesRecord{};
    }
    product_->playerFeatures = kEveryFeature;
    accelerators_ = {Accelerator(L"PlayerKBAccelerator.xml", 1), Accelerator(L"StillKBAccelerator.xml", 2)};
  }
  ~PlayerOptionsSheetTest() override {
    // Exporters run code that lives in the modules, so they are released before the modules are.
    accelerators_.clear();
    exporters_.clear();
    modules_.clear();
  }

  // One command on Ctrl+C is enough here: the tests need a file with content to compare. The
  // closing Save writes it.
  platform::ComPtr<IJovKBAccelerator> Accelerator(const std::wstring& file, INT id) {
    JOV_KB_ACCEL_SETTING_LIST defaults{
        MakeDefaultKBAccelSetting(id, {FVIRTKEY | FNOINVERT | FCONTROL, 'C', static_cast<WORD>(id)}, 2, L"Copy")};
    platform::ComPtr<IJovKBAccelerator> made;
    EXPECT_EQ(CreateKBAccelerator(made.ReleaseAndGetAddressOf(), product_.Get(), log_.Get(), file, defaults), S_OK);
    EXPECT_EQ(made->Load(), S_OK);
    EXPECT_EQ(made->Save(), S_OK);
    return made;
  }

  // Runs the sheet; inspect sees it once it shows and decides OK (true) or Cancel.
  int Run(const std::function<bool(CTreeOptionsSheet&)>& inspect, IUnknown* server = nullptr) {
    // Set from inside the dialog, so a sheet that did not open is reported after the call.
    bool seen = false;
    // Assigned anew for each run; services_->modal points to runner_ itself and stays valid. The
    // lambda refers to locals of Run, so this runner is good only until Run returns.
    runner_ = ScriptedModalRunner(30s, [&](QDialog& dialog) {
      auto* sheet = dynamic_cast<CTreeOptionsSheet*>(&dialog);
      // A failed ASSERT leaves the lambda, not Run. seen then stays false, and the check after the
      // sheet fails as well.
      ASSERT_NE(sheet, nullptr);
      seen = true;
      const bool ok = inspect(*sheet);
      if (ok)
        sheet->accept();
      else
        sheet->reject();
    });
    const int result =
        ShowPlayerOptionsSheet(nullptr, product_.Get(), settings_.Get(), log_.Get(), accelerators_, server, exporters_);
    EXPECT_TRUE(seen);
    return result;
  }

  // Selects every page of the tree once, so each loads its values.
  static void ShowEveryPage(CTreeOptionsSheet& sheet) {
    // Making an item current brings its page up, and a page takes its values on that first
    // showing.
    for (QTreeWidgetItemIterator it(sheet.Tree()); *it; ++it) sheet.Tree()->setCurrentItem(*it);
  }

  std::filesystem::path AcceleratorFile(const wchar_t* name) const {
    return folder_.Path() / platform::PathFromWide(name);
  }

  ScriptedModalRunner runner_{30s};
  // Declared before exporters_, so that the exporters are also destroyed first if the order were
  // left to the members.
  JovExporterModuleList modules_;
  JovExporterList exporters_;
  // Null until the module has been loaded; it points into that module and must not be used after
  // modules_ is cleared.
  SheetPagesRecord* record_ = nullptr;
  std::vector<platform::ComPtr<IJovKBAccelerator>> accelerators_;
};

TEST_F(PlayerOptionsSheetTest, EveryRowsPageHasTheRowsCaption) {
  const PlayerPageContext context{product_.Get(), settings_.Get(), log_.Get(), accelerators_};
  int made = 0;
  for (const PlayerOptionRow& row : PlayerOptionRows()) {
    // The exporter row has no single page to build, which is why 22 pages are made out of 23 rows.
    if (row.exporterPages) continue;
    ++made;
    EXPECT_EQ(row.factory(context)->Title(), QString::fromWCharArray(row.caption));
  }
  EXPECT_EQ(made, 22);
}

// Exporters come in the host's order, by name; the still exporter's third page fails.
TEST_F(PlayerOptionsSheetTest, TreeHoldsTheBuiltPagesThenTheExportersPagesThenTheLicence) {
  ASSERT_NE(record_, nullptr);
  // The cast picks one of the two interfaces as the way to IUnknown; the sheet can still query for
  // both.
  const platform::ComPtr<IUnknown> server(static_cast<IServerApiConnectionInfo*>(new BothFaces));
  std::vector<std::string> rows;
  Run(
      [&](CTreeOptionsSheet& sheet) {
        rows = TreeRows(*sheet.Tree());
        EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Option"));
        EXPECT_EQ(sheet.Tree()->width(), 220);
        // The sheet opens on the first page of its list without any choice by the user.
        EXPECT_EQ(sheet.ActivePage(), sheet.Pages().front().data());
        EXPECT_EQ(sheet.Pages().front()->objectName(), QStringLiteral("487"));
        // Cancels, since this test only looks at the tree.
        return false;
      },
      server.Get());
  const std::vector<std::string> expected{"General settings",
                                          "General settings/Multiple launch",
                                          "General settings/Timeline",
                                          "General settings/Time code",
                                          "General settings/Button customize",
                                          "General settings/Button customize (still)",
                                          "General settings/Keyboard shortcuts",
                                          "General settings/Proxy mode",
                                          "General settings/File reader",
                                          "General settings/Growing file",
                                          "General settings/Still image capture",
                                          "General settings/Editing settings",
                                          "General settings/Preview",
                                          "General settings/Preview/Preview layout",
                                          "General settings/Project file",
                                          "Record information",
                                          "Record information/Movie tab",
                                          "Record information/Still image tab",
                                          "Record information/Still image tab/Still image viewer",
                                          "Record information/Information tab",
                                          "Exporter",
                                          "Exporter/Fixed destination",
                                          "Exporter/MoviePages 1",
                                          "Exporter/Pages 1",
                                          "Exporter/Pages 2",
                                          "Exporter/Pages 4",
                                          "Open source license"};
  EXPECT_EQ(rows, expected);
  // The page index counts from 0, so index 2 is the third page. "Pages 3" is missing from the
  // tree, while "Pages 4" still follows: one failure does not stop the pages after it.
  EXPECT_TRUE(log_->Mentions(L"exporter page 2 could not be created"));
  // The four are MoviePages 1 and Pages 1, 2 and 4. Run has returned, so the sheet is closed and
  // each page must have been destroyed again.
  EXPECT_EQ(record_->created, 4);
  EXPECT_EQ(record_->destroyed, 4);
  EXPECT_EQ(record_->foreign, 0);
  // Each icon handed out with a page has to come back, or it would leak.
  EXPECT_EQ(record_->iconsBack, record_->iconsOut);
  EXPECT_EQ(record_->iconsOut, 4);
}

// Without feature 41 the "General settings" page is gone and "Multiple launch" leads; without 5 as
// well, the lead passes to "Timeline", which needs no feature.
TEST_F(PlayerOptionsSheetTest, TheFirstPresentRowIsActive) {
  const struct {
    std::set<INT> off;
    QString first;
  } cases[] = {{{}, QStringLiteral("General settings")},
               {{41}, QStringLiteral("General settings::Multiple launch")},
               {{41, 5}, QStringLiteral("General settings::Timeline")}};
  for (const auto& c : cases) {
    // Starts again from the complete set, as the pass before erased some features.
    product_->playerFeatures = kEveryFeature;
    for (INT feature : c.off) product_->playerFeatures.erase(feature);
    Run([&](CTreeOptionsSheet& sheet) {
      auto* page = dynamic_cast<CPropPage*>(sheet.ActivePage());
      // If there is no active page, or it is of another type, the empty title makes the comparison
      // fail without a crash.
      EXPECT_EQ(page ? page->Title() : QString(), c.first);
      return false;
    });
  }
}

TEST_F(PlayerOptionsSheetTest, MovieExportersAddPagesOnlyWithMovieExport) {
  ASSERT_NE(record_, nullptr);
  // Feature 27 controls the pages of movie exporters. The still exporter keeps its three, so
  // created drops from four to three: the movie page is not built at all, not merely hidden.
  product_->playerFeatures.erase(27);
  std::vector<std::string> rows;
  Run([&](CTreeOptionsSheet& sheet) {
    rows = TreeRows(*sheet.Tree());
    return false;
  });
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "Exporter/MoviePages 1"), 0);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "Exporter/Pages 1"), 1);
  EXPECT_EQ(record_->created, 3);
  EXPECT_EQ(record_->destroyed, 3);
}

// The order matters: a sheet that saved first and applied afterwards would leave the old proxy
// value in the file.
TEST_F(PlayerOptionsSheetTest, OkAppliesTheShownPagesBeforeItSavesTheSettings) {
  ASSERT_NE(record_, nullptr);
  // Starts at 1, so that the single click on the box below must bring a 0 into the file.
  ASSERT_EQ(settings_->SetUseProxyMode(1), S_OK);
  Reload();
  // With the file gone, the value read at the end can only come from a save by the sheet.
  std::filesystem::remove(SettingsFile());
  // Created after the setup, so saves made before this line are not counted.
  const RenameWatch saves(folder_.Path());
  const int result = Run([&](CTreeOptionsSheet& sheet) {
    QTreeWidget& tree = *sheet.Tree();
    tree.setCurrentItem(tree.findItems(QStringLiteral("Proxy mode"), Qt::MatchExactly | Qt::MatchRecursive)[0]);
    ControlOf<QCheckBox>(*sheet.ActivePage(), 1062).click();
    // Shows one exporter page out of four; the applied count of 1 below proves that the pages not
    // shown are left out on OK.
    tree.setCurrentItem(tree.findItems(QStringLiteral("Pages 1"), Qt::MatchExactly | Qt::MatchRecursive)[0]);
    return true;
  });
  EXPECT_EQ(result, IDOK);
  // The sheet saved once, after the proxy page wrote its value.
  EXPECT_EQ(saves.Count(SettingsFile().filename().string()), 1);
  // Lets go of the object in memory, so that the 0 checked next is read from the file.
  settings_.Reset();
  Reload();
  EXPECT_EQ(settings_->GetUseProxyMode(), 0);
  EXPECT_EQ(record_->applied, 1);
  EXPECT_EQ(record_->destroyed, record_->created);
}

TEST_F(PlayerOptionsSheetTest, CancelLeavesTheSettingsAndShortcutFilesByteIdentical) {
  ASSERT_NE(record_, nullptr);
  ASSERT_EQ(settings_->Save(), S_OK);
  const std::string settingsBefore = SettingsBytes();
  // Held but not saved: a save on Cancel would put it into the file.
  ASSERT_EQ(settings_->SetUseProxyFile(settings_->GetUseProxyFile() ? 0 : 1), S_OK);
  const std::string playerKeys = ReadWholeFile(AcceleratorFile(L"PlayerKBAccelerator.xml"));
  const std::string stillKeys = ReadWholeFile(AcceleratorFile(L"StillKBAccelerator.xml"));
  // Two empty strings would compare equal and prove nothing, so the file must have content.
  ASSERT_FALSE(playerKeys.empty());
  const int result = Run([&](CTreeOptionsSheet& sheet) {
    // Loads each page first, so that a page which writes while loading would be noticed too.
    ShowEveryPage(sheet);
    QTreeWidget& tree = *sheet.Tree();
    tree.setCurrentItem(tree.findItems(QStringLiteral("Proxy mode"), Qt::MatchExactly | Qt::MatchRecursive)[0]);
    ControlOf<QCheckBox>(*sheet.ActivePage(), 1062).click();
    return false;
  });
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_EQ(SettingsBytes(), settingsBefore);
  EXPECT_EQ(ReadWholeFile(AcceleratorFile(L"PlayerKBAccelerator.xml")), playerKeys);
  EXPECT_EQ(ReadWholeFile(AcceleratorFile(L"StillKBAccelerator.xml")), stillKeys);
  // The exporter pages were all shown, so a zero here means that Cancel did not apply them.
  EXPECT_EQ(record_->applied, 0);
  EXPECT_EQ(record_->destroyed, record_->created);
}

TEST_F(PlayerOptionsSheetTest, ScreenshotsAtTwoScales) {
  for (const float scale : {1.0f, 1.5f}) {
    services_->dpiOverride = platform::ui::DpiScale{scale, scale};
    Run([&](CTreeOptionsSheet& sheet) {
      // The tree is 220 wide at 1.0 and 330 at 1.5.
      EXPECT_EQ(sheet.Tree()->width(), static_cast<int>(220 * scale));
      // The window grows by the same factor, to 1140 by 780 at 1.5, so text and controls have the
      // same room in proportion.
      sheet.resize(static_cast<int>(760 * scale), static_cast<int>(520 * scale));
      // The list names controls whose content does not fit, and it has to be empty at both scales.
      EXPECT_EQ(CutControls(sheet), std::vector<std::string>{});
      SaveScreenshot(sheet, scale == 1.0f ? "scale100" : "scale150");
      return false;
    });
  }
}

}  // namespace
