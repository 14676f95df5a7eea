/*
 * Drives a real frame through messages, menu actions and key or wheel events, then checks its
 * widgets, stored settings, log and message boxes. Launch gives the frame a clock and a drive list
 * that read members of the test class, so a test moves time or plugs in a drive by changing a
 * member and sending the matching message. Answers to message boxes are queued before the step
 * that raises them. Small fakes play the exporters and the document opener, and a probe passed as
 * the quit context reads the stored state while the frame is being torn down.
 */
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <fstream>

#include "MainFrameFixture.h"
#include "YolExporterManager.h"
#include "YolFileBrowser/mainframe/CMySplitterWnd.h"
#include "YolFileBrowser/store/CLabelSetting.h"
#include "platform/com/ComObject.h"
#include "platform/ui/MessageBridge.h"
#include "platform/ui/Services.h"
#include "support/Screenshot.h"

namespace fs = std::filesystem;

namespace {

using Level = RecordingLogWriter::Level;

const wchar_t kLogoutQuestion[] =
    L"The application will be closed because no operation was performed for a certain period of time";

// A frame on a clock the test moves, started past the empty-library prompt.
class MainFrameCommands : public MainFrameFixture {
 protected:
  // Writes the setting through a settings object of its own that is gone before a frame exists, so
  // the value reaches the frame only by way of the product's stored settings.
  void SetUp() override {
    MainFrameFixture::SetUp();
    CBrowserSetting settings(log_.Get(), product_.Get(), nullptr, Environment().monitors);
    settings.Load();
    settings.SetCheckNoCatalog(0);
  }

  // Shows a loaded frame and waits for its second session, or returns null when loading fails, so
  // callers assert on the result first. A caller that passes its own quit function must pass the
  // matching context too, because the default context is the int counter.
  CMainFrame* Launch(YolBrowserQuitCallback quit = &CountQuit, void* context = nullptr) {
    MainFrameEnvironment environment = Environment();
    // Both lambdas read the members at call time, not at launch, which is why later changes to
    // now_ and drives_ reach a running frame.
    environment.clock = [this] { return now_; };
    environment.removableDrives = [this] { return drives_; };
    auto* frame =
        new CMainFrame(product_.Get(), log_.Get(), quit, context ? context : &quits_, L"VyraBrowser", environment);
    if (!frame->LoadFrame()) {
      delete frame;
      return nullptr;
    }
    frame->show();
    // An ASSERT cannot be used in a function that returns a value, so a time-out is recorded as a
    // failure and the frame is still handed back.
    EXPECT_TRUE(QTest::qWaitFor([&] { return log_->Mentions(L"initialize 2nd session done"); }, kWaitCapMs));
    return frame;
  }

  // Sending runs the handler before it returns, so a test can check the effect on the next line
  // without waiting.
  static LRESULT Send(CMainFrame* frame, UINT message, WPARAM wParam = 0) {
    return platform::ui::SendMessage(platform::ui::HandleOf(frame), message, wParam, 0);
  }

  // The position counts from 0 along the menu bar and must exist: value() yields a null action
  // past the end, which is then dereferenced.
  static QMenu* TopMenu(CMainFrame* frame, int position) { return frame->menuBar()->actions().value(position)->menu(); }

  // False means either that the command has no action at all or that its action is not in this
  // menu.
  static bool Lists(QMenu* menu, CMainFrame* frame, UINT id) {
    QAction* action = frame->CommandAction(id);
    return action && menu->actions().contains(action);
  }

