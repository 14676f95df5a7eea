/*
 * Ties a tool row, a time-code panel, a header and a seek bar to one player. Clicks arrive through
 * OnCommand, posted messages and the cursor timer through OnMessage, and the seek bar's moves
 * through OnSeekBarNotify. Moves during a drag are queued with seekWorker_, while single jumps go
 * through SetPlayerPosition, which cancels the queue first. sentTo_ and pausedScreen_ are shared
 * by these paths and decide whether a frame read from the player may move the cursor. Layout has a
 * fixed order: UpdateIndicatorRect places the panel, then LayOutRow fills the space left of it.
 */
#include "JovFilePlayer/timeline/window/CTimeLineWnd.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "JovFilePlayer/dialogs/audio/CDlgAudioVolume.h"
#include "JovFilePlayer/dialogs/jump/CDlgTCJump.h"
#include "JovFilePlayer/frame/controls/CBmpMenuButton.h"
#include "JovFilePlayer/services/marks/InOutMessages.h"
#include "JovFilePlayer/timeline/files/CTimeLineFileManager.h"
#include "JovFilePlayer/timeline/header/CTimeLineHeader.h"
#include "JovFilePlayer/timeline/seekbar/CMarkedSeekBar.h"
#include "JovFilePlayer/timeline/timecode/TimeCodeDisplay.h"
#include "JovFilePlayer/timeline/window/TimelinePlayback.h"
#include "RovaVideoInfo.h"
#include "common/ui/CBmpButton.h"
#include "common/ui/CDarkSliderCtrl.h"
#include "common/ui/PngResource.h"
#include "common/ui/ScaledUiFont.h"
#include "platform/ui/MainWindow.h"
#include "platform/ui/MessageBridge.h"
#include "platform/ui/Timers.h"

namespace {

const QColor kDark(0x2E, 0x2E, 0x2E);
const QColor kText(0xF0, 0xF0, 0xF0);

// The panel's pictures: without and with the frame field, and the same in
// the recording look.
enum PanelPicture { PanelPlain, PanelWithFrames, PanelRecording, PanelRecordingWithFrames };
// Indexed by PanelPicture, so the order here has to match the enum.
constexpr UINT kPanelPictureIds[] = {389, 497, 527, 528};
constexpr UINT kSeparatorImage = 475;

}  // namespace

// The creation order matters. Menus come before the tool controls because AddMenuButton is handed
// ButtonMenu(n), an unchecked index into buttonMenus_. The seek bar comes before the header, which
// takes it as an argument. UpdateIndicatorRect needs the height of pause_, and RebuildToolButtons
// needs the panel that it places.
CTimeLineWnd::CTimeLineWnd(IJovProductPlayerSetting* product, IJovPlayerSetting* settings,
                           IJovKBAccelerator* accelerator, IJovLogWriter* log, QWidget* parent,
                           std::shared_ptr<TimelineClock> clock)
    : QWidget(parent),
      product_(product),
      settings_(settings),
      accelerator_(accelerator),
      log_(log),
      clock_(std::move(clock)),
      commands_(*this, *this),
      seekWorker_(clock_) {
  setObjectName(QStringLiteral("CTimeLineWnd"));
  // Qt no longer clears the background with this attribute, so paintEvent has to fill the whole
  // exposed area itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::ClickFocus);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, kDark);
  colours.setColor(QPalette::WindowText, kText);
  colours.setColor(QPalette::ButtonText, kText);
  setPalette(colours);
  // Read before any control is made, since the combo box and the slider multiply their sizes by
  // these factors.
  GetDpiScale(platform::ui::HandleOf(this), scaleX_, scaleY_);
  // A picture that cannot be loaded leaves its part blank.
  for (int i = 0; i < 4; ++i) (void)LoadPngResourceAsImage(nullptr, kPanelPictureIds[i], panelImages_[i]);

  CreateCommands();
  CreateButtonMenus();
  CreateToolControls();
  seekBar_ = std::make_shared<CMarkedSeekBar>(product_.Get(), settings_.Get(), log_.Get(), this);
  // The bar keeps a plain pointer to this window and hands it back as the context of the static
  // OnSeekBarNotify.
  seekBar_->SetNotifyCallback(&CTimeLineWnd::OnSeekBarNotify, this);
  header_ = new CTimeLineHeader(log_.Get(), product_.Get(), settings_.Get(), accelerator_.Get(), seekBar_, this);
  header_->setObjectName(QString::number(kHeaderId));
  UpdateIndicatorRect();
  RebuildToolButtons(false);

  platform::ui::SetTimer(platform::ui::HandleOf(this), kCursorTimer, kCursorTimerMs);
  // A worker that does not start is logged and construction goes on.
  if (!seekWorker_.Start()) log_.Error(L"SeekControlThread cannot start");
  UpdateCommandUI();
}

