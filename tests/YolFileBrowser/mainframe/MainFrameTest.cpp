/*
 * Starts the main frame with varied command lines, settings, plug-ins and damaged data, and checks
 * what the user would meet. Most tests go through the fixture's Start, while two create the
 * browser object themselves to see the result code and window handle of CreateMainWindow. Answers
 * to message boxes are queued before the start that opens them, and settings are written before it
 * too. Boxes, log lines and the quit count add up over all starts within one test, so later checks
 * allow for earlier ones.
 */
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <fstream>

#include "BrowserPlugins/TestPluginProbe.h"
#include "MainFrameFixture.h"
#include "YolCatalogInfoManager.h"
#include "YolFileBrowser/dialogs/CSplashScreen.h"
#include "YolFileBrowser/mainframe/CFileBrowserImpl.h"
#include "YolFileBrowser/mainframe/CYolFileBrowserApp.h"
#include "support/Screenshot.h"

namespace {

using MainFrame = MainFrameFixture;
using Level = RecordingLogWriter::Level;

// Compared whole with the box's text, so the space before the line break counts.
const wchar_t kNoPresetText[] = L"There are no presets registered in the library. \nPlease register a preset.";

TEST_F(MainFrame, SelectsThePresetOfTheCommandLineInTheSecondStage) {
  // Answers the prompt for the empty library, which this test leaves switched on.
  boxes_.Answer(IDOK);
  CMainFrame* frame = Start(L"VyraBrowser -preset Cardiology");
  ASSERT_NE(frame, nullptr);
  const auto& selection = frame->CatalogPanel()->Selection();
  ASSERT_TRUE(selection.has_value());
  EXPECT_EQ(selection->storeClassId, CLSID_YolLocalCatalogInfoManager);
  // No preset of this name is created here; the selection carries the name as the command line
  // gave it.
  EXPECT_EQ(selection->presetName, L"Cardiology");
  Close(frame);
  EXPECT_EQ(quits_, 1);
  EXPECT_TRUE(log_->Mentions(L"destroy session end"));
}

// The first start shows the prompt and sets CheckNoCatalog to 0; the second start reads that value
// and stays silent.
TEST_F(MainFrame, SecondStagePromptsOnceForAnEmptyLibraryAndStartsBothTimers) {
  boxes_.Answer(IDOK);
  CMainFrame* frame = Start(L"VyraBrowser");
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return log_->Mentions(L"no catalog found"); }, kWaitCapMs));
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text, kNoPresetText);
  EXPECT_EQ(boxes_.Requests()[0].caption, L"Confirm");
  EXPECT_EQ(frame->Settings()->GetCheckNoCatalog(), 0);
  // The vectors are compared element by element, so the order of the timers matters as well.
  EXPECT_EQ(frame->RunningTimers(), (std::vector<UINT_PTR>{kFrameTimerIdleCheck, kFrameTimerFreeSpace}));
  Close(frame);

  frame = Start(L"VyraBrowser");
  ASSERT_NE(frame, nullptr);
  // The absence of a prompt gives no event to wait for, so the event loop gets a fixed 50 ms in
  // which one could appear.
  QTest::qWait(50);
  EXPECT_EQ(boxes_.Requests().size(), 1u) << "the prompt comes once, on the first start only";
  EXPECT_EQ(log_->Count(Level::Info, L"no catalog found"), 1);
  Close(frame);
  EXPECT_EQ(quits_, 2);
}

TEST_F(MainFrame, ARectangleOffEveryMonitorGivesTheDefaultPlace) {
  {
    // The inner block ends the life of this settings object before the frame starts and loads its
    // own.
    CBrowserSetting settings(log_.Get(), product_.Get(), nullptr, Environment().monitors);
    settings.Load();
    settings.SetWindowRect("mainWindow", RECT{4000, 3000, 4800, 3600});
    settings.SetCheckNoCatalog(0);
  }
  CMainFrame* frame = Start(L"VyraBrowser");
  ASSERT_NE(frame, nullptr);
  // QRect takes width and height, unlike RECT: this place spans 10 to 1010 across and 10 to 710
  // down.
  EXPECT_EQ(frame->geometry(), QRect(10, 10, 1000, 700));
  SaveScreenshot(*frame);
  Close(frame);
}