  // Milliseconds. The start already exceeds 4,294,967,296, so a clock value cut to 32 bits would
  // not compare correctly.
  ULONGLONG now_ = 5'000'000'000ull;
  std::vector<std::wstring> drives_;
};

TEST_F(MainFrameCommands, SortModeSelectsItsEntryOrASingleOtherEntry) {
  CMainFrame* frame = Launch();
  ASSERT_NE(frame, nullptr);
  QComboBox* sortBox = frame->ListBar()->SortBox();

  struct Case {
    WPARAM mode;
    QString selected;
    int entries;
  };
  // The order of the cases matters. Mode 3 has an entry of its own and leaves 14; mode 9 has none
  // and adds "Other", making 15; mode 0 shows that the extra entry stays; mode 11 must reuse it,
  // so the count is still 15.
  for (const Case& c :
       {Case{3, QStringLiteral("Recording date (most recent)"), 14}, Case{9, QStringLiteral("Other"), 15},
        Case{0, QStringLiteral("Title (ascending order)"), 15}, Case{11, QStringLiteral("Other"), 15}}) {
    EXPECT_EQ(Send(frame, WM_SORT_MODE_SELECT, c.mode), 0);
    EXPECT_EQ(sortBox->currentText(), c.selected) << c.mode;
    EXPECT_EQ(sortBox->count(), c.entries) << c.mode << ": \"Other\" is added once";
    // The mode itself is stored even when the box can only show "Other", so 9 and 11 stay distinct
    // in the settings.
    EXPECT_EQ(frame->Settings()->GetSortType(), static_cast<INT>(c.mode));
  }
  Close(frame);
}

TEST_F(MainFrameCommands, FilterMessagesEmptyTheFilterAndResetTheType) {
  CMainFrame* frame = Launch();
  ASSERT_NE(frame, nullptr);
  frame->ListBar()->FilterBox()->setText(QStringLiteral("knee"));
  QComboBox* typeBox = frame->ListBar()->TypeBox();
  // The second entry gives the reset something to move away from; index 1 is selected so that
  // index 0 afterwards is a real change.
  typeBox->addItems({QStringLiteral("All"), QStringLiteral("Movies")});
  typeBox->setCurrentIndex(1);
  frame->Settings()->SetClipTypeFilter(4);

  Send(frame, WM_CLEAR_KEYWORD_FILTER);
  Send(frame, WM_RESET_TYPE_FILTER);
  EXPECT_TRUE(frame->ListBar()->FilterBox()->text().isEmpty());
  EXPECT_EQ(typeBox->currentIndex(), 0);
  // No type filter is stored as -1, while the box shows its first entry, index 0.
  EXPECT_EQ(frame->Settings()->GetClipTypeFilter(), -1);
  Close(frame);
}

TEST_F(MainFrameCommands, PresetTreeIsRebuiltWithTheLastPresetAndWithNoneWhenDrivesChange) {
  CMainFrame* frame = Launch();
  ASSERT_NE(frame, nullptr);
  frame->Settings()->SetLastCatalog(CLSID_YolLocalCatalogInfoManager, L"Orthopaedics");
  Send(frame, WM_UPDATE_PRESET_TREE);
  ASSERT_TRUE(frame->CatalogPanel()->Selection().has_value());
  EXPECT_EQ(frame->CatalogPanel()->Selection()->presetName, L"Orthopaedics");

  // drives_ is still empty, as it was at launch, so this check must leave the selection made above
  // alone.
  Send(frame, WM_REMOVABLE_DRIVE_CHECK);
  EXPECT_TRUE(frame->CatalogPanel()->Selection().has_value()) << "the same drives rebuild nothing";
  drives_ = {L"/media/usb0"};
  Send(frame, WM_REMOVABLE_DRIVE_CHECK);
  EXPECT_EQ(frame->CatalogPanel()->RemovableDrives(), drives_);
  // A rebuild caused by a drive change ends with nothing selected, unlike WM_UPDATE_PRESET_TREE,
  // which selects the last preset again.
  EXPECT_FALSE(frame->CatalogPanel()->Selection().has_value());
  Close(frame);
}

TEST_F(MainFrameCommands, NoPresetPromptIsFollowedByTheBrowserOptions) {
  CMainFrame* frame = Launch();
  ASSERT_NE(frame, nullptr);
  frame->RebuildMenus();
  QAction* options = frame->CommandAction(kCommandBrowserOptions);
  ASSERT_NE(options, nullptr);
  // The spy has to be connected before the message is posted, or it could miss the trigger that
  // follows the prompt.
  QSignalSpy triggered(options, &QAction::triggered);
  boxes_.Answer(IDOK);
  // Posted rather than sent: the handler runs from the event loop that qWaitFor turns below, with
  // its answer already queued.
  ASSERT_TRUE(platform::ui::PostMessage(platform::ui::HandleOf(frame), WM_NO_PRESET_FOUND, 0, 0));
  ASSERT_TRUE(QTest::qWaitFor([&] { return triggered.count() == 1; }, kWaitCapMs));
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].caption, L"Confirm");
  EXPECT_EQ(boxes_.Requests()[0].style & MB_ICONMASK, MB_ICONINFORMATION);
  EXPECT_TRUE(log_->Mentions(L"no catalog found"));
  Close(frame);
}