CTimeLineWnd::~CTimeLineWnd() {
  // Stopped before anything is torn down, because the worker calls the player from its own thread.
  seekWorker_.Stop();
  platform::ui::KillTimer(platform::ui::HandleOf(this), kCursorTimer);
  // The header borrows the bar: it goes first, then the bar with its workers.
  delete header_;
  header_ = nullptr;
  seekBar_.reset();
}

// Creation order is part of the contract: ToolControls returns controls in this order, and
// LayOutRow recognises a placed pair by its first control. pauseFace_ must therefore be made
// before playFace_, and volumeFace_ before mutedFace_. Controls of features the product lacks are
// not created, and LayOutRow skips their rows.
void CTimeLineWnd::CreateToolControls() {
  if (product_ && product_->IsPlayerFeatureEnabled(kFeatureLayoutButtons)) {
    AddBitmapButton(ID_TIMELINE_LAYOUT_EQUAL, 436);
    AddBitmapButton(ID_TIMELINE_LAYOUT_MAIN, 437);
    AddBitmapButton(ID_TIMELINE_LAYOUT_PIP, 439);
    AddBitmapButton(ID_TIMELINE_LAYOUT_SELECTED, 438);
  }
  // Shares its id with playFace_ below; UpdatePlayPauseFaces shows one of the two. pause_ on the
  // next line is a separate command and also gives the row its reference height.
  pauseFace_ = AddBitmapButton(ID_TIMELINE_PLAY_PAUSE, 413);
  pause_ = AddBitmapButton(ID_TIMELINE_PAUSE, 413);
  AddBitmapButton(ID_TIMELINE_REWIND, 417);
  AddBitmapButton(ID_TIMELINE_FAST_FORWARD, 392);
  AddBitmapButton(ID_TIMELINE_PREV_FRAME, 531);
  AddBitmapButton(ID_TIMELINE_NEXT_FRAME, 530);
  AddBitmapButton(ID_TIMELINE_JUMP_BACKWARD, 308);
  AddBitmapButton(ID_TIMELINE_JUMP_FORWARD, 494);
  AddBitmapButton(ID_TIMELINE_PREV_MARK, 419);
  AddBitmapButton(ID_TIMELINE_NEXT_MARK, 418);
  AddBitmapButton(ID_TIMELINE_SPLIT_IN_OUT, 525);
  const bool annotation = product_ && product_->IsPlayerFeatureEnabled(kFeatureAnnotation);
  // Either feature brings the composite still button, while the annotation button needs its own
  // feature.
  if (annotation || (product_ && product_->IsPlayerFeatureEnabled(kFeatureCompositeStill)))
    AddBitmapButton(ID_TIMELINE_SAVE_COMPOSITE_STILL, 498);
  if (annotation) AddBitmapButton(ID_TIMELINE_ANNOTATION, 465);
  volumeFace_ = AddBitmapButton(ID_TIMELINE_VOLUME, 480);
  mutedFace_ = AddBitmapButton(ID_TIMELINE_VOLUME, 479);

  playFace_ = AddMenuButton(ID_TIMELINE_PLAY_PAUSE, 414, ButtonMenu(0));
  AddMenuButton(ID_TIMELINE_PLAY, 414, ButtonMenu(0));
  AddMenuButton(ID_TIMELINE_REPEAT, 416, ButtonMenu(1));
  // The IN and OUT faces run the edit the product prefers; the drop-down offers the other.
  if (product_ && product_->IsPlayerFeatureEnabled(kFeatureChangeInOut)) {
    AddMenuButton(ID_TIMELINE_MOVE_IN, 409, ButtonMenu(5));
    AddMenuButton(ID_TIMELINE_MOVE_OUT, 412, ButtonMenu(6));
  } else {
    AddMenuButton(ID_TIMELINE_SET_IN, 409, ButtonMenu(2));
    AddMenuButton(ID_TIMELINE_SET_OUT, 412, ButtonMenu(3));
  }
  if (product_ && product_->IsPlayerFeatureEnabled(kFeatureLayoutButtons))
    AddMenuButton(ID_TIMELINE_SAVE_STILL, 425, ButtonMenu(4));
  else
    AddBitmapButton(ID_TIMELINE_SAVE_STILL, 425);
  CreateJumpPeriodCombo();
  CreateSpeedSlider();
}

// The id is captured by value, so two buttons made with the same id run the same command.
CBmpButton* CTimeLineWnd::AddBitmapButton(UINT id, UINT image) {
  auto* button = new CBmpButton(nullptr, this);
  (void)button->LoadImageStrip(image);
  connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
  AddControl(id, button);
  return button;
}