TEST_F(MainFrame, PanelsSitAtTheirEdgesAroundTheSplitter) {
  boxes_.Answer(IDOK);
  CMainFrame* frame = Start(L"VyraBrowser");
  ASSERT_NE(frame, nullptr);
  // Maps each widget into the frame's coordinates, so widgets with different parents can be
  // compared. A missing or hidden one gives an empty rectangle.
  auto placeOf = [&](const char* id) {
    auto* widget = frame->findChild<QWidget*>(QString::fromLatin1(id));
    EXPECT_NE(widget, nullptr) << id;
    if (!widget || !widget->isVisible()) return QRect();
    return QRect(widget->mapTo(frame, QPoint(0, 0)), widget->size());
  };
  const QRect presets = placeOf("344"), listBar = placeOf("345"), operations = placeOf("333");
  const QRect splitter = placeOf("59648"), statusBar = placeOf("59393");
  // An empty QRect has its right and bottom at -1 and would pass many of the comparisons below, so
  // empty ones must stop the test here.
  ASSERT_FALSE(presets.isEmpty() || listBar.isEmpty() || operations.isEmpty() || splitter.isEmpty() ||
               statusBar.isEmpty());
  // QRect::right() is left + width - 1: a panel at 0 with width 200 ends at 199, and a neighbour
  // starting at 200 passes. The same holds for bottom().
  EXPECT_LE(presets.right(), listBar.left());
  EXPECT_LE(presets.right(), splitter.left());
  EXPECT_LE(listBar.bottom(), splitter.top());
  EXPECT_LE(splitter.right(), operations.left());
  EXPECT_LE(listBar.bottom(), operations.top());
  for (const QRect& pane : {presets, splitter, operations}) EXPECT_LE(pane.bottom(), statusBar.top());
  Close(frame);
}

// Both the command line and the plug-in name a preset, and the plug-in's must win. Its user and
// label also reach the right corner of the menu bar.
TEST_F(MainFrame, ALoginPluginsPresetOverridesTheCommandLine) {
  AddPlugin("TestCpiLoginPreset", "login.cpi");
  boxes_.Answer(IDOK);
  CMainFrame* frame = Start(L"VyraBrowser -preset Cardiology");
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->LoginUserName(), L"alice");
  EXPECT_EQ(frame->LoginLabel(), L"STAFF");
  ASSERT_TRUE(frame->CatalogPanel()->Selection().has_value());
  EXPECT_EQ(frame->CatalogPanel()->Selection()->presetName, L"Login preset");
  auto* loginItem = qobject_cast<QLabel*>(frame->menuBar()->cornerWidget(Qt::TopRightCorner));
  ASSERT_NE(loginItem, nullptr);
  EXPECT_EQ(loginItem->text(), QStringLiteral(" [ STAFF : alice ] "));
  Close(frame);
}

TEST_F(MainFrame, TheWindowTakesTheProgramFilesIconUnlessAPluginReplacesIt) {
  {
    CBrowserSetting settings(log_.Get(), product_.Get(), nullptr, Environment().monitors);
    settings.Load();
    settings.SetCheckNoCatalog(0);
  }
  product_->exeFileName = L"VyraBrowser";
  // The temporary stream closes at the end of this statement, so the file is complete before its
  // icon is asked for.
  std::ofstream(programFolder_.Path() / "VyraBrowser") << "program";
  // What icon the file gets depends on the desktop, so the expectation comes from Qt itself and
  // may be a null icon.
  const QIcon fileIcon =
      QFileIconProvider().icon(QFileInfo(QString::fromStdString((programFolder_.Path() / "VyraBrowser").string())));
  // The plain start has to come first, because nothing here takes a plug-in away once it is added.
  for (const bool plugin : {false, true}) {
    SCOPED_TRACE(plugin);
    if (plugin) AddPlugin("TestCpiAppIcon", "icon.cpi");
    CMainFrame* frame = Start(L"VyraBrowser");
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(log_->Mentions(L"IconFileName : VyraBrowser"));
    EXPECT_TRUE(log_->Mentions(L"app icon update"));
    const QImage shown = frame->windowIcon().pixmap(16, 16).toImage();
    if (plugin) {
      ASSERT_FALSE(shown.isNull());
      // Samples the middle of the 16 x 16 picture, away from its edges.
      EXPECT_EQ(shown.pixelColor(8, 8), QColor::fromRgb(kTestPluginIconColour));
    } else {
      EXPECT_EQ(frame->windowIcon().isNull(), fileIcon.isNull());
    }
    Close(frame);
  }
}

