// The still tab as a window, offscreen: the content handed on to the real
// still viewer frame, the still exporters it offers and their rules, the
// enabled states, the presets kept in step with the other tab, the drop
// target's veto and a drop, the Export button, and a screenshot.

#include <QComboBox>
#include <QCoreApplication>
#include <QMenu>
#include <QPushButton>
#include <chrono>
#include <filesystem>
#include <string_view>
#include <thread>

#include "../../lists/still/StillListFixture.h"
#include "JovFilePlayer/content/stilltab/CTabStill.h"
#include "JovFilePlayer/frame/controls/CClipDropTarget.h"
#include "JovFilePlayer/frame/messages/FrameMessages.h"
#include "JovFilePlayer/frame/shortcuts/PlayerKBAccelerator.h"
#include "JovStillFrame.h"
#include "platform/com/ComObject.h"
#include "platform/com/Guid.h"
#include "platform/text/Path.h"
#include "platform/ui/MessageBridge.h"
#include "support/FakeTimeLinePlayer.h"
#include "support/Screenshot.h"
#include "support/WaitFor.h"

namespace {

// The product feature under which the settings offer the proxy keys.
constexpr INT kFeatureProxyKeys = 7;
// An exporter with this id is offered only while proxy mode is on.
constexpr const char* kProxyStillId = "189F4810-0BA8-4CA2-BE04-3B1C82A16A94";
// An exporter with this id is offered only when the product has feature 53.
constexpr const char* kFeatureGatedId = "5CC04B9D-5A23-4063-8A39-4974FD4B76A1";
// No rule is tied to this id, so it is in the combo in every case that has exporters.
constexpr const char* kPlainId = "0B7C1E52-7D44-4F0E-9A51-2C3D4E5F6071";
constexpr const char* kMovieId = "0B7C1E52-7D44-4F0E-9A51-2C3D4E5F6072";
constexpr const char* kUnavailableId = "0B7C1E52-7D44-4F0E-9A51-2C3D4E5F6073";

// One class plays every exporter of the fixture: the id, the kind and the availability passed in
// decide whether the tab offers it.
class TestExporter final : public platform::ComObject<IJovExporter, IJovStillExporter, IJovExporterAvailability> {
 public:
  // The id must be a well-formed GUID, because the parse result is used without a check. The name
  // is kept as a pointer, so callers pass literals.
  TestExporter(const char* id, const wchar_t* name, int kind, BOOL available = TRUE)
      : id_(*platform::ParseGuid(std::string_view(id))), name_(name), kind_(kind), available_(available) {}

  HRESULT GetExporterDesc(_JOV_EXPORTER_DESC* out) noexcept override {
    *out = {id_, name_, name_, L"", kind_};
    return S_OK;
  }
  HRESULT Export(HWND, IUnknown*, IUnknown*, int markCount, _JOV_UI_STATE_MARKER_INFO* marks) noexcept override {
    // Notes the frames during the call; the test reads them from this object afterwards.
    for (int i = 0; i < markCount; ++i) exportedFrames.push_back(marks[i].markerFrame);
    return S_OK;
  }
  HRESULT SetHostValue(std::int32_t) noexcept override { return S_OK; }
  BOOL IsAvailable() noexcept override { return available_; }

  std::vector<INT> exportedFrames;