CBmpMenuButton* CTimeLineWnd::AddMenuButton(UINT id, UINT image, QMenu* menu) {
  auto* button = new CBmpMenuButton(nullptr, this);
  (void)button->LoadImageStrips(image);  // a failed load leaves the button as it was
  button->SetMenu(menu);
  // The face sends the button's own command; the drop-down's items are commands of their own.
  button->SetDefaultClick(true);
  connect(button, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
  AddControl(id, button);
  return button;
}

// A list of pairs rather than a map, because two faces may share one id. The object name is the id
// in decimal.
void CTimeLineWnd::AddControl(UINT id, QWidget* control) {
  control->setObjectName(QString::number(id));
  controls_.emplace_back(id, control);
}

// Each item carries its seconds as data, so the stored setting is matched by number and not by the
// translated text.
void CTimeLineWnd::CreateJumpPeriodCombo() {
  jumpPeriod_ = new QComboBox(this);
  const bool japanese = QLocale().language() == QLocale::Japanese;
  // At a scale of 1.5 the width is 90 for Japanese and 120 for other languages.
  jumpPeriod_->setFixedWidth(static_cast<int>((japanese ? 60 : 80) * scaleX_));
  for (const INT seconds : kJumpPeriods)
    jumpPeriod_->addItem(QString::fromStdWString(JumpPeriodText(seconds)), seconds);
  const INT stored = settings_ ? settings_->GetTimelineJumpPeriodSec() : kJumpPeriods[0];
  // findData gives -1 for a stored period that is not in the list, and max turns that into the
  // first entry.
  jumpPeriod_->setCurrentIndex(std::max(0, jumpPeriod_->findData(stored)));
  jumpPeriod_->setEnabled(false);
  // activated fires on a choice by the user and not on setCurrentIndex, so selecting the stored
  // period above does not write the setting back.
  connect(jumpPeriod_, &QComboBox::activated, this, [this](int index) {
    // A setting the document cannot take keeps its value before.
    if (settings_) (void)settings_->SetTimelineJumpPeriodSec(jumpPeriod_->itemData(index).toInt());
  });
  AddControl(ID_TIMELINE_JUMP_PERIOD, jumpPeriod_);
}

// Slider positions are indexes into kSpeedSliderCodes, hence the range from 0 to its size minus
// one. The slider stays disabled until SetContent finds frames.
void CTimeLineWnd::CreateSpeedSlider() {
  speedSlider_ = new CDarkSliderCtrl(this);
  speedSlider_->resize(static_cast<int>(80 * scaleX_), static_cast<int>(20 * scaleY_));
  speedSlider_->setRange(0, static_cast<int>(std::size(kSpeedSliderCodes)) - 1);
  speedSlider_->setValue(kSpeedSliderCentre);
  speedSlider_->setFocusPolicy(Qt::NoFocus);
  speedSlider_->setEnabled(false);
  // At this signal the slider position is already the new one but value() is still the old one, so
  // sliderPosition() is read. setValue does not raise the signal, so recentring the slider does
  // not start a shuttle.
  connect(speedSlider_, &QAbstractSlider::actionTriggered, this,
          [this](int) { OnSpeedSlider(speedSlider_->sliderPosition()); });
  // The wheel over the slider steps frames as over the window, and a
  // release ends the shuttle.
  speedSlider_->installEventFilter(this);
  AddControl(ID_TIMELINE_SPEED_SLIDER, speedSlider_);
}

// The wheel is consumed here, so the slider does not move by it. A release is passed on after the
// recentring, so that the slider can finish its own drag handling.
bool CTimeLineWnd::eventFilter(QObject* watched, QEvent* event) {
  if (watched != speedSlider_) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::Wheel) {
    wheelEvent(static_cast<QWheelEvent*>(event));
    return true;
  }
  if (event->type() == QEvent::MouseButtonRelease) {
    speedSlider_->setValue(kSpeedSliderCentre);
    // A player without an engine has nothing to pause.
    if (player_) (void)player_->PlayPause(FALSE);
  }
  return false;
}

// An id without a control gives an empty list, which LayOutRow takes as a row to skip.
std::vector<QWidget*> CTimeLineWnd::ToolControls(UINT id) const {
  std::vector<QWidget*> found;
  for (const auto& [controlId, control] : controls_)
    if (controlId == id) found.push_back(control);
  return found;
}

// Needs pause_, so it may not be called before CreateToolControls has run.
int CTimeLineWnd::ReferenceHeight() const { return pause_->height(); }

INT CTimeLineWnd::TotalFrames() const {
  INT total = 0;
  // A count that cannot be read stays 0.
  if (player_) (void)player_->GetTotalFrameCount(&total);
  return total;
}