TEST_F(MainFrame, APluginsImportersAreSortedAndGetTheReaderSettingsAndItsStoresJoin) {
  {
    CBrowserSetting settings(log_.Get(), product_.Get(), nullptr, Environment().monitors);
    settings.Load();
    // The three reader values 2, 0 and 1 all differ, so a value handed to the wrong setter of an
    // importer would show.
    settings.SetParseFileReaderType(2);
    settings.SetParseFileReaderUseIndexMode(0);
    settings.SetParseFileReaderUseTimeBasedSeek(1);
    settings.SetCheckNoCatalog(0);
  }
  AddPlugin("TestCpiImporters", "importers.cpi");
  CMainFrame* frame = Start(L"VyraBrowser");
  ASSERT_NE(frame, nullptr);
  std::vector<std::wstring> names;
  for (const auto& importer : frame->Importers()) {
    IMPORTER_DESC desc{};
    ASSERT_EQ(importer->GetImporterDesc(&desc), S_OK);
    names.push_back(desc.name);
    // The probe interface lets the test read back what the frame passed to the plug-in's importer.
    auto probe = platform::QueryAs<ITestImporterProbe>(importer.Get());
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->ReaderType(), 2);
    EXPECT_EQ(probe->IndexMode(), 0);
    EXPECT_EQ(probe->TimeBasedSeek(), 1);
    EXPECT_TRUE(probe->HasLogWriter());
  }
  // By character code "Beta" would come first, since B is 66 and a is 97; ignoring case puts alpha
  // ahead.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"alpha", L"Beta"})) << "sorted by name without regard to case";
  ASSERT_EQ(frame->PluginStores().size(), 1u) << "the store the plug-in could not give is left out";
  GUID store{};
  ASSERT_EQ(frame->PluginStores()[0]->GetCatalogInfoManagerClsId(&store), S_OK);
  EXPECT_EQ(store, kTestPluginStore);
  Close(frame);
}

TEST_F(MainFrame, AFailingLoginKeepsTheFrameClosed) {
  AddPlugin("TestCpiLoginFails", "login.cpi");
  platform::ComPtr<IYolFileBrowser> browser;
  ASSERT_EQ((platform::CreateComObject<CFileBrowserImpl, IYolFileBrowser>(
                browser.ReleaseAndGetAddressOf(), platform::NoInit{}, product_.Get(), log_.Get(), Environment())),
            S_OK);
  // A marker that is only compared, never used as a window: it shows that a failed call does not
  // write to the handle, not even null.
  HWND handle = reinterpret_cast<HWND>(0x1);
  EXPECT_EQ(browser->CreateMainWindow(&CountQuit, &quits_, L"VyraBrowser", &handle), E_FAIL);
  EXPECT_EQ(handle, reinterpret_cast<HWND>(0x1)) << "the handle is left as it was";
  EXPECT_EQ(TheBrowserApp().MainWindow(), nullptr);
  EXPECT_EQ(quits_, 1) << "a frame that failed is destroyed as any frame is";
  EXPECT_TRUE(boxes_.Requests().empty()) << "the frame shows nothing for a refused log-in";
}

TEST_F(MainFrame, TheBrowserObjectShowsTheFrameAndReturnsItsHandle) {
  boxes_.Answer(IDOK);
  platform::ComPtr<IYolFileBrowser> browser;
  ASSERT_EQ((platform::CreateComObject<CFileBrowserImpl, IYolFileBrowser>(
                browser.ReleaseAndGetAddressOf(), platform::NoInit{}, product_.Get(), log_.Get(), Environment())),
            S_OK);
  HWND handle = nullptr;
  ASSERT_EQ(browser->CreateMainWindow(&CountQuit, &quits_, L"VyraBrowser", &handle), S_OK);
  // The frame must live on without the browser object; from here it is reached through the
  // application object.
  browser.Reset();
  CMainFrame* frame = TheBrowserApp().MainWindow();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(platform::ui::WidgetOf(handle), frame);
  EXPECT_TRUE(frame->isVisible());
  // Has to be checked before the waits below, which run the event loop and let the splash close.
  EXPECT_NE(CurrentSplashScreen(), nullptr) << "the splash stays its minimum time after a quick start";
  ASSERT_TRUE(QTest::qWaitFor([&] { return log_->Mentions(L"initialize 2nd session done"); }, kWaitCapMs));
  EXPECT_TRUE(QTest::qWaitFor([] { return CurrentSplashScreen() == nullptr; }, kWaitCapMs));
  Close(frame);
  EXPECT_EQ(TheBrowserApp().MainWindow(), nullptr);
  EXPECT_EQ(quits_, 1);
}