TEST_F(MainFrameCommands, SplitterKeepsTheContentRowAtLeastAHundredPixels) {
  CMainFrame* frame = Launch();
  ASSERT_NE(frame, nullptr);
  CMySplitterWnd* splitter = frame->Splitter();
  // The rule is the frame's own, whatever the content window allows.
  frame->ContentWnd()->setMinimumHeight(0);
  // Starts with the pane marked hidden, so the 1 read below can only come from the splitter
  // message.
  frame->Settings()->SetClipPropShow(0);
  // The sum of both rows is kept in each setSizes call, so the splitter has no reason to rescale
  // the values. With 600 pixels, {40, 560} should turn into {100, 500}.
  const int rows = splitter->sizes()[0] + splitter->sizes()[1];
  splitter->setSizes({40, rows - 40});
  Send(frame, WM_SPLITTER_MOVED);
  EXPECT_EQ(splitter->sizes()[0], 100);
  EXPECT_EQ(frame->Settings()->GetClipPropShow(), 1) << "moving the border shows the pane";
  // The stored height is the one left after the correction, not the height that was dropped.
  EXPECT_EQ(frame->Settings()->GetClipPropHeight(), splitter->sizes()[1]);

  splitter->setSizes({rows - 150, 150});
  Send(frame, WM_SPLITTER_MOVED);
  EXPECT_EQ(splitter->sizes()[0], rows - 150) << "a big enough row stays where it was dropped";
  EXPECT_EQ(frame->Settings()->GetClipPropHeight(), 150);
  Close(frame);
}

TEST_F(MainFrameCommands, ClipInformationToggleGivesAZeroHeightPaneTwoHundredPixels) {
  CMainFrame* frame = Launch();
  ASSERT_NE(frame, nullptr);
  // Leaves enough room for a pane of 200 pixels whatever size the frame started with.
  frame->resize(1000, 900);
  frame->Settings()->SetClipPropShow(0);
  // A stored height of 0 would make the pane open invisibly; the toggle must replace it with 200.
  frame->Settings()->SetClipPropHeight(0);
  frame->RebuildMenus();
  frame->CommandAction(kCommandClipInformation)->trigger();
  EXPECT_EQ(frame->Settings()->GetClipPropShow(), 1);
  EXPECT_EQ(frame->Settings()->GetClipPropHeight(), 200);
  EXPECT_EQ(frame->Splitter()->sizes()[1], 200);

  // The second trigger switches the pane off again and collapses its row to 0.
  frame->CommandAction(kCommandClipInformation)->trigger();
  EXPECT_EQ(frame->Settings()->GetClipPropShow(), 0);
  EXPECT_EQ(frame->Splitter()->sizes()[1], 0);
  Close(frame);
}

TEST_F(MainFrameCommands, ResizingKeepsTheStoredInformationHeight) {
  CMainFrame* frame = Launch();
  ASSERT_NE(frame, nullptr);
  frame->Settings()->SetClipPropShow(1);
  frame->Settings()->SetClipPropHeight(150);
  // The height goes from 900 down to 700 and up to 1000, so both shrinking and growing must be
  // absorbed by the content row while the pane stays at 150.
  for (const QSize& size : {QSize(1000, 900), QSize(1200, 700), QSize(1000, 1000)}) {
    frame->resize(size);
    // Lets pending resize and layout events run before the splitter is measured.
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->Splitter()->sizes()[1], 150) << size.width() << "x" << size.height();
  }
  Close(frame);
}