// No player and a failed read both count as stopped, so callers can compare the result without
// checking player_ first.
INT CTimeLineWnd::PlayState() const {
  ::PlayState state = PlayState_Stopped;
  if (!player_ || FAILED(player_->GetPlayState(&state))) return PlayState_Stopped;
  return state;
}

int CTimeLineWnd::GetPreferredHeight() const {
  if (!seekBar_) return 0;
  return TimelinePreferredHeight(ReferenceHeight(), seekBar_->GetRequiredHeight(), movieMode_ == 1, scaleY_);
}

// Replaces all state tied to the content. Positions remembered for the previous player are dropped
// before the seek bar and header are bound, and movieMode_ is set first because the panel, the
// button list and the visibility below depend on it.
void CTimeLineWnd::SetContent(IRovaTimeLineFilePlayer* player, std::shared_ptr<CInOutManager> inOut,
                              IJovMarkerManager* markers, std::shared_ptr<CTimeLineFileManager> files, INT offset,
                              IPaxContentParser* contentParser, BOOL movieMode, INT recording) {
  player_ = platform::ComPtr<IRovaTimeLineFilePlayer>(player);
  files_ = std::move(files);
  timeCodeOffset_ = offset;
  inOut_ = std::move(inOut);
  markers_ = platform::ComPtr<IJovMarkerManager>(markers);
  movieMode_ = movieMode ? 1 : 0;
  recording_ = recording;
  overlayTarget_.reset();
  channelMapReader_.Reset();
  seekWorker_.SetPlayer(player);
  // A target left from the previous player would otherwise keep the cursor from following the new
  // one while it is paused.
  sentTo_ = -1;
  pausedScreen_ = -1;
  (void)seekBar_->SetContent(player, inOut_, markers, files_, offset, contentParser);
  header_->SetFileManager(files_);
  header_->SetPlayer(player);
  if (const auto audio = platform::QueryAs<IRovaPlayerAudioControl>(player); audio && settings_) {
    // A player without audio output takes no volume; the setting keeps it.
    (void)audio->SetVolume(settings_->GetAudioVolume());
    (void)audio->SetMute(settings_->GetAudioMute());
  }
  const bool frames = TotalFrames() != 0;
  jumpPeriod_->setEnabled(frames);
  speedSlider_->setEnabled(frames);
  // This rate, about 29.97, stays when the player gives no format or a rate with a zero second
  // part. A pair of 25 and 1 gives 25.0.
  frameRate_ = 30000.0 / 1001.0;
  platform::ComPtr<IRovaVideoInfo> format;
  if (player && SUCCEEDED(player->GetOutputVideoInfo(format.ReleaseAndGetAddressOf())) && format) {
    const UINT64 rate = format->GetFrameRate();
    if (RovaPairSecond(rate) != 0)
      frameRate_ = static_cast<double>(RovaPairFirst(rate)) / static_cast<double>(RovaPairSecond(rate));
  }
  header_->setVisible(movieMode_ == 1);
  seekBar_->setVisible(movieMode_ == 1);
  // The panel comes and goes with the mode, and the row stops at it.
  UpdateIndicatorRect();
  // Everything is hidden first because LayOutRow touches just the controls in the new list; one
  // that was listed for the other mode would stay on screen.
  RebuildToolButtons(true);
  RebuildStillMenu();
  UpdateVolumeFaces();
  LayOutBands();
  UpdateCommandUI();
  InvalidatePanel();
  update();
}

// The worker lets go of the player before this window does. movieMode_ is kept, so the panel holds
// its place and is repainted without the old content.
void CTimeLineWnd::ClearContent() {
  seekWorker_.SetPlayer(nullptr);
  player_.Reset();
  sentTo_ = -1;
  pausedScreen_ = -1;
  files_.reset();
  inOut_.reset();
  markers_.Reset();
  overlayTarget_.reset();
  channelMapReader_.Reset();
  (void)seekBar_->ClearContent();
  header_->ClearContent();
  jumpPeriod_->setEnabled(false);
  speedSlider_->setEnabled(false);
  RebuildStillMenu();
  UpdateVolumeFaces();
  UpdateCommandUI();
  InvalidatePanel();
}

void CTimeLineWnd::OnRefreshContent() {
  if (markers_) markers_->Refresh();
  seekBar_->update();
  // The frame counter setting selects the panel's picture and so its size, which moves the point
  // where the tool row must stop.
  UpdateIndicatorRect();
  RebuildToolButtons(false);
  update();
}