 private:
  GUID id_;
  const wchar_t* name_;
  int kind_;
  BOOL available_;
};

// Sets up a real still viewer frame and five exporters, of which the movie exporter and the
// unavailable one must not show up in the combo. The tab itself is made by Open, after a test has
// set its settings and features.
class TabStillTest : public StillListFixture {
 protected:
  TabStillTest() : parent_(std::make_unique<MessageRecorder>(parentMessages_)) {
    // Kept under its own type as well, so a test can read exportedFrames from the same object that
    // the tab gets through the list.
    plain_ = platform::ComPtr<TestExporter>(new TestExporter(kPlainId, L"Plain", JOV_EXPORTER_KIND_STILL));
    // The combo keeps this order, so with every rule met it reads Proxy, Plain, Gated.
    exporters_ = {
        platform::ComPtr<IJovExporter>(new TestExporter(kMovieId, L"Movie", JOV_EXPORTER_KIND_MOVIE)),
        platform::ComPtr<IJovExporter>(new TestExporter(kProxyStillId, L"Proxy", JOV_EXPORTER_KIND_STILL)),
        platform::ComPtr<IJovExporter>(plain_.Get()),
        platform::ComPtr<IJovExporter>(new TestExporter(kFeatureGatedId, L"Gated", JOV_EXPORTER_KIND_STILL)),
        platform::ComPtr<IJovExporter>(
            new TestExporter(kUnavailableId, L"Unavailable", JOV_EXPORTER_KIND_STILL, FALSE)),
    };
    EXPECT_EQ(settings_->SetUseStillListCheckBox(1), S_OK);
    EXPECT_EQ(CreatePlayerKBAccelerator(accelerator_.ReleaseAndGetAddressOf(), product_.Get(), log_.Get()), S_OK);
    frame_ = static_cast<CStillFrame*>(CStillFrame::GetThisClass()->CreateObject());
    frame_->InitStillFrame(0, nullptr, nullptr, log_.Get(), product_.Get(), settings_.Get());
    EXPECT_EQ(frame_->CreateFrame(RECT{20, 20, 660, 500}, false), S_OK);
  }
  // The tab was given the viewer frame, so it goes first. frame_ is a QPointer and turns null if
  // the frame has been deleted elsewhere, which makes the second delete harmless.
  ~TabStillTest() override {
    delete tab_;
    delete frame_.data();
  }

  // Can be called again within a test. It replaces the tab with a new one, which starts from the
  // settings, features, role and exporters as they are at that moment.
  void Open() {
    delete tab_;
    tab_ = new CTabStill(parent_.get());
    tab_->Initialize(log_.Get(), product_.Get(), settings_.Get(), role_, accelerator_.Get(), exporters_, frame_);
    tab_->OnInitialUpdate();
    tab_->SetContent(markers_.Get(), player_.Get(), 30000, 1001, 0, {});
  }

  QStringList ComboTexts() const {
    QStringList texts;
    for (int i = 0; i < tab_->ExporterCombo()->count(); ++i) texts << tab_->ExporterCombo()->itemText(i);
    return texts;
  }

  // Picks the preset messages out of everything the parent received, since the tab may post
  // others.
  std::vector<RecordedMessage> PresetMessages() const {
    std::vector<RecordedMessage> posted;
    for (const RecordedMessage& message : parentMessages_)
      if (message.message == WM_TRACK_PRESET_CHANGED) posted.push_back(message);
    return posted;
  }

  std::vector<RecordedMessage> parentMessages_;
  std::unique_ptr<MessageRecorder> parent_;
  platform::ComPtr<FakeTimeLinePlayer> player_ = FakeTimeLinePlayer::Create();
  platform::ComPtr<TestExporter> plain_;
  JovExporterList exporters_;
  std::shared_ptr<_JOV_USER_ROLE> role_ = std::make_shared<_JOV_USER_ROLE>();
  platform::ComPtr<IJovKBAccelerator> accelerator_;
  QPointer<CStillFrame> frame_;
  CTabStill* tab_ = nullptr;
};

TEST_F(TabStillTest, TheContentReachesTheStillViewerAndTheListOpensItsStillsThere) {
  AddUserMarker(0, 300);
  AddUserMarker(1, 1800);
  // Shown before the tab opens, so that the check below sees the viewer being hidden and not one
  // that was never visible.
  frame_->show();
  Open();
  EXPECT_FALSE(frame_->isVisible()) << "a new content hides the viewer";
  CStillListCtrl* list = tab_->List();
  // Selects the second row, which is why the viewer must come up at index 1 and not at the first
  // still.
  list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::Select);
  QMenu* menu = list->OpenContextMenu(QPoint(10, 10));
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->actions().back()->text(), QStringLiteral("&Delete\tDelete")) << "the tab's shortcuts";
  menu->close();
  EXPECT_TRUE(list->OnCommand(CStillListCtrl::kCommandShowInViewer));
  EXPECT_TRUE(frame_->isVisible());
  EXPECT_EQ(frame_->ShownIndex(), 1);

  tab_->SetContent(nullptr, nullptr, 30000, 1001, 0, {});
  EXPECT_FALSE(frame_->isVisible());
  // A viewer that still held the old markers could have shown index 0.
  EXPECT_EQ(frame_->SetMarkerIndex(0), S_FALSE) << "the viewer let the closed content go";
}