TEST_F(MainFrameCommands, PanelTogglesFlipTheStoredSettingAndTheChecks) {
  CMainFrame* frame = Launch();
  ASSERT_NE(frame, nullptr);
  frame->RebuildMenus();
  struct Case {
    UINT command;
    QWidget* panel;
    // A pointer to the getter lets one loop read a different stored setting for each panel.
    INT (CBrowserSetting::*stored)();
  };
  for (const Case& c : {Case{kCommandStatusBar, frame->StatusBar(), &CBrowserSetting::GetStatusBarShow},
                        Case{kCommandPresetsPanel, frame->CatalogPanel(), &CBrowserSetting::GetCatalogPanelShow},
                        Case{kCommandOperationPanel, frame->TargetPanel(), &CBrowserSetting::GetTargetPanelShow}}) {
    QAction* item = frame->CommandAction(c.command);
    ASSERT_NE(item, nullptr) << c.command;
    // The rest of the case assumes a visible panel, since the first trigger is expected to hide
    // it.
    ASSERT_TRUE(c.panel->isVisible()) << c.command;
    item->trigger();
    EXPECT_FALSE(c.panel->isVisible()) << c.command;
    EXPECT_EQ(((*frame->Settings()).*c.stored)(), 0) << c.command;
    // Emitting the signal by hand runs the menu's update of its check marks without opening a
    // popup.
    emit TopMenu(frame, kMenuView)->aboutToShow();
    EXPECT_FALSE(frame->CommandAction(c.command)->isChecked()) << c.command;
    // The action is looked up again instead of using item, so the test does not rely on the old
    // pointer surviving the menu update.
    frame->CommandAction(c.command)->trigger();
    EXPECT_TRUE(c.panel->isVisible()) << c.command;
    EXPECT_EQ(((*frame->Settings()).*c.stored)(), 1) << c.command;
  }
  Close(frame);
}

TEST_F(MainFrameCommands, ClipAndToolMenusFollowTheSettingsAndFeatures) {
  // Set before Launch, so the feature is in place when the frame is built.
  product_->browserFeatures = {kFeatureNoPlayerOptions};
  CMainFrame* frame = Launch();
  ASSERT_NE(frame, nullptr);
  frame->Settings()->SetCopyButtonEnable(0);
  frame->Settings()->SetDeleteButtonEnable(1);
  frame->Settings()->SetLabelTitle(2, L"Urgent");
  frame->RebuildMenus();

  QMenu* clip = TopMenu(frame, kMenuClip);
  EXPECT_TRUE(Lists(clip, frame, kCommandOpenInPlayer));
  EXPECT_FALSE(Lists(clip, frame, kCommandCopyClip));
  EXPECT_FALSE(Lists(clip, frame, kCommandConvertClip)) << "convert is never offered";
  EXPECT_TRUE(Lists(clip, frame, kCommandDeleteClip));
  EXPECT_FALSE(Lists(clip, frame, kCommandSet3dContent));
  // Label numbers are offsets from the first label command: title 2 appears on kCommandFirstLabel
  // + 2.
  EXPECT_EQ(frame->CommandAction(kCommandFirstLabel + 2)->text(), QStringLiteral("Urgent"));
  EXPECT_FALSE(frame->CommandAction(kCommandFirstLabel)->icon().isNull());

  QMenu* tool = TopMenu(frame, kMenuTool);
  EXPECT_FALSE(Lists(tool, frame, kCommandInformationFileEditor));
  EXPECT_FALSE(Lists(tool, frame, kCommandPlayerOptions));
  EXPECT_TRUE(Lists(tool, frame, kCommandBrowserOptions));

  // Reopening picks up changed settings.
  frame->Settings()->SetCopyButtonEnable(1);
  frame->Settings()->SetLabelTitle(2, L"Later");
  // The clip pointer taken earlier is used again after this call, so a rebuild must refill the
  // same menu object and not replace it.
  frame->RebuildMenus();
  EXPECT_TRUE(Lists(clip, frame, kCommandCopyClip));
  EXPECT_EQ(frame->CommandAction(kCommandFirstLabel + 2)->text(), QStringLiteral("Later"));
  Close(frame);
}

TEST_F(MainFrameCommands, OpenMenusAreDrawnWithTheLoginItem) {
  CMainFrame* frame = Launch();
  ASSERT_NE(frame, nullptr);
  QMenu* clip = TopMenu(frame, kMenuClip);
  // Making the entry active opens its popup, which is a window of its own and therefore gets its
  // own screenshot.
  frame->menuBar()->setActiveAction(frame->menuBar()->actions().value(kMenuClip));
  ASSERT_TRUE(QTest::qWaitFor([&] { return clip->isVisible(); }, kWaitCapMs));
  SaveScreenshot(*frame);
  SaveScreenshot(*clip);
  clip->close();
  Close(frame);
}