// The pending drag seek is cancelled first, even without a player, so that an older frame cannot
// be sent after this one. With wait the calling thread blocks while it polls.
void CTimeLineWnd::SetPlayerPosition(INT frame, bool wait) {
  seekWorker_.Cancel();
  if (!player_) return;
  sentTo_ = frame;
  // A seek the player refuses shows as the wait running out below; a
  // position that cannot be read stays as it was (here and below).
  (void)player_->SetCurrentFrame(frame, 0);
  if (wait) {
    const ULONGLONG start = clock_->NowMs();
    // Starting at -1 keeps a failed read from passing for the arrival at frame 0.
    INT current = -1;
    (void)player_->GetCurrentFrame(&current);
    // The elapsed time is tested before each sleep. With sleeps of exactly 50 ms the test still
    // passes at 3000, so the loop gives up at 3050 ms.
    while (current != frame && clock_->NowMs() - start <= kPositionWaitMs) {
      clock_->SleepMs(kPositionPollMs);
      (void)player_->GetCurrentFrame(&current);
    }
    log_.Info(L"SetPlayerPosition. elapsed time %dms", static_cast<int>(clock_->NowMs() - start));
  }
  InvalidatePanel();
}

// Needs a player; OnMessage checks it. Example: the window sent the player to 120 and a finished
// seek is told while the screen shows 100. 100 is remembered in pausedScreen_ and the cursor stays
// at 120. Once 120 is read, sentTo_ is cleared and the cursor is set.
void CTimeLineWnd::CursorToPausedPlayer() {
  INT current = 0;
  // A position that cannot be read counts as the start.
  (void)player_->GetCurrentFrame(&current);
  pausedScreen_ = current;
  // A seek told after this window sent the player on names a frame the
  // player has left; the cursor already names the one it goes to.
  if (sentTo_ >= 0 && current != sentTo_) return;
  sentTo_ = -1;
  seekBar_->SetCursorPosition(current);
  InvalidatePanel();
}

// Needs a player. The first paused tick just records the frame, as pausedScreen_ is still -1. If
// the screen then goes from 200 to 201 with nothing sent, the cursor moves to 201.
void CTimeLineWnd::FollowPausedScreen() {
  INT current = 0;
  if (FAILED(player_->GetCurrentFrame(&current))) return;
  if (current == sentTo_) sentTo_ = -1;
  const bool changed = pausedScreen_ >= 0 && current != pausedScreen_;
  pausedScreen_ = current;
  // Example: a drag sent the player to 300. A change from 200 to 250 is ignored because sentTo_ is
  // still 300; on reaching 300 the target is cleared and the cursor is already there.
  if (!changed || sentTo_ >= 0 || current == seekBar_->GetCursor()) return;
  seekBar_->SetCursorPosition(current);
  InvalidatePanel();
}

// The cursor moves at once and the player follows without a wait. Until it arrives, sentTo_ keeps
// the frames passed on the way from pulling the cursor back.
void CTimeLineWnd::MoveTo(INT frame) {
  seekBar_->SetCursorPosition(frame);
  SetPlayerPosition(frame, false);
}

void CTimeLineWnd::OnSeekBarNotify(INT code, INT value, INT, void* context) {
  static_cast<CTimeLineWnd*>(context)->OnSeekBarNotify(code, value);
}

// During a drag the player shows the dragged frame while savedCursor_ holds where the cursor stood
// at the start. The end of the drag sends the player back there.
void CTimeLineWnd::OnSeekBarNotify(INT code, INT frame) {
  switch (code) {
    case SeekBarNotify_CursorMoved:
    case SeekBarNotify_InMoved:
    case SeekBarNotify_OutMoved:
      // Set by hand because the worker's seeks do not pass through SetPlayerPosition, which
      // otherwise records the target.
      sentTo_ = frame;
      seekWorker_.Request(frame);
      break;
    case SeekBarNotify_DragStarted:
      savedCursor_ = static_cast<INT>(seekBar_->GetCursor());
      break;
    case SeekBarNotify_DragEnded:
      // An end without its start has no cursor to return the player to.
      if (savedCursor_ >= 0) SetPlayerPosition(savedCursor_, true);
      savedCursor_ = -1;
      break;
    case SeekBarNotify_MarkerClicked:
      MoveTo(frame);
      break;
    default:
      break;
  }
  InvalidatePanel();
}