// "lonely" follows no option, so parsing fails at once and the finder option after it is not read.
// The start still goes on, and the second queued answer serves the empty-library prompt.
TEST_F(MainFrame, ACommandLineErrorIsShownOnceAndTheStartGoesOn) {
  boxes_.Answer(IDOK);
  boxes_.Answer(IDOK);
  CMainFrame* frame = Start(L"VyraBrowser lonely -finder age 40");
  ASSERT_NE(frame, nullptr);
  const std::wstring text = L"A command line option was specified that could not be parsed [lonely]";
  // Further boxes may follow, so only the first one is examined.
  ASSERT_GE(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text, text);
  EXPECT_EQ(boxes_.Requests()[0].caption, L"Error");
  EXPECT_EQ(boxes_.Requests()[0].style & MB_ICONMASK, MB_ICONINFORMATION);
  EXPECT_EQ(log_->Count(Level::Error, text), 1);
  EXPECT_FALSE(log_->Mentions(L"[age]")) << "parsing stops at the first error";
  Close(frame);
}

TEST_F(MainFrame, FinderOptionsReachTheContentWindow) {
  boxes_.Answer(IDOK);
  CMainFrame* frame = Start(L"VyraBrowser -finder title Knee -finder patientid 0042");
  ASSERT_NE(frame, nullptr);
  IYolCatalogInfoCondition* conditions = frame->ContentWnd()->FinderConditions();
  ASSERT_NE(conditions, nullptr);
  // Each -finder takes a field and a value, and the two on the command line make two conditions.
  EXPECT_EQ(conditions->GetConditionCount(), 2u);
  Close(frame);
}

TEST_F(MainFrame, AnUnusableLocalStoreIsReplacedByThePlaceholder) {
  // A file where the store's folder belongs keeps the store from opening.
  std::ofstream(data_.Path() / "Catalog") << "not a folder";
  boxes_.Answer(IDOK);
  CMainFrame* frame = Start(L"VyraBrowser");
  ASSERT_NE(frame, nullptr);
  // The placeholder is a real object, so the pointer is set and only IsOpen tells that there is no
  // usable store.
  ASSERT_NE(frame->LocalStore(), nullptr);
  EXPECT_FALSE(frame->LocalStore()->IsOpen());
  EXPECT_EQ(log_->Count(Level::Error, L"CreateCatalogInfoManager() failed"), 1);
  Close(frame);
}

// Both cases share one data folder. Each start must set the unreadable file aside, open a working
// local store and name the kept file in a warning.
TEST_F(MainFrame, ADamagedStoreIsSetAsideAndTheUserIsTold) {
  struct Case {
    const char* file;
    const wchar_t* told;
  };
  const Case cases[] = {{"ClipCache/ClipCache.sqlite3", L"The clip cache could not be read. It was kept as ["},
                        {"Label.sqlite3", L"The label store could not be read. It was kept as ["}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::filesystem::path file = data_.Path() / c.file;
    // Creates the ClipCache folder before any start has made it; for the label store the parent is
    // the data folder itself.
    std::filesystem::create_directories(file.parent_path());
    // A SQLite file begins with a fixed header text, so 4096 times "x" cannot be read as a
    // database.
    std::ofstream(file) << std::string(4096, 'x');
    // Boxes of the earlier case stay in the list, so this start's first box is found at the index
    // equal to the count before it.
    const std::size_t before = boxes_.Requests().size();
    boxes_.Answer(IDOK);
    CMainFrame* frame = Start(L"VyraBrowser");
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->LocalStore()->IsOpen());
    ASSERT_GT(boxes_.Requests().size(), before);
    const auto told = boxes_.Requests()[before];
    // Only the beginning is compared, up to ".damaged-", because the rest of the kept file's name
    // is not fixed here.
    EXPECT_TRUE(told.text.starts_with(c.told + DataFolder() + L"/" + platform::Utf8ToWide(c.file) + L".damaged-"))
        << platform::WideToUtf8(told.text);
    EXPECT_EQ(told.style & MB_ICONMASK, MB_ICONWARNING);
    Close(frame);
  }
}

}  // namespace