TEST_F(MainFrameCommands, IdleLogoutAsksOnlyAfterTheTimeOutAndCancelRestartsTheTimers) {
  CMainFrame* frame = Launch();
  ASSERT_NE(frame, nullptr);
  // The time-out is given in seconds and the clock runs in milliseconds, so 60 here means 60,000
  // on now_.
  frame->Settings()->SetIdleLogout(1, 60);
  // Sets the last activity to the present now_, the point from which the steps below count.
  Send(frame, WM_USER_ACTIVITY);

  now_ += 60'000;
  Send(frame, WM_TIMER, kFrameTimerIdleCheck);
  EXPECT_TRUE(boxes_.Requests().empty()) << "exactly the time-out has not expired yet";

  // Idle time is now 60,001 against a limit of 60,000: the question comes only when the limit is
  // exceeded, not when it is reached.
  now_ += 1;
  boxes_.Answer(IDCANCEL);
  Send(frame, WM_TIMER, kFrameTimerIdleCheck);
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text, kLogoutQuestion);
  EXPECT_EQ(boxes_.Requests()[0].caption, L"Confirm");
  EXPECT_EQ(boxes_.Requests()[0].style, 0x141u);
  EXPECT_TRUE(log_->Mentions(L"close confirm dialog cancelled"));
  // After a cancel both timers must be running again, or the frame would never ask a second time.
  EXPECT_EQ(frame->RunningTimers(), (std::vector<UINT_PTR>{kFrameTimerIdleCheck, kFrameTimerFreeSpace}));

  // Still idle: the next tick asks again; after activity it does not.
  boxes_.Answer(IDCANCEL);
  Send(frame, WM_TIMER, kFrameTimerIdleCheck);
  EXPECT_EQ(boxes_.Requests().size(), 2u);
  MSG key{};
  key.message = WM_KEYDOWN;
  // A key press seen before dispatch counts as activity, so the idle time starts over and the next
  // tick raises no third box.
  frame->PreTranslateMessage(&key);
  Send(frame, WM_TIMER, kFrameTimerIdleCheck);
  EXPECT_EQ(boxes_.Requests().size(), 2u);
  Close(frame);
}

TEST_F(MainFrameCommands, IdleLogoutOkClosesTheFrame) {
  CMainFrame* frame = Launch();
  ASSERT_NE(frame, nullptr);
  // A time-out whose milliseconds do not fit in 32 bits.
  frame->Settings()->SetIdleLogout(1, 5'000'000);
  // Idle time is 4,294,968,296 ms against a limit of 5,000,000,000. If the limit were cut to 32
  // bits it would be 705,032,704 and the question would come too early.
  now_ += 4'294'967'296ull + 1000;
  boxes_.Answer(IDOK);
  Send(frame, WM_TIMER, kFrameTimerIdleCheck);
  EXPECT_TRUE(boxes_.Requests().empty()) << "58 days is less than the time-out";

  // Brings the idle time to 9,294,968,296 ms, past the limit.
  now_ += 5'000'000'000ull;
  // The frame goes away by itself after OK, so the raw pointer must not be touched once the wait
  // begins; the QPointer turns null when it is destroyed.
  QPointer<CMainFrame> alive(frame);
  Send(frame, WM_TIMER, kFrameTimerIdleCheck);
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  // The timers are already stopped while the frame still exists, so no further tick can ask again
  // during the close.
  EXPECT_TRUE(frame->RunningTimers().empty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return alive.isNull(); }, kWaitCapMs));
  EXPECT_TRUE(log_->Mentions(L"application timeout logout message recieved"));
  EXPECT_EQ(quits_, 1);
}

TEST_F(MainFrameCommands, IdleLogoutStaysQuietWhileDisabledHiddenOrSwitchedOff) {
  CMainFrame* frame = Launch();
  ASSERT_NE(frame, nullptr);
  now_ += 1'000'000'000ull;
  Send(frame, WM_TIMER, kFrameTimerIdleCheck);
  EXPECT_TRUE(boxes_.Requests().empty()) << "logout is off without a plug-in";

  // One second is far below the idle time built up above, so from here only the state of the frame
  // can hold the question back.
  frame->Settings()->SetIdleLogout(1, 1);
  frame->setEnabled(false);
  Send(frame, WM_TIMER, kFrameTimerIdleCheck);
  // Enabled again before it is hidden, so each of the two states is tested alone.
  frame->setEnabled(true);
  frame->hide();
  Send(frame, WM_TIMER, kFrameTimerIdleCheck);
  EXPECT_TRUE(boxes_.Requests().empty());

  frame->show();
  boxes_.Answer(IDCANCEL);
  Send(frame, WM_TIMER, kFrameTimerIdleCheck);
  EXPECT_EQ(boxes_.Requests().size(), 1u) << "once the frame can be used again the question comes";
  Close(frame);
}