// Takes posted messages as well as the cursor timer and returns 0 for each of them. frame is
// meaningful for the two jump messages, whose wParam is a frame number.
LRESULT CTimeLineWnd::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  const INT frame = static_cast<INT>(wParam);
  switch (message) {
    case WM_COMMAND:
      OnCommand(static_cast<UINT>(wParam & 0xFFFF));
      break;
    case WM_TIMER:
      if (wParam != kCursorTimer || !player_) break;
      if (PlayState() == PlayState_Paused) {
        FollowPausedScreen();
      } else if (PlayState() == PlayState_Playing) {
        // During playback the cursor follows the player freely, so no target may hold it back.
        // Resetting pausedScreen_ makes the next pause start from a fresh frame.
        sentTo_ = -1;
        pausedScreen_ = -1;
        INT current = 0;
        // A position that cannot be read counts as the start.
        (void)player_->GetCurrentFrame(&current);
        // Ticks come more often than frames change at usual rates, so an unchanged position costs
        // no repaint.
        if (current != seekBar_->GetCursor()) {
          seekBar_->SetCursorPosition(current);
          InvalidatePanel();
        }
      }
      break;
    case WM_INOUT_CHANGED:
    case WM_MARKER_LIST_CHANGED:
      seekBar_->update();
      break;
    case kJumpMessage:
    case kJumpAndPlayMessage:
      // With 100 frames 0 to 99 pass. An empty timeline has a total of 0 and rejects every jump.
      if (frame >= 0 && frame < seekBar_->GetTotalFrames()) {
        MoveTo(frame);
        if (message == kJumpAndPlayMessage) {
          SetRepeat(false);
          PlaySectionAt(frame);
        }
      }
      break;
    case kPausedMessage:
    case kSeekDoneMessage:
      // A pause stops where the player was playing, past anything sent before.
      if (message == kPausedMessage) sentTo_ = -1;
      // A seek finished during playback is left alone, as the timer moves the cursor then.
      if (player_ && (message == kPausedMessage || PlayState() == PlayState_Paused)) CursorToPausedPlayer();
      break;
    case CDlgAudioVolume::kClosedMessage:
      UpdateVolumeFaces();
      break;
    case WM_SEEKBAR_CONTEXT_MENU:
      // The halves are cast to short to keep their sign: 0xFFF6 is -10, as happens on a screen
      // left of or above the primary one.
      OpenSeekBarContextMenu(QPoint(static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)));
      break;
    case WM_SEEKBAR_ZOOM_STEP:
      header_->OnMessage(WM_SEEKBAR_ZOOM_STEP, wParam, lParam);
      break;
    case kPlayStateMessage:
      UpdatePlayPauseFaces();
      break;
    default:
      break;
  }
  return 0;
}

// Merges the user's stored list with the defaults for the current mode and product, then lays the
// row out.
void CTimeLineWnd::RebuildToolButtons(bool hideFirst) {
  if (hideFirst) {
    for (const auto& entry : controls_) entry.second->hide();
    for (CBmpButton* separator : separators_) separator->hide();
  }
  CONDITION_TLBUTTON_LIST stored;
  // A list that cannot be read leaves the default buttons.
  if (settings_) (void)settings_->GetConditionTLButtonList(movieMode_ == 1 ? TRUE : FALSE, stored);
  APP_CONDITION_TLBUTTON_LIST defaults;
  if (movieMode_ == 1)
    BuildTimelineButtons(product_.Get(), defaults);
  else
    BuildOverlayToolButtons(product_.Get(), defaults);
  buttonList_ = MergeTimelineButtons(stored, std::move(defaults));
  const auto separators = static_cast<std::size_t>(
      std::count_if(buttonList_.begin(), buttonList_.end(),
                    [](const APP_CONDITION_TLBUTTON_PTR& row) { return row->controlId == ID_TIMELINE_SEPARATOR; }));
  // The pool of separators grows to the number of separator rows and never shrinks; LayOutRow
  // hides the surplus. LayOutRow relies on there being at least one button for each such row.
  while (separators_.size() < separators) {
    auto* separator = new CBmpButton(nullptr, this);
    separator->setObjectName(QString::number(ID_TIMELINE_SEPARATOR));
    (void)separator->LoadImageStrip(kSeparatorImage);
    separators_.push_back(separator);
  }
  for (const auto& [id, control] : controls_) control->setToolTip(QString::fromStdWString(ToolTipText(id)));
  LayOutRow();
}

