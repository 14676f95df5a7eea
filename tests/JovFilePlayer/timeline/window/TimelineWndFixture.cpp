/*
 * Builds a timeline window on test doubles, feeds it content and reads back what it shows and
 * posts. The constructor prepares services, folders and settings; a test then calls Make, then
 * Bind, and only then AddRange, because each step uses objects the previous one created. Messages
 * gather in the recorders' vectors, and the readers run the Qt event queue before they look.
 */
#include "TimelineWndFixture.h"

#include <QCoreApplication>
#include <algorithm>

#include "ChannelReader.h"
#include "JovFilePlayer/frame/shortcuts/PlayerKBAccelerator.h"
#include "JovFilePlayer/services/marks/CCommandAddInOut.h"
#include "JovFilePlayer/timeline/seekbar/CMarkedSeekBar.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "common/markers/CMarkerManager.h"
#include "platform/text/Path.h"
#include "platform/ui/MainWindow.h"

TimelineWndFixture::TimelineWndFixture()
    : product_(FakeProduct::Create(platform::WideFromPath(folder_.Path()))),
      mainWindow_(std::make_unique<MessageRecorder>(mainMessages_)),
      preview_(std::make_unique<MessageRecorder>(previewMessages_)) {
  services_->dpiOverride = platform::ui::DpiScale{1.0f, 1.0f};
  services_->messageBoxes = &boxes_;
  services_->modal = &modal_;
  product_->thumbnailFolder = platform::WideFromPath(folder_.File("Thumbnails"));
  product_->stillImageFolder = platform::WideFromPath(folder_.File("Still"));
  // EXPECT_EQ rather than ASSERT_EQ, because a fatal assertion contains a return statement that a
  // constructor does not accept.
  EXPECT_EQ(
      CreatePlayerSetting(settings_.ReleaseAndGetAddressOf(), log_.Get(), product_.Get(), [] { return MonitorList{}; }),
      S_OK);
  platform::ui::SetMainWindow(mainWindow_->Handle());
  player_->tracks = {{{0, 3000, Movie()}}};
}

platform::ComPtr<IRovaFileReader> TimelineWndFixture::Movie() {
  return platform::ComPtr<IRovaFileReader>(new ChannelReader(2, true));
}

TimelineWndFixture::~TimelineWndFixture() {
  // The window goes first, while the main window is still registered and the model, player and
  // recorders it was given are alive.
  window_.reset();
  platform::ui::SetMainWindow(nullptr);
}

// Product settings must be in place before this call, since the accelerator and the window receive
// the product here. A failed assertion leaves only this method, so the caller goes on with window_
// still null.
void TimelineWndFixture::Make(int width) {
  ASSERT_EQ(CreatePlayerKBAccelerator(accelerator_.ReleaseAndGetAddressOf(), product_.Get(), log_.Get()), S_OK);
  window_ =
      std::make_unique<CTimeLineWnd>(product_.Get(), settings_.Get(), accelerator_.Get(), log_.Get(), nullptr, clock_);
  window_->SetPreviewWindow(preview_->Handle());
  window_->resize(width, window_->GetPreferredHeight());
  window_->show();
}

// Needs the window from Make. The in/out model, marker manager and file manager are built anew on
// each call, all with the same content key and player.
void TimelineWndFixture::Bind(BOOL movieMode, INT recording, INT offset) {
  model_ = std::make_shared<CInOutManager>(log_.Get(), product_.Get(), kContentKey, player_.Get(), 0);
  ASSERT_EQ(CreateMarkerManager(markers_.ReleaseAndGetAddressOf(), log_.Get(), settings_.Get(),
                                product_->stillImageFolder, kContentKey, player_.Get(), 0),
            S_OK);
  files_ = std::make_shared<CTimeLineFileManager>(log_.Get(), product_.Get(), settings_.Get(), kContentKey,
                                                  player_.Get(), std::vector<std::wstring>{L"Endoscope", L""},
                                                  [](IRovaFileReader**) { return E_NOTIMPL; });
  EXPECT_TRUE(SUCCEEDED(files_->Refresh(nullptr)));
  window_->SetContent(player_.Get(), model_, markers_.Get(), files_, offset, nullptr, movieMode, recording);
  // The preferred height is asked for again now that the window has content; the width stays as it
  // was.
  window_->resize(window_->width(), window_->GetPreferredHeight());
  QCoreApplication::processEvents();
}

void TimelineWndFixture::Unbind() {
  window_->ClearContent();
  player_->cleared = true;
}

// The log is not cleared here, so a later call returns earlier messages too: wParams 5 and then 7
// give {5, 7}.
std::vector<WPARAM> TimelineWndFixture::Posted(UINT message) {
  QCoreApplication::processEvents();
  std::vector<WPARAM> found;
  for (const RecordedMessage& recorded : mainMessages_)
    if (recorded.message == message) found.push_back(recorded.wParam);
  return found;
}

// The log must come by reference, because running the queue can append to it just before the
// search.
std::vector<RecordedMessage> TimelineWndFixture::PostedTo(const std::vector<RecordedMessage>& log, UINT message) {
  QCoreApplication::processEvents();
  std::vector<RecordedMessage> found;
  for (const RecordedMessage& recorded : log)
    if (recorded.message == message) found.push_back(recorded);
  return found;
}

QWidget* TimelineWndFixture::Control(UINT id) const {
  const std::vector<QWidget*> controls = window_->ToolControls(id);
  return controls.empty() ? nullptr : controls.front();
}

std::vector<UINT> TimelineWndFixture::ShownRow() const {
  std::vector<QWidget*> shown;
  for (QWidget* child : window_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    // toUInt gives 0 for a name that is not a number, so such children drop out below.
    const UINT id = child->objectName().toUInt();
    if (child->isVisible() && id != 0 && id != static_cast<UINT>(CMarkedSeekBar::kControlId) &&
        id != CTimeLineWnd::kHeaderId)
      shown.push_back(child);
  }
  // findChildren does not order by position, so the row is sorted by x: controls at 40 and 8 come
  // back as 8, 40.
  std::sort(shown.begin(), shown.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
  std::vector<UINT> ids;
  for (QWidget* control : shown) ids.push_back(control->objectName().toUInt());
  return ids;
}

void TimelineWndFixture::AddRange(INT track, INT in, INT out) {
  ASSERT_EQ(model_->Execute(std::make_shared<CCommandAddInOut>(model_, track, in, out)), S_OK);
}