// One exporter whose menu has more items than there are commands for them.
class CrowdedExporter final : public platform::ComObject<IYolExporterMenu, IYolExporterManager> {
 public:
  // Indexes run from 0 to 102. Item 100 is the last one with a command, which leaves items over to
  // be refused.
  static constexpr INT kItems = 103;
  INT GetMenuItemCount() noexcept override { return kItems; }
  HRESULT GetMenuItemText(INT index, const wchar_t** text) noexcept override {
    // The text is kept in a member because the caller gets a bare pointer into it; a local string
    // would be gone on return. The index must be below kItems.
    texts_[static_cast<std::size_t>(index)] = L"Item " + std::to_wstring(index);
    *text = texts_[static_cast<std::size_t>(index)].c_str();
    return S_OK;
  }
  HRESULT InvokeMenuItem(INT index) noexcept override {
    invoked.push_back(index);
    return S_OK;
  }
  INT GetCount() noexcept override { return 1; }
  HRESULT GetInfo(UINT index, _YOL_EXPORTER_INFO* info) noexcept override {
    if (!info || index != 0) return E_FAIL;
    info->name = L"crowded";
    return S_OK;
  }
  HRESULT CreateExporter(const wchar_t*, IUnknown** exporter) noexcept override {
    *exporter = static_cast<IYolExporterMenu*>(this);
    // The object acts as both manager and exporter. By COM rules the caller owns the reference it
    // receives and releases it later, so one is added here.
    AddRef();
    return S_OK;
  }

  std::vector<INT> invoked;

 private:
  std::array<std::wstring, kItems> texts_;
};

TEST_F(MainFrameCommands, OnlyTheFirstHundredAndOneExporterItemsGetCommands) {
  platform::ComPtr<CrowdedExporter> exporter(new CrowdedExporter());
  MainFrameEnvironment environment = Environment();
  // The loader captures the local exporter by reference, so the frame must be deleted before this
  // test returns.
  environment.loadExporterManager = [&](CExporterUtil& holder, IJovLogWriter*) {
    holder.SetManager(static_cast<IYolExporterManager*>(exporter.Get()));
    return S_OK;
  };
  // Built directly because Launch makes its own environment and has no way to take this loader.
  auto* frame = new CMainFrame(product_.Get(), log_.Get(), &CountQuit, &quits_, L"VyraBrowser", environment);
  ASSERT_TRUE(frame->LoadFrame());
  EXPECT_EQ(frame->ExporterMenuItems().size(), kExporterItemLimit);
  EXPECT_EQ(log_->Count(Level::Warn, L"exporter menu item not added (no command left) : Item 102"), 1);

  frame->RebuildMenus();
  QMenu* view = TopMenu(frame, kMenuView);
  EXPECT_TRUE(Lists(view, frame, kCommandFirstExporterItem + 100));
  EXPECT_EQ(frame->CommandAction(kCommandFirstExporterItem + 100)->text(), QStringLiteral("Item 100"));
  EXPECT_EQ(frame->CommandAction(kCommandFirstExporterItem + 101), nullptr);
  // Triggering 100 before 0 shows that each command reaches its own index, not merely the next one
  // in turn.
  frame->CommandAction(kCommandFirstExporterItem + 100)->trigger();
  frame->CommandAction(kCommandFirstExporterItem)->trigger();
  EXPECT_EQ(exporter->invoked, (std::vector<INT>{100, 0}));
  delete frame;
}

// What the settings file, the label store, the panes and the log show when
// the quit callback runs.
struct QuitProbe {
  // The first three fields are filled by position where the probe is created, so their order must
  // stay as it is.
  RecordingLogWriter* log;
  FakeProduct* product;
  MonitorSource monitors;
  // Each pointer turns null when its widget is destroyed, which lets the callback test the panes
  // without touching freed memory.
  std::vector<QPointer<QWidget>> panes{};
  // Stays -1 unless the callback reads a stored value.
  INT savedSortType = -1;
  std::wstring savedLabel{};
  bool settingsSaved = false;
  bool panesGone = false;
  bool destructionEnded = false;
  int calls = 0;
};