// Works in two passes: it collects the width and shown flag of each usable row, then applies the
// places that LayOutToolRow returns. entries and items are filled together, so one index serves
// entries, items and places.
void CTimeLineWnd::LayOutRow() {
  const int height = ReferenceHeight();
  // Without a panel the row may use the full width; with one it ends 6 pixels before the panel.
  const int right = panel_ ? panel_->rect.left() - 6 : width();
  // Each entry stands for its control, the pair of faces, or a separator;
  // the separator buttons are alike and go to the placed separators in turn.
  struct Entry {
    std::vector<QWidget*> controls;
    bool separator = false;
  };
  std::vector<Entry> entries;
  std::vector<ToolRowItem> items;
  for (const APP_CONDITION_TLBUTTON_PTR& row : buttonList_) {
    Entry entry;
    entry.separator = row->controlId == ID_TIMELINE_SEPARATOR;
    if (entry.separator) {
      if (separators_.empty()) continue;
    } else {
      entry.controls = ToolControls(row->controlId);
      if (entry.controls.empty()) continue;
      // Just these two ids stand for a pair of faces. For the others the first control made is
      // kept.
      if (row->controlId != ID_TIMELINE_PLAY_PAUSE && row->controlId != ID_TIMELINE_VOLUME)
        entry.controls.erase(entry.controls.begin() + 1, entry.controls.end());
    }
    int widest = entry.separator ? separators_.front()->width() : 0;
    // Both faces of a pair use one place, so it takes the wider: faces of 40 and 52 pixels reserve
    // 52.
    for (QWidget* control : entry.controls) widest = std::max(widest, control->width());
    items.push_back({widest, row->show != 0});
    entries.push_back(std::move(entry));
  }
  const std::vector<std::optional<int>> places = LayOutToolRow(items, right, scaleX_);
  std::size_t nextSeparator = 0;
  playPausePlaced_ = false;
  volumePlaced_ = false;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    std::vector<QWidget*> controls = entries[i].controls;
    if (entries[i].separator) {
      // A separator without a place uses up no button, so the placed ones take the pool's buttons
      // without gaps.
      if (!places[i]) continue;
      controls = {separators_[nextSeparator++]};
    }
    for (QWidget* control : controls) {
      if (places[i]) control->move(*places[i], ToolRowTop(height, control->height(), scaleY_));
      // This shows both faces of a placed pair for the moment; the two Update calls at the end
      // leave one visible.
      control->setVisible(places[i].has_value());
    }
    // Works because pauseFace_ is created before playFace_ and is thus the front of the pair; the
    // same holds for volumeFace_.
    if (places[i] && controls.front() == pauseFace_) playPausePlaced_ = true;
    if (places[i] && controls.front() == volumeFace_) volumePlaced_ = true;
  }
  for (std::size_t i = nextSeparator; i < separators_.size(); ++i) separators_[i]->hide();
  UpdateVolumeFaces();
  UpdatePlayPauseFaces();
}

void CTimeLineWnd::UpdateVolumeFaces() {
  if (!volumePlaced_) {
    volumeFace_->hide();
    mutedFace_->hide();
    return;
  }
  bool muted = settings_ && settings_->GetAudioMute() != 0;
  // The player's own mute state wins when it has audio control; the stored setting stands in
  // otherwise.
  if (const auto audio = platform::QueryAs<IRovaPlayerAudioControl>(player_.Get())) muted = audio->GetMute() != 0;
  mutedFace_->setVisible(muted);
  volumeFace_->setVisible(!muted);
}

void CTimeLineWnd::UpdatePlayPauseFaces() {
  if (!playPausePlaced_) {
    pauseFace_->hide();
    playFace_->hide();
    return;
  }
  const bool playing = PlayState() == PlayState_Playing;
  pauseFace_->setVisible(playing);
  playFace_->setVisible(!playing);
}

// Sets panel_ for movies and clears it in still mode, and an empty panel_ is what PanelRect,
// InvalidatePanel and LayOutRow go by. The size comes from the plain pictures even while
// recording, since the recording look is drawn into the same place.
void CTimeLineWnd::UpdateIndicatorRect() {
  if (movieMode_ != 1) {
    panel_.reset();
    return;
  }
  const bool frames = settings_ && settings_->GetRcCounterFrame() != 0;
  const std::shared_ptr<QImage>& image = panelImages_[frames ? PanelWithFrames : PanelPlain];
  panel_ = PlaceTimeCodePanel(width(), ReferenceHeight(), image ? image->size() : QSize(), scaleX_, scaleY_);
}

std::optional<QRect> CTimeLineWnd::PanelRect() const {
  if (!panel_) return std::nullopt;
  return panel_->rect;
}

void CTimeLineWnd::LayOutBands() {
  const TimelineBands bands = PlaceTimelineBands(width(), ReferenceHeight(), header_->sizeHint().width(),
                                                 seekBar_->GetRequiredHeight(), scaleX_, scaleY_);
  header_->setGeometry(bands.header);
  seekBar_->setGeometry(bands.seekBar);
}

void CTimeLineWnd::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The panel moves with the right edge, so it is placed before the row that ends at it.
  UpdateIndicatorRect();
  LayOutRow();
  LayOutBands();
}

// Without a format the rate is passed as 0 over 1. The display settings are read on each call, so
// a changed setting shows at the next repaint.
std::pair<std::wstring, std::wstring> CTimeLineWnd::PanelTexts() const {
  INT numerator = 0;
  INT denominator = 1;
  platform::ComPtr<IRovaVideoInfo> format;
  if (player_ && SUCCEEDED(player_->GetOutputVideoInfo(format.ReleaseAndGetAddressOf())) && format) {
    numerator = static_cast<INT>(RovaPairFirst(format->GetFrameRate()));
    denominator = static_cast<INT>(RovaPairSecond(format->GetFrameRate()));
  }
  const TimeCodeDisplay display = TimeCodeDisplay::Read(settings_.Get());
  // The offset goes into the position and not into the duration, which is a length and has no time
  // of day.
  return {display.Position(static_cast<INT>(seekBar_->GetCursor()), timeCodeOffset_, numerator, denominator),
          display.Duration(static_cast<INT>(seekBar_->GetTotalFrames()), numerator, denominator)};
}

