/*
 * Opens the real options dialog through ShowBrowserOptionsDialog and checks, while it is up, which
 * pages its tree lists and in what order, and after it closes, what was saved and what was handed
 * back. A test fills the fixture's features, stores, importers, exporters and plug-in first,
 * because the sheet is built from them when Run starts the dialog. Run then passes the shown sheet
 * to the test's lambda, whose result chooses OK or Cancel. The fake importers, exporters and
 * plug-in record the calls they get in plain members. Checks on live widgets therefore belong
 * inside the lambda, and checks on pages and icons going back belong after Run returns.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "IdleImporter.h"
#include "OptionPageControls.h"
#include "SettingsFixture.h"
#include "YolExporterManager.h"
#include "YolExporterPropPage.h"
#include "YolFileBrowser/catalog/CCatalogInfoManager.h"
#include "YolFileBrowser/optionpages/ShowBrowserOptionsDialog.h"
#include "YolFileBrowser/presetpanel/CExporterUtil.h"
#include "YolFileBrowser/settings/CBrowserSetting.h"
#include "YolFileBrowser/store/CCatalogInfo.h"
#include "YolImporterPropPage.h"
#include "YolPluginPropPage.h"
#include "common/ui/TreeOptionsSheet.h"
#include "platform/com/ComObject.h"
#include "support/ScopedServices.h"
#include "support/Screenshot.h"
#include "support/ScriptedModalRunner.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// A plug-in page that counts the sheet's OK.
class PluginPageWidget final : public QWidget {
 public:
  // The window title places the page in the tree: "Importer::Page 0" becomes the row "Page 0"
  // under the branch "Importer".
  explicit PluginPageWidget(const QString& title) { setWindowTitle(title); }
  int applied = 0;

 protected:
  // The event is counted and then still passed to QWidget, so the page goes on showing and
  // painting as usual.
  bool event(QEvent* event) override {
    if (event->type() == static_cast<QEvent::Type>(YOL_PROP_PAGE_APPLY_EVENT)) ++applied;
    return QWidget::event(event);
  }
};

// One solid colour lets IconColour recognise a plug-in's own icon from a single pixel. The fill is
// needed because a new QPixmap starts with undefined content.
QIcon SomeIcon() {
  QPixmap picture(16, 16);
  picture.fill(Qt::red);
  return QIcon(picture);
}

// What an importer or the browser plug-in does with its pages: makes them
// by index (failing the indices it is told to), gives icons for some, and
// records what it got back.
struct PageBook {
  static PageBook Of(QString branch, INT count, std::set<INT> failing = {}, std::set<INT> withIcon = {}) {
    PageBook book;
    book.branch = std::move(branch);
    book.count = count;
    book.failing = std::move(failing);
    book.withIcon = std::move(withIcon);
    return book;
  }

  QString branch;
  INT count = 0;
  std::set<INT> failing;
  std::set<INT> withIcon;
  // Holds the pages in the order they were made, so a failing index leaves no gap: with count 3
  // and index 1 failing, made[1] is page 2. QPointer turns null when its page is deleted, which
  // lets a test see after the sheet that the pages are gone.
  std::vector<QPointer<PluginPageWidget>> made;
  // These pointers are stale as soon as Destroy returns, so use them for counting and never
  // dereference them.
  std::vector<QWidget*> destroyed;
  int iconsReleased = 0;

  // The range check comes first, so an index outside 0 to count - 1 gives E_INVALIDARG even if it
  // is listed as failing. On both failures *page is left untouched and nothing is added to made. A
  // page that is made has no parent yet and is meant to come back through Destroy.
  HRESULT Create(INT index, QWidget** page) {
    if (index < 0 || index >= count) return E_INVALIDARG;
    if (failing.contains(index)) return E_FAIL;
    auto* widget = new PluginPageWidget(branch + "::Page " + QString::number(index));
    made.emplace_back(widget);
    *page = widget;
    return S_OK;
  }
  // The side that made the page deletes it. Deleting a QWidget also takes it out of its parent, so
  // this works whether or not the page still sits in the sheet.
  INT Destroy(QWidget* page) {
    destroyed.push_back(page);
    delete page;
    return 0;
  }
  // E_NOTIMPL stands for a page without an icon; the sheet is expected to list such a page all the
  // same.
  HRESULT Icon(INT index, QIcon* icon) {
    if (!withIcon.contains(index)) return E_NOTIMPL;
    *icon = SomeIcon();
    return S_OK;
  }
};

// Importer and plug-in offer the same page calls through different interfaces, so both fakes
// forward to a PageBook and a test sets up either one in the same way.
class PagedImporter final : public IdleImporter<IYolImporterPropPage> {
 public:
  PageBook book;

  HRESULT GetImporterDesc(IMPORTER_DESC* desc) noexcept override {
    *desc = IMPORTER_DESC{L"paged", GUID_NULL, 0, 0, L"Paged", L""};
    return S_OK;
  }

  INT GetPageCount() noexcept override { return book.count; }
  HRESULT CreatePage(INT index, QWidget** page) noexcept override { return book.Create(index, page); }
  INT DestroyPage(QWidget* page) noexcept override { return book.Destroy(page); }
  HRESULT GetIcon(INT index, INT, QIcon* icon) noexcept override { return book.Icon(index, icon); }
  // There is nothing to free, as Icon assigned the picture to the caller's own QIcon; the count
  // shows that each icon given out is reported back.
  INT ReleaseIcon(QIcon*) noexcept override {
    ++book.iconsReleased;
    return 0;
  }
};

class PagedPlugin final : public platform::ComObject<IYolPluginPropPage> {
 public:
  PageBook book;

  INT GetPageCount() noexcept override { return book.count; }
  HRESULT CreatePage(INT index, QWidget** page) noexcept override { return book.Create(index, page); }
  INT DestroyPage(QWidget* page) noexcept override { return book.Destroy(page); }
  HRESULT GetIcon(INT index, INT, QIcon* icon) noexcept override { return book.Icon(index, icon); }
  INT ReleaseIcon(QIcon*) noexcept override {
    ++book.iconsReleased;
    return 0;
  }
};

// An exporter whose page the sheet hands back; the context must come back as given.
class ReturningExporter final
    : public platform::ComObject<IYolExporterPropPage, IYolExporterPropPageIcon, IYolExporterPropPageRelease> {
 public:
  explicit ReturningExporter(QString title) : title_(std::move(title)) {}
  // Null until CreatePropPage runs and null again once the page is deleted, so a null after the
  // sheet means either never asked for or properly gone.
  QPointer<QWidget> page;
  int kind = 0;
  bool returnedIntact = false;
  int released = 0;

  // The address of a member serves as context because no other object can have it, so a match in
  // ReleasePropPage proves that the record came back to the right exporter unchanged.
  HRESULT CreatePropPage(YOL_EXPORTER_PROP_PAGE* record, INT pageKind) noexcept override {
    kind = pageKind;
    page = new PluginPageWidget(title_);
    *record = {page.data(), &context_};
    return S_OK;
  }
  HRESULT GetPropPageIcon(INT, QIcon* icon) noexcept override {
    *icon = SomeIcon();
    return S_OK;
  }
  // The comparison has to come before the delete: deleting the page clears the QPointer, and the
  // two pointers would no longer match.
  HRESULT ReleasePropPage(YOL_EXPORTER_PROP_PAGE* record) noexcept override {
    ++released;
    returnedIntact = record->page == page.data() && record->context == &context_;
    delete record->page;
    return S_OK;
  }

 private:
  QString title_;
  // Only the address matters; the value is never read.
  int context_ = 0;
};

// An exporter that leaves its page to the sheet.
class LeavingExporter final : public platform::ComObject<IYolExporterPropPage> {
 public:
  QPointer<QWidget> page;
  // With a null context and no release interface among the bases, this exporter has no way to take
  // the page back, so the page must be deleted on the sheet's side.
  HRESULT CreatePropPage(YOL_EXPORTER_PROP_PAGE* record, INT) noexcept override {
    page = new PluginPageWidget("Leaving::Page");
    *record = {page.data(), nullptr};
    return S_OK;
  }
};

class FakeExporterManager final : public platform::ComObject<IYolExporterManager> {
 public:
  struct Entry {
    std::wstring name;
    UINT flags;
    // A null exporter makes CreateExporter fail for this name, although GetInfo still lists it.
    platform::ComPtr<IUnknown> exporter;
  };
  std::vector<Entry> entries;
  // The size that the caller filled in before each GetInfo call, one element per successful call.
  std::vector<UINT> sizesSeen;
  std::vector<std::wstring> created;

  INT GetCount() noexcept override { return static_cast<INT>(entries.size()); }
  HRESULT GetInfo(UINT index, _YOL_EXPORTER_INFO* info) noexcept override {
    if (!info || index >= entries.size()) return E_FAIL;
    sizesSeen.push_back(info->size);
    // The name points into entries, so entries must not change while a caller may still read it.
    info->name = entries[index].name.c_str();
    info->flags = entries[index].flags;
    return S_OK;
  }
  HRESULT CreateExporter(const wchar_t* name, IUnknown** exporter) noexcept override {
    // Recorded before the lookup, so attempts that fail show up in created as well.
    created.emplace_back(name);
    for (Entry& entry : entries) {
      if (entry.name == name && entry.exporter) {
        entry.exporter.CopyTo(exporter);
        return S_OK;
      }
    }
    return E_FAIL;
  }
};

// Everything the sheet shows: the tree's rows as "Branch/Page" or "Page".
std::vector<std::string> TreeRows(QTreeWidget& tree) {
  std::vector<std::string> rows;
  // The iterator walks the tree in display order, each branch before its children, so comparing
  // the vectors also checks the order of the rows.
  for (QTreeWidgetItemIterator it(&tree); *it; ++it) {
    // Only the direct parent is named, which is enough for a tree of branches and pages; a third
    // level would lose its top name.
    const QString text = (*it)->parent() ? (*it)->parent()->text(0) + "/" + (*it)->text(0) : (*it)->text(0);
    rows.push_back(text.toStdString());
  }
  return rows;
}

// The colour in the middle of the tree image of the page named so.
QColor IconColour(CTreeOptionsSheet& sheet, const QString& page) {
  // The search is recursive because pages sit below branches, and it matches the row text, so pass
  // "Page 2" and not the full title.
  const QList<QTreeWidgetItem*> items = sheet.Tree()->findItems(page, Qt::MatchExactly | Qt::MatchRecursive);
  // No match or several give an invalid colour, so a comparison with red fails instead of judging
  // some other row.
  if (items.size() != 1) return {};
  const QImage image = items[0]->icon(0).pixmap(16, 16).toImage();
  return image.pixelColor(8, 8);
}

class OptionsSheetTest : public SettingsFixture {
 protected:
  void SetUp() override {
    // The services keep the address of runner_. Run therefore assigns each new runner to this same
    // member rather than creating another object.
    services_->modal = &runner_;
    // With these three features present no built-in row is missing for want of a feature; the
    // table in ThePagesFollowTheFeaturesAndTheNetworkStore shows which row goes with which number.
    product_->browserFeatures = {2, 4, 5};
    setting_ = std::make_shared<CBrowserSetting>(log_.Get(), product_.Get(), nullptr, SourceOf(OneMonitor()));
    setting_->Load();
    localStore_ = MakeStore(CLSID_YolLocalCatalogInfoManager, data_.Path() / "local");
  }

  // With open false the result is a dummy store: a valid pointer, yet one that the sheet must
  // treat like having no store at all.
  platform::ComPtr<IYolCatalogInfoManager> MakeStore(const GUID& clsid, const fs::path& folder, bool open = true) {
    const CatalogInfoManagerArguments arguments{clsid, platform::Utf8ToWide(folder.string()), L"Library", L"Favorites",
                                                platform::Utf8ToWide((folder / "thumbs").string())};
    platform::ComPtr<IYolCatalogInfoManager> store;
    const HRESULT created = open ? CreateCatalogInfoManager(store.ReleaseAndGetAddressOf(), arguments, log_.Get())
                                 : CreateDummyCatalogInfoManager(store.ReleaseAndGetAddressOf(), arguments, log_.Get());
    EXPECT_EQ(created, S_OK);
    return store;
  }

  // Runs the dialog; inspect sees the sheet once it shows and decides OK
  // (true) or Cancel, unless it closed the sheet itself.
  int Run(const std::function<bool(CTreeOptionsSheet&)>& inspect) {
    // Reset on each call because many tests run the dialog several times; a true left from an
    // earlier run would hide a dialog that never appeared.
    sheetSeen_ = false;
    runner_ = ScriptedModalRunner(30s, [&](QDialog& dialog) {
      auto* sheet = dynamic_cast<CTreeOptionsSheet*>(&dialog);
      ASSERT_NE(sheet, nullptr);
      // Set only after the type check, since ASSERT_NE leaves just this lambda. A dialog of
      // another type thus also fails the check at the end of Run.
      sheetSeen_ = true;
      const bool ok = inspect(*sheet);
      // A lambda may have closed the sheet itself, and a second accept or reject must not follow
      // and replace that result.
      if (!sheet->isVisible()) return;
      if (ok)
        sheet->accept();
      else
        sheet->reject();
    });
    std::vector<platform::ComPtr<IYolImporter>> importers;
    // A vector of PagedImporter pointers does not convert to one of interface pointers, so the
    // elements are converted one by one.
    for (const auto& importer : importers_) importers.emplace_back(importer.Get());
    const int result =
        ShowBrowserOptionsDialog(&content_, log_.Get(), product_.Get(), setting_, nullptr, exporters_, plugin_.Get(),
                                 importers, localStore_.Get(), nullptr, networkStore_.Get());
    EXPECT_TRUE(sheetSeen_);
    return result;
  }

  std::vector<std::string> RowsShown() {
    std::vector<std::string> rows;
    Run([&](CTreeOptionsSheet& sheet) {
      rows = TreeRows(*sheet.Tree());
      // Cancel keeps the run from writing settings, so a test can list the rows repeatedly from
      // the same starting state.
      return false;
    });
    return rows;
  }

  ScopedServices services_;
  ScriptedModalRunner runner_{30s};
  bool sheetSeen_ = false;
  QWidget content_;
  std::shared_ptr<CBrowserSetting> setting_;
  platform::ComPtr<IYolCatalogInfoManager> localStore_;
  platform::ComPtr<IYolCatalogInfoManager> networkStore_;
  std::vector<platform::ComPtr<PagedImporter>> importers_;
  // Has no manager until a test sets one, so by default no exporter rows appear and the tree ends
  // as in kAllBuiltInRows.
  std::shared_ptr<CExporterUtil> exporters_ = std::make_shared<CExporterUtil>();
  platform::ComPtr<IUnknown> plugin_;
};

// The order counts, because the rows are compared as whole vectors. Pages from importers,
// exporters and the plug-in are expected just before the last row.
const std::vector<std::string> kAllBuiltInRows{"Preset settings",
                                               "Preset settings/Preset",
                                               "Preset settings/Preset (network)",
                                               "Preset settings/Network",
                                               "Browser window",
                                               "Browser window/Startup",
                                               "Browser window/Thumbnails view mode",
                                               "Browser window/Calendar view mode",
                                               "Browser window/Thumbnail",
                                               "Browser window/File copy",
                                               "Browser window/Label",
                                               "Browser window/Clip operation buttons",
                                               "Display informations",
                                               "Display informations/Clip properties",
                                               "Display informations/Tooltip",
                                               "Display informations/Masking patient information",
                                               "Open source license"};

TEST_F(OptionsSheetTest, ThePagesFollowTheFeaturesAndTheNetworkStore) {
  const struct {
    std::set<INT> features;
    int network;  // 0 none, 1 closed, 2 open
    std::vector<std::string> missing;
  } cases[] = {
      {{2, 4, 5}, 2, {}},
      {{2, 4, 5}, 0, {"Preset settings/Preset (network)"}},
      {{2, 4, 5}, 1, {"Preset settings/Preset (network)"}},
      {{4, 5}, 2, {"Preset settings/Network"}},
      {{2, 5}, 2, {"Display informations/Masking patient information"}},
      {{2, 4}, 2, {"Display informations/Clip properties"}},
      {{},
       0,
       {"Preset settings/Preset (network)", "Preset settings/Network", "Display informations/Clip properties",
        "Display informations/Masking patient information"}},
  };
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(run);
    product_->browserFeatures = c.features;
    // Each run gets a folder of its own, so no store finds files left by the one before.
    networkStore_ = c.network == 0 ? nullptr
                                   : MakeStore(CLSID_YolNetworkCatalogInfoManager,
                                               data_.Path() / ("network" + std::to_string(run)), c.network == 2);
    std::vector<std::string> expected;
    // Removing the missing rows keeps the order of the rest: the full list has 17 rows, so the
    // last case, with four missing, expects 13.
    for (const std::string& row : kAllBuiltInRows)
      if (std::ranges::find(c.missing, row) == c.missing.end()) expected.push_back(row);
    EXPECT_EQ(RowsShown(), expected);
    ++run;
  }
}

TEST_F(OptionsSheetTest, TheLabelPageShowsTheNetworkNoteOnlyWithAnOpenNetworkStore) {
  for (const int network : {0, 1, 2}) {
    SCOPED_TRACE(network);
    networkStore_ = network == 0 ? nullptr
                                 : MakeStore(CLSID_YolNetworkCatalogInfoManager,
                                             data_.Path() / ("network" + std::to_string(network)), network == 2);
    Run([&](CTreeOptionsSheet& sheet) {
      QWidget* label = nullptr;
      for (const auto& page : sheet.Pages())
        if (page->objectName() == "323") label = page;
      // The page must be the active one before the check. QWidget::isVisible is false for anything
      // on a hidden page of a stack, so the note would seem absent even with an open store.
      sheet.SetActivePage(label);
      EXPECT_EQ(ControlById<QLabel>(*label, 1167).isVisible(), network == 2);
      return false;
    });
  }
}

TEST_F(OptionsSheetTest, TheSheetOpensOnTheLocalPresetPageWithBranchesExpanded) {
  Run([&](CTreeOptionsSheet& sheet) {
    EXPECT_EQ(sheet.windowTitle(), "Option");
    EXPECT_EQ(sheet.ActivePage(), sheet.Pages().front().data());
    EXPECT_EQ(sheet.ActivePage()->objectName(), "479");
    for (QTreeWidgetItemIterator it(sheet.Tree()); *it; ++it)
      if ((*it)->childCount() > 0) {
        EXPECT_TRUE((*it)->isExpanded()) << (*it)->text(0).toStdString();
      }
    sheet.resize(900, 600);
    SaveScreenshot(sheet);
    return false;
  });
}

TEST_F(OptionsSheetTest, ABranchItemShowsItsTextInPlaceOfAPage) {
  Run([&](CTreeOptionsSheet& sheet) {
    // Top-level item 1 is "Browser window", the second branch, which has no page of its own; hence
    // the null ActivePage.
    sheet.Tree()->setCurrentItem(sheet.Tree()->topLevelItem(1));
    EXPECT_EQ(sheet.ActivePage(), nullptr);
    auto* stack = sheet.findChild<QStackedWidget*>();
    // The cast gives null for a widget that is not a label, and the next check then fails instead
    // of crashing.
    auto* text = dynamic_cast<QLabel*>(stack->currentWidget());
    EXPECT_EQ(text ? text->text() : QString(), "Please select a sub-item");
    return false;
  });
}

TEST_F(OptionsSheetTest, TheTreeAndItsImagesGrowWithTheScreensDpi) {
  // The expected sizes are the base values 220 and 16 times the scale: at 1.25 that is 275 and 20.
  const struct {
    float scale;
    int width;
    int image;
  } cases[] = {{1.0f, 220, 16}, {1.5f, 330, 24}, {1.25f, 275, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    // Set before Run because the sheet reads the scale while it is being built.
    services_->dpiOverride = platform::ui::DpiScale{c.scale, c.scale};
    Run([&](CTreeOptionsSheet& sheet) {
      EXPECT_EQ(sheet.Tree()->width(), c.width);
      EXPECT_EQ(sheet.Tree()->iconSize(), QSize(c.image, c.image));
      sheet.resize(c.width * 4, 600);
      if (c.scale == 1.5f) SaveScreenshot(sheet);
      return false;
    });
  }
}

TEST_F(OptionsSheetTest, OkWritesThePagesThatWereShownAndCancelWritesNone) {
  // Cancel has to run first. Both runs share setting_, and the OK run leaves the tooltip value at
  // 0, so a Cancel run after it could no longer find the 1 it expects.
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    const int result = Run([&](CTreeOptionsSheet& sheet) {
      for (const auto& page : sheet.Pages()) {
        if (page->objectName() == "659") {
          sheet.SetActivePage(page);
          ControlById<QCheckBox>(*page, 1247).setChecked(false);
        }
        // The copy page is never shown: its values must stay.
        if (page->objectName() == "734") ControlById<QCheckBox>(*page, 1286).setChecked(false);
      }
      return ok;
    });
    EXPECT_EQ(result, ok ? IDOK : IDCANCEL);
    EXPECT_EQ(setting_->GetDisplayClipInfoTooltip(), ok ? 0 : 1);
    // Expected to be 1 after OK too: the box was cleared on a page that was never activated, and
    // such a page writes nothing.
    EXPECT_EQ(setting_->GetCopyCreateDateRootFolder(), 1);
  }
}

TEST_F(OptionsSheetTest, CancelRightAfterAddingAPresetKeepsThePreset) {
  Run([&](CTreeOptionsSheet&) {
    platform::ComPtr<IYolCatalogInfo> preset;
    // The third field of SYSTEMTIME is the weekday, so the 1 after it is the day of the month and
    // the 10 is the hour.
    const SYSTEMTIME created{2024, 5, 0, 1, 10, 0, 0, 0};
    EXPECT_EQ(
        CreateCatalogInfo(preset.ReleaseAndGetAddressOf(), L"Added", kCatalogTypeUser, &created, localStore_.Get()),
        S_OK);
    // The preset goes straight into the store while the sheet is open, not through a page, so
    // Cancel has nothing to undo.
    EXPECT_EQ(localStore_->AddCatalogInfo(preset.Get()), S_OK);
    return false;
  });
  BOOL exists = FALSE;
  EXPECT_EQ(localStore_->IsCatalogNameExistsIgnoreCase(L"Added", &exists), S_OK);
  EXPECT_TRUE(exists);
}

TEST_F(OptionsSheetTest, AnImportersPagesComeBeforeTheLicenceAndAllGoBackAfterTheSheet) {
  auto importer = platform::ComPtr<PagedImporter>(new PagedImporter);
  // Three pages are announced, index 1 fails and only index 2 has an icon. The sheet must skip the
  // failure and go on, which leaves pages 0 and 2.
  importer->book = PageBook::Of("Importer", 3, {1}, {2});
  importers_.push_back(importer);
  std::vector<QWidget*> shown;
  Run([&](CTreeOptionsSheet& sheet) {
    const std::vector<std::string> rows = TreeRows(*sheet.Tree());
    const std::vector<std::string> tail(rows.end() - 4, rows.end());
    EXPECT_EQ(tail,
              (std::vector<std::string>{"Importer", "Importer/Page 0", "Importer/Page 2", "Open source license"}));
    for (const auto& page : sheet.Pages()) shown.push_back(page);
    EXPECT_EQ(IconColour(sheet, "Page 2"), QColor(Qt::red));
    EXPECT_NE(IconColour(sheet, "Page 0"), QColor(Qt::red));
    sheet.SetActivePage(importer->book.made[0]);
    return true;
  });
  // ASSERT rather than EXPECT, because made[1] is read below.
  ASSERT_EQ(importer->book.made.size(), 2u);
  EXPECT_EQ(importer->book.destroyed.size(), 2u);
  // Only page 2 got an icon, so exactly one is released; the failed page 1 must not count.
  EXPECT_EQ(importer->book.iconsReleased, 1);
  EXPECT_EQ(importer->book.made[0], nullptr);
  EXPECT_EQ(importer->book.made[1], nullptr);
  EXPECT_EQ(shown.back()->objectName(), "511");
}

TEST_F(OptionsSheetTest, OnlyShownPluginPagesHearOfOk) {
  auto importer = platform::ComPtr<PagedImporter>(new PagedImporter);
  importer->book = PageBook::Of("Importer", 2);
  importers_.push_back(importer);
  std::vector<int> applied;
  // The importer takes its pages back after the sheet, so count before that.
  Run([&](CTreeOptionsSheet& sheet) {
    // Only page 1 is ever activated. The sheet opens on a built-in page, so page 0 stays unseen
    // and must hear nothing of OK.
    sheet.SetActivePage(importer->book.made[1]);
    QPointer<PluginPageWidget> first = importer->book.made[0];
    QPointer<PluginPageWidget> second = importer->book.made[1];
    // The counts are read right after accept returns, so the apply event has to be delivered
    // within that call and not queued for later.
    sheet.accept();
    applied = {first->applied, second->applied};
    // Has no effect here: the sheet is already closed, so Run does not call reject.
    return false;
  });
  EXPECT_EQ(applied, (std::vector<int>{0, 1}));
}

TEST_F(OptionsSheetTest, ExporterPagesComeFromExportersWithThePageFlagAndGoBack) {
  auto manager = platform::ComPtr<FakeExporterManager>(new FakeExporterManager);
  auto returning = platform::ComPtr<ReturningExporter>(new ReturningExporter("Export::Returning"));
  auto leaving = platform::ComPtr<LeavingExporter>(new LeavingExporter);
  auto unflagged = platform::ComPtr<ReturningExporter>(new ReturningExporter("Export::Unflagged"));
  // The page flag is one bit among others, so it has to be masked, not compared as a whole: 0x21
  // contains it and 0x1F does not. The casts name one interface because ReturningExporter inherits
  // IUnknown through three of them, and a direct conversion would be ambiguous.
  manager->entries = {
      {L"unflagged", 0x1F, platform::ComPtr<IUnknown>(static_cast<IYolExporterPropPage*>(unflagged.Get()))},
      {L"missing", YOL_EXPORTER_FLAG_PROP_PAGE, nullptr},
      {L"returning", 0x21, platform::ComPtr<IUnknown>(static_cast<IYolExporterPropPage*>(returning.Get()))},
      {L"leaving", YOL_EXPORTER_FLAG_PROP_PAGE,
       platform::ComPtr<IUnknown>(static_cast<IYolExporterPropPage*>(leaving.Get()))}};
  exporters_->SetManager(manager.Get());
  QPointer<QWidget> leftPage;
  Run([&](CTreeOptionsSheet& sheet) {
    const std::vector<std::string> rows = TreeRows(*sheet.Tree());
    const std::vector<std::string> tail(rows.end() - 5, rows.end());
    // "missing" carries the flag but cannot be created, so it adds no row and does not stop the
    // exporters after it.
    EXPECT_EQ(tail, (std::vector<std::string>{"Export", "Export/Returning", "Leaving", "Leaving/Page",
                                              "Open source license"}));
    leftPage = leaving->page;
    return false;
  });
  EXPECT_EQ(manager->sizesSeen, (std::vector<UINT>{64, 64, 64, 64}));
  // All four entries are queried, but "unflagged" is never created, so an exporter without the
  // flag is not even loaded to look for a page.
  EXPECT_EQ(manager->created, (std::vector<std::wstring>{L"missing", L"returning", L"leaving"}));
  EXPECT_EQ(unflagged->page, nullptr);
  EXPECT_EQ(returning->kind, 1);
  EXPECT_EQ(returning->released, 1);
  // Checked through the stored result, since the page itself is gone by now.
  EXPECT_TRUE(returning->returnedIntact);
  EXPECT_EQ(returning->page, nullptr);
  EXPECT_EQ(leftPage, nullptr);
}

TEST_F(OptionsSheetTest, ThePluginsPagesComeLastBeforeTheLicenceAndGoBack) {
  auto plugin = platform::ComPtr<PagedPlugin>(new PagedPlugin);
  // No index fails and both pages have icons, so two pages and two icons must come back.
  plugin->book = PageBook::Of("Plug-in", 2, {}, {0, 1});
  plugin_ = platform::ComPtr<IUnknown>(static_cast<IYolPluginPropPage*>(plugin.Get()));
  auto importer = platform::ComPtr<PagedImporter>(new PagedImporter);
  importer->book = PageBook::Of("Importer", 1);
  importers_.push_back(importer);
  Run([&](CTreeOptionsSheet& sheet) {
    const std::vector<std::string> rows = TreeRows(*sheet.Tree());
    const std::vector<std::string> tail(rows.end() - 6, rows.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"Importer", "Importer/Page 0", "Plug-in", "Plug-in/Page 0",
                                              "Plug-in/Page 1", "Open source license"}));
    // This run ends with Cancel while the importer test ends with OK; pages and icons have to go
    // back either way.
    return false;
  });
  EXPECT_EQ(plugin->book.destroyed.size(), 2u);
  EXPECT_EQ(plugin->book.iconsReleased, 2);
}

}  // namespace