// Runs inside the close, so it samples the log at that moment; messages written later do not alter
// the flags.
LONG ObserveQuit(void* context) {
  auto* probe = static_cast<QuitProbe*>(context);
  ++probe->calls;
  probe->settingsSaved = probe->log->Mentions(L"save setting");
  probe->destructionEnded = probe->log->Mentions(L"destroy session end");
  // An empty list would also count as gone, so the test must fill panes before it closes the
  // frame.
  probe->panesGone =
      std::all_of(probe->panes.begin(), probe->panes.end(), [](const auto& pane) { return pane.isNull(); });
  // A fresh settings object loads what was stored, which proves that the values were saved and not
  // just held by the frame.
  CBrowserSetting saved(nullptr, probe->product, nullptr, probe->monitors);
  saved.Load();
  probe->savedSortType = saved.GetSortType();
  // If the label store cannot be opened or read, savedLabel stays empty and the test fails on its
  // comparison.
  CLabelSetting labels(nullptr);
  if (SUCCEEDED(labels.Open(probe->product->GetDataFolder())) && SUCCEEDED(labels.LoadLabelInfo(saved)))
    probe->savedLabel = saved.GetLabelTitle(1) ? saved.GetLabelTitle(1) : L"";
  return 0;
}

TEST_F(MainFrameCommands, TheQuitCallbackComesLastAfterPanesStoresAndSettingsAreReleased) {
  QuitProbe probe{log_.Get(), product_.Get(), Environment().monitors};
  CMainFrame* frame = Launch(&ObserveQuit, &probe);
  ASSERT_NE(frame, nullptr);
  frame->Settings()->SetSortType(7);
  frame->Settings()->SetLabelTitle(1, L"Review");
  probe.panes = {frame->ContentWnd(), frame->ListBar(), frame->TargetPanel(), frame->CatalogPanel()};
  Close(frame);
  EXPECT_EQ(probe.calls, 1);
  EXPECT_TRUE(probe.panesGone);
  EXPECT_TRUE(probe.settingsSaved);
  EXPECT_EQ(probe.savedSortType, 7);
  EXPECT_EQ(probe.savedLabel, L"Review") << "the labels are saved before the quit";
  // The message was missing when the callback ran but is in the log after the close, so the
  // callback comes before the last step of destruction.
  EXPECT_FALSE(probe.destructionEnded);
  EXPECT_TRUE(log_->Mentions(L"destroy session end"));
}

TEST_F(MainFrameCommands, ClosingDeletesTemporaryContentFilesOfSevenDaysOrMore) {
  const fs::path temporary = data_.Path() / "temp";
  const fs::path contentFiles = temporary / "TempHDX";
  fs::create_directories(contentFiles);
  product_->tempFolder = platform::Utf8ToWide(temporary.string());
  const auto now = fs::file_time_type::clock::now();
  // The time is set after the stream has closed, since writing would set it back to the present.
  auto write = [&](const char* name, std::chrono::hours age) {
    std::ofstream(contentFiles / name) << "content";
    fs::last_write_time(contentFiles / name, now - age);
    return contentFiles / name;
  };
  // The limit is 168 hours. The two files are 169 and 167 hours old, one on each side, with an
  // hour to spare for the time the test takes.
  const fs::path old = write("old.hdx", std::chrono::hours(7 * 24 + 1));
  const fs::path recent = write("recent.hdx", std::chrono::hours(6 * 24 + 23));
  CMainFrame* frame = Launch();
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(fs::exists(old)) << "only closing clears them";
  Close(frame);
  EXPECT_FALSE(fs::exists(old));
  EXPECT_TRUE(fs::exists(recent));
}

// Records the documents the frame asks the desktop to open, answering
// opens as told.
class RecordingDocuments final : public platform::ui::DocumentOpener {
 public:
  // The path is recorded before the answer is given, so opened counts refused requests too.
  bool Open(const std::wstring& path) override {
    opened.push_back(path);
    return opens;
  }
  std::vector<std::wstring> opened;
  bool opens = true;
};