TEST_F(TabStillTest, TheComboOffersStillExportersByTheirRules) {
  struct Case {
    const char* name;
    INT proxyMode;
    bool gatedFeature;
    const char* last;
    QStringList offered;
    QString selected;
  };
  // In the second case the stored exporter is Proxy, but proxy mode is off and it is not offered,
  // so the selection falls to the first one left, Plain. With nothing stored the first entry is
  // taken too.
  const Case cases[] = {
      {"proxy mode on", 1, false, kProxyStillId, {"Proxy", "Plain"}, "Proxy"},
      {"proxy mode off, the last one not offered", 0, false, kProxyStillId, {"Plain"}, "Plain"},
      {"feature gate open", 0, true, kFeatureGatedId, {"Plain", "Gated"}, "Gated"},
      {"nothing stored", 1, true, nullptr, {"Proxy", "Plain", "Gated"}, "Proxy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Assigned anew for every case, so that feature 53 from one case does not open the gate in the
    // next.
    product_->playerFeatures = {kFeatureProxyKeys};
    ASSERT_EQ(settings_->SetUseProxyMode(c.proxyMode), S_OK);
    if (c.gatedFeature) product_->playerFeatures.insert(53);
    ASSERT_EQ(settings_->SetLastStillExporter(c.last ? *platform::ParseGuid(std::string_view(c.last)) : GUID{}), S_OK);
    Open();
    EXPECT_EQ(ComboTexts(), c.offered);
    EXPECT_EQ(tab_->ExporterCombo()->currentText(), c.selected);
  }

  // Feature 53 is still set from the last case, so the combo reads Proxy, Plain, Gated. Index 1 is
  // Plain, while a fresh choice with nothing stored would be Proxy.
  ASSERT_EQ(settings_->SetUseProxyMode(1), S_OK);
  ASSERT_EQ(settings_->SetLastStillExporter(GUID{}), S_OK);
  Open();
  tab_->ExporterCombo()->setCurrentIndex(1);
  tab_->SetContent(markers_.Get(), player_.Get(), 30000, 1001, 0, {});
  EXPECT_EQ(tab_->ExporterCombo()->currentText(), "Plain") << "a new content keeps the selected exporter";
}

TEST_F(TabStillTest, ExportNeedsTheRoleExportersAManagerAndMarkers) {
  struct Case {
    const char* name;
    INT role;
    int markers;
    bool withExporters;
    bool comboEnabled;
    bool buttonEnabled;
  };
  // The order of the cases matters: a marker once added stays for the later cases, and the
  // exporters once cleared do not come back. The case without markers therefore runs first and the
  // one without exporters last.
  const Case cases[] = {
      {"no markers", 1, 0, true, true, false},
      {"all there", 1, 1, true, true, true},
      {"role forbids", 0, 1, true, false, false},
      {"no exporters", 1, 1, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    role_->second = c.role;
    role_->first = 1;
    if (c.markers > 0 && markers_->GetMarkerCount() == 0) AddUserMarker(0, 100);
    if (!c.withExporters) exporters_.clear();
    Open();
    EXPECT_EQ(tab_->ExporterCombo()->isEnabled(), c.comboEnabled);
    EXPECT_EQ(tab_->ExportButton()->isEnabled(), c.buttonEnabled);
    // The tab is not shown in this test, so isVisible would be false in any case; isVisibleTo asks
    // whether the button would appear with the tab.
    EXPECT_EQ(tab_->ExportButton()->isVisibleTo(tab_), c.withExporters);
    // The role and the exporters govern only the export controls; the list and the presets need
    // just a content.
    EXPECT_TRUE(tab_->List()->isEnabled());
    EXPECT_TRUE(tab_->PresetCombo()->isEnabled());
  }
  tab_->SetContent(nullptr, nullptr, 30000, 1001, 0, {});
  EXPECT_FALSE(tab_->List()->isEnabled());
  EXPECT_FALSE(tab_->PresetCombo()->isEnabled());
  EXPECT_EQ(tab_->List()->Model()->rowCount(), 0);
}

TEST_F(TabStillTest, PresetsAreKeptInStepWithTheOtherTab) {
  // The preset combo needs both this setting and product feature 13; the end of the test turns
  // only the setting off.
  ASSERT_EQ(settings_->SetUseMultiEditingPreset(1), S_OK);
  product_->playerFeatures.insert(13);
  Open();
  ASSERT_TRUE(tab_->PresetCombo()->isVisibleTo(tab_));
  ASSERT_EQ(tab_->PresetCombo()->count(), 6);
  EXPECT_EQ(tab_->PresetCombo()->itemText(5), "Preset 6");
  const auto presets = platform::QueryAs<IJovMarkerManager3>(markers_.Get());
  ASSERT_TRUE(presets);

  // Emits the signal Qt sends when a user picks an entry, which setCurrentIndex would not do.
  // Index 3 is the entry "Preset 4".
  tab_->PresetCombo()->activated(3);
  EXPECT_EQ(presets->GetCurrentPreset(), 3);
  // The message to the parent is posted, not sent, so it arrives only once the events are
  // processed.
  QCoreApplication::processEvents();
  std::vector<RecordedMessage> posted = PresetMessages();
  ASSERT_EQ(posted.size(), 1U);
  // The message carries the window of the tab that changed the preset, and the index of the preset
  // in lParam.
  EXPECT_EQ(posted[0].wParam, reinterpret_cast<WPARAM>(platform::ui::HandleOf(tab_)));
  EXPECT_EQ(posted[0].lParam, 3);
  EXPECT_FALSE(tab_->ExportButton()->isEnabled()) << "preset 4 holds no markers yet";

  // Drops the message from the tab's own change, so that the check below sees only what the
  // incoming one causes.
  parentMessages_.clear();
  platform::ui::SendMessage(platform::ui::HandleOf(tab_), WM_TRACK_PRESET_CHANGED, 0, 0);
  // A message posted back would still be in the queue without this, and the check for none would
  // pass for the wrong reason.
  QCoreApplication::processEvents();
  EXPECT_EQ(tab_->PresetCombo()->currentIndex(), 0);
  EXPECT_EQ(presets->GetCurrentPreset(), 0);
  EXPECT_TRUE(PresetMessages().empty()) << "a preset chosen by the other tab is not posted again";

  ASSERT_EQ(settings_->SetUseMultiEditingPreset(0), S_OK);
  Open();
  EXPECT_FALSE(tab_->PresetCombo()->isVisibleTo(tab_));
}

// A drop needs product feature 14 and a timeline player; the test takes these away one at a time.
TEST_F(TabStillTest, DropsNeedTheFeatureAndAContentAndBecomeUserMarkers) {
  Open();
  EXPECT_FALSE(tab_->CanAcceptDrop()) << "without the product feature";
  product_->playerFeatures.insert(14);
  // The same tab answers differently without being opened again, so the feature is looked up when
  // the question is asked.
  EXPECT_TRUE(tab_->CanAcceptDrop());
  tab_->SetContent(markers_.Get(), nullptr, 30000, 1001, 0, {});
  EXPECT_FALSE(tab_->CanAcceptDrop()) << "without a timeline player";

  tab_->SetContent(markers_.Get(), player_.Get(), 30000, 1001, 0, {});
  const INT before = markers_->GetMarkerCount();
  std::filesystem::create_directories(folder_.File("a folder"));
  // The message carries only the address of this local list. That works because SendMessage
  // returns after the drop has been handled.
  DropFileList dropped{{WritePicture("dropped.jpg"), platform::WideFromPath(folder_.File("a folder"))}};
  platform::ui::SendMessage(platform::ui::HandleOf(tab_), WM_DROPFILES, reinterpret_cast<WPARAM>(&dropped), 0);
  EXPECT_EQ(markers_->GetMarkerCount(), before + 1) << "the folder is left out";
  // The list must follow the manager at once, without a new SetContent.
  EXPECT_EQ(tab_->List()->Model()->rowCount(), before + 1);
}

// The stored exporter is Plain, the one whose frames the fixture can read. The marker with frame
// 20 is unchecked and must not arrive.
TEST_F(TabStillTest, TheButtonExportsTheCheckedMarkersAndPausesThePlayer) {
  AddUserMarker(0, 10)->checked = 1;
  AddUserMarker(0, 20);
  AddUserMarker(1, 30)->checked = 1;
  ASSERT_EQ(settings_->SetLastStillExporter(*platform::ParseGuid(std::string_view(kPlainId))), S_OK);
  Open();
  ASSERT_EQ(tab_->ExporterCombo()->currentText(), "Plain");
  tab_->ExportButton()->click();
  EXPECT_EQ(plain_->exportedFrames, (std::vector<INT>{10, 30}));
  const std::vector<std::string> calls = player_->Calls();
  // Looks for the call anywhere in the player's list, since opening the content makes calls of its
  // own.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "PlayPause"), calls.end());
}

TEST_F(TabStillTest, TheLayoutStacksTheControls) {
  ASSERT_EQ(settings_->SetUseMultiEditingPreset(1), S_OK);
  product_->playerFeatures.insert(13);
  Open();
  tab_->resize(320, 400);
  // Called by hand, because Qt holds back the resize event of a widget that is not shown.
  tab_->LayoutControls();
  const QRect preset = tab_->PresetCombo()->geometry();
  const QRect list = tab_->List()->geometry();
  const QRect combo = tab_->ExporterCombo()->geometry();
  const QRect button = tab_->ExportButton()->geometry();
  EXPECT_EQ(preset.top(), 8);
  // QRect::bottom is the last row inside the rectangle, so the next free row is one further, and
  // the gap of 8 comes on top of that.
  EXPECT_EQ(list.top(), preset.bottom() + 1 + 8);
  EXPECT_EQ(combo.top(), list.bottom() + 1 + 8);
  EXPECT_EQ(button.top(), combo.bottom() + 1 + 8);
  // At a height of 400 the button's last row is 391, which leaves 8 rows below it. Its last column
  // is 315 of 320, which leaves 4, and the list is 312 wide.
  EXPECT_EQ(button.bottom() + 1, tab_->height() - 8);
  EXPECT_EQ(button.right() + 1, tab_->width() - 4);
  EXPECT_EQ(list.left(), 4);
  EXPECT_EQ(list.width(), tab_->width() - 8);
}

TEST_F(TabStillTest, Screenshot) {
  AddUserMarker(0, 300, true)->checked = 1;
  AddUserMarker(1, 1800, true);
  AddUserMarker(0, 5000, false);
  ASSERT_EQ(settings_->SetLastStillExporter(*platform::ParseGuid(std::string_view(kPlainId))), S_OK);
  Open();
  parent_->resize(360, 420);
  tab_->resize(360, 420);
  tab_->LayoutControls();
  // The list's model fills in on a worker, so the picture is taken only when it has finished. The
  // events after it let the results reach the view.
  WaitFor([this] { return !tab_->List()->Model()->WorkerRunning(); });
  QCoreApplication::processEvents();
  EXPECT_EQ(tab_->List()->Model()->rowCount(), 3);
  // An empty list means that no control has its text or frame cut off at this size.
  EXPECT_EQ(CutControls(*parent_), std::vector<std::string>{});
  EXPECT_FALSE(SaveScreenshot(*parent_).empty());
}

}  // namespace