void CTimeLineWnd::InvalidatePanel() {
  if (!panel_) return;
  update(panel_->rect);
  // The painted panel's text for assistive tools.
  const auto [current, total] = PanelTexts();
  setAccessibleDescription(
      QStringLiteral("CUR %1 TOTAL %2").arg(QString::fromStdWString(current), QString::fromStdWString(total)));
}

void CTimeLineWnd::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), kDark);
  // A repaint that misses the panel skips reading the settings and formatting the texts.
  if (movieMode_ == 1 && panel_ && event->region().intersects(panel_->rect)) PaintPanel(painter);
}

// Called with panel_ set, as paintEvent checks. The recording look needs both the setting and a
// content that is still being written.
void CTimeLineWnd::PaintPanel(QPainter& painter) {
  const bool frames = settings_ && settings_->GetRcCounterFrame() != 0;
  const bool recordingLook = settings_ && settings_->GetRecordIndicateTimeCodeBG() != 0 && recording_ == 1;
  const std::shared_ptr<QImage>& image =
      panelImages_[recordingLook ? (frames ? PanelRecordingWithFrames : PanelRecording)
                                 : (frames ? PanelWithFrames : PanelPlain)];
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (image) painter.drawImage(panel_->picture, *image);
  // The fonts are made at the first paint and kept, so the scale they were made with stays for the
  // life of the window.
  if (!labelFont_) {
    labelFont_ = std::make_unique<QFont>();
    valueFont_ = std::make_unique<QFont>();
    CreateScaledUIFont(platform::ui::HandleOf(this), *labelFont_, static_cast<int>(7 * scaleX_), 500);
    CreateScaledUIFont(platform::ui::HandleOf(this), *valueFont_, static_cast<int>(9 * scaleX_), 500);
  }
  painter.setPen(Qt::white);
  const auto text = [&](const QFont& font, QPoint at, const QString& shown) {
    painter.setFont(font);
    // QRect::right() is the last column inside, hence the + 1. For a picture ending at column 199
    // and text at 60 the width is 140, covering 60 to 199.
    painter.drawText(QRect(at, QSize(panel_->picture.right() - at.x() + 1, QFontMetrics(font).height())),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
  };
  text(*labelFont_, panel_->labelAt(0), QStringLiteral("CUR"));
  text(*labelFont_, panel_->labelAt(1), QStringLiteral("TOTAL"));
  const auto [current, total] = PanelTexts();
  text(*valueFont_, panel_->valueAt(0), QString::fromStdWString(current));
  text(*valueFont_, panel_->valueAt(1), QString::fromStdWString(total));
}

// One event moves one frame, whatever the size of its delta. With 100 frames the cursor stops at
// 99 and 0, and with none both tests fail. The event is accepted at the ends too, so it does not
// go on to the parent.
void CTimeLineWnd::wheelEvent(QWheelEvent* event) {
  const INT cursor = static_cast<INT>(seekBar_->GetCursor());
  const INT length = static_cast<INT>(seekBar_->GetTotalFrames());
  if (event->angleDelta().y() <= 0) {
    if (cursor < length - 1) MoveTo(cursor + 1);
  } else if (cursor > 0) {
    MoveTo(cursor - 1);
  }
  event->accept();
}

void CTimeLineWnd::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  if (event->button() == Qt::LeftButton && product_ && product_->IsPlayerFeatureEnabled(kFeatureJumpDialog) && panel_ &&
      panel_->valueRect().contains(event->position().toPoint()) && player_) {
    // Opened by a left click on the time values. DoModal returns when the dialog has closed, and
    // the focus is then taken back so that keys reach this window again.
    CDlgTCJump jump(this, player_.Get(), settings_.Get(), timeCodeOffset_);
    jump.DoModal();
    setFocus(Qt::OtherFocusReason);
  }
  QWidget::mousePressEvent(event);
}

// Alt+F4 is handed to the main window and accepted here, so it goes no further from this widget.
void CTimeLineWnd::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F4 && (event->modifiers() & Qt::AltModifier)) {
    PostToMainWindow(kCloseKeyMessage, 0, 0);
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Posting returns at once; the main window handles the message later, after the current handler is
// done.
void CTimeLineWnd::PostToMainWindow(UINT message, WPARAM wParam, LPARAM lParam) const {
  platform::ui::PostMessage(platform::ui::MainWindow(), message, wParam, lParam);
}