TEST_F(MainFrameCommands, HelpOpensTheManualOnlyWhenItExistsAndLogsOneTheDesktopRefuses) {
  RecordingDocuments documents;
  // Only the address of a local is stored, so documents must outlive the frame's use of it.
  services_->documents = &documents;
  product_->manualFileName = L"Manual.pdf";
  CMainFrame* frame = Launch();
  ASSERT_NE(frame, nullptr);
  frame->RebuildMenus();
  QAction* help = frame->CommandAction(kCommandHelp);
  ASSERT_NE(help, nullptr);
  emit TopMenu(frame, 5)->aboutToShow();
  EXPECT_FALSE(help->isEnabled());
  // Goes straight to the frame, past the disabled item, so the frame's own check for the file is
  // what must stop it.
  frame->OnCommand(kCommandHelp);
  EXPECT_TRUE(documents.opened.empty());

  const fs::path manual = programFolder_.Path() / "Manual.pdf";
  // The unnamed stream closes at the end of the statement, so the file exists when the menu is
  // next updated.
  std::ofstream(manual) << "%PDF";
  emit TopMenu(frame, 5)->aboutToShow();
  EXPECT_TRUE(help->isEnabled());
  help->trigger();
  const std::wstring path = platform::Utf8ToWide(manual.string());
  EXPECT_EQ(documents.opened, (std::vector<std::wstring>{path}));
  EXPECT_EQ(log_->Count(Level::Error, path), 0);

  documents.opens = false;
  // The file is still there, so the request is made a second time; only the refusal is new, and it
  // must log one error with the path.
  help->trigger();
  EXPECT_EQ(documents.opened.size(), 2u);
  EXPECT_EQ(log_->Count(Level::Error, L"manual not opened : " + path), 1);
  Close(frame);
}

TEST_F(MainFrameCommands, DeleteInTheFilterBoxDeletesACharacter) {
  CMainFrame* frame = Launch();
  ASSERT_NE(frame, nullptr);
  QLineEdit* filter = frame->ListBar()->FilterBox();
  filter->setText(QStringLiteral("knee"));
  // With the cursor before the first letter, the command removes the character to its right:
  // "knee" becomes "nee".
  filter->setCursorPosition(0);
  frame->activateWindow();
  filter->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == filter; }, kWaitCapMs));
  frame->OnCommand(kCommandDeleteKey);
  EXPECT_EQ(filter->text(), QStringLiteral("nee"));
  Close(frame);
}

TEST_F(MainFrameCommands, FocusGivenToTheFrameGoesToTheContentWindow) {
  CMainFrame* frame = Launch();
  ASSERT_NE(frame, nullptr);
  frame->activateWindow();
  // Focus starts in the filter box so that its arrival in the clip view is a visible change.
  frame->ListBar()->FilterBox()->setFocus();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return QApplication::focusWidget() == frame->ListBar()->FilterBox(); }, kWaitCapMs));
  frame->setFocus();
  // The content window passes the focus on to its current clip view.
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return QApplication::focusWidget() == frame->ContentWnd()->CurrentView()->GetView(); }, kWaitCapMs));
  Close(frame);
}

TEST_F(MainFrameCommands, TheWheelFocusesTheWindowUnderTheCursor) {
  CMainFrame* frame = Launch();
  ASSERT_NE(frame, nullptr);
  QComboBox* sortBox = frame->ListBar()->SortBox();
  frame->activateWindow();
  frame->ListBar()->FilterBox()->setFocus();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return QApplication::focusWidget() == frame->ListBar()->FilterBox(); }, kWaitCapMs));
  // The point in a MSG is in screen coordinates, so the centre of the box is converted first.
  const QPoint centre = sortBox->mapToGlobal(sortBox->rect().center());
  MSG wheel{};
  wheel.message = WM_MOUSEWHEEL;
  wheel.pt = POINT{centre.x(), centre.y()};
  frame->PreTranslateMessage(&wheel);
  EXPECT_EQ(QApplication::focusWidget(), sortBox);
  Close(frame);
}

TEST_F(MainFrameCommands, TheIdleUpdateWritesTheStatusPane) {
  CMainFrame* frame = Launch();
  ASSERT_NE(frame, nullptr);
  auto* pane = frame->findChild<QLabel*>(QStringLiteral("216"));
  ASSERT_NE(pane, nullptr);
  // Cleared first, so the text checked below must have been written by the OnIdle call.
  pane->clear();
  frame->OnIdle(0);
  EXPECT_EQ(pane->text(), QStringLiteral("0 clip(s) "));
  Close(frame);
}

TEST_F(MainFrameCommands, TheFrameCannotBeMadeSmallerThanItsMinimum) {
  CMainFrame* frame = Launch();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->minimumSize(), QSize(960, 590));
  Close(frame);
}

}  // namespace
