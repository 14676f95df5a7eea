/*
 * Turns player, file and settings state into track labels, and clicks, menu choices and slider
 * moves into calls on the player, the settings and the seek bar. SetPlayer derives divisors_ from
 * the frame count and rate; a slider position is an index into that list, and ApplyZoom divides
 * the frame count by the entry to get the view length. Painting, hit testing and tool tips each
 * compute their rows anew through Rows(), so labels and clicks agree on the same geometry. Wider
 * effects, such as a new pane layout or track selection, reach the main window as posted messages.
 */
#include "JovFilePlayer/timeline/header/CTimeLineHeader.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>
#include <chrono>
#include <thread>

#include "JovFilePlayer/timeline/files/CTimeLineFileManager.h"
#include "JovFilePlayer/timeline/header/ThreeSlice.h"
#include "RovaVideoInfo.h"
#include "common/ui/CDarkSliderCtrl.h"
#include "common/ui/PngResource.h"
#include "common/ui/ScaledUiFont.h"
#include "platform/text/Format.h"
#include "platform/ui/MainWindow.h"
#include "platform/ui/MessageBridge.h"
#include "platform/win/Thread.h"

namespace {

const QColor kDark(0x2E, 0x2E, 0x2E);
const QColor kText(0xF0, 0xF0, 0xF0);

// The index is the height type that the settings store, and also the offset of the menu command
// from the first id of its group: type 2 is "Large".
constexpr const wchar_t* kHeightTexts[CTimeLineHeader::kHeightTypes] = {L"Small", L"Normal", L"Large", L"Larger",
                                                                        L"Largest"};
// MoveCursorNearEnd sleeps this long between two looks at the player, so a seek that never arrives
// is given up after about 60 looks.
constexpr int kNearEndPollMs = 50;
constexpr ULONGLONG kNearEndWaitMs = 3000;

// Both outputs are cleared first, so a null player or an unreadable format leaves 0 and 0. A rate
// pair of 30000 and 1001 gives numerator 30000 and denominator 1001.
void ReadRate(IRovaTimeLineFilePlayer* player, INT& numerator, INT& denominator) {
  numerator = 0;
  denominator = 0;
  platform::ComPtr<IRovaVideoInfo> format;
  if (!player || FAILED(player->GetOutputVideoInfo(format.ReleaseAndGetAddressOf())) || !format) return;
  numerator = static_cast<INT>(RovaPairFirst(format->GetFrameRate()));
  denominator = static_cast<INT>(RovaPairSecond(format->GetFrameRate()));
}

// 0 stands for no player as well as for an unreadable count; SetPlayer then builds no divisors and
// disables the slider.
INT TotalFrames(IRovaTimeLineFilePlayer* player) {
  INT total = 0;
  // A count that cannot be read stays 0.
  if (player) (void)player->GetTotalFrameCount(&total);
  return total;
}

}  // namespace

CTimeLineHeader::CTimeLineHeader(IJovLogWriter* log, IJovProductPlayerSetting* product, IJovPlayerSetting* settings,
                                 IJovKBAccelerator* accelerator, std::shared_ptr<IHeaderSeekBar> seekBar,
                                 QWidget* parent)
    : QWidget(parent),
      log_(log),
      product_(product),
      settings_(settings),
      accelerator_(accelerator),
      seekBar_(std::move(seekBar)),
      slider_(new CDarkSliderCtrl(this)),
      commands_(*this, *this) {
  // The scale is read once, here; the fonts, the label inset, the slider's place and the rows use
  // the stored values from then on.
  GetDpiScale(platform::ui::HandleOf(this), scaleX_, scaleY_);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, kDark);
  colours.setColor(QPalette::WindowText, kText);
  colours.setColor(QPalette::Text, kText);
  setPalette(colours);
  // A picture that cannot be loaded leaves its part blank.
  (void)LoadPngResourceAsImage(nullptr, kBackgroundImage, background_);
  (void)LoadPngResourceAsImage(nullptr, kLabelImage, labels_);

  slider_->setObjectName(QString::number(kZoomSliderId));
  slider_->setRange(0, 0);
  slider_->setEnabled(false);
  // Only the user's moves zoom: a new range that moves the value does not.
  connect(slider_, &QAbstractSlider::actionTriggered, this, [this] { ApplyZoom(slider_->sliderPosition()); });
  // Every type gets an action in both command groups, and OpenContextMenu relies on that: it uses
  // what Find returns without a null test.
  for (INT type = 0; type < kHeightTypes; ++type) {
    commands_.Add(kFirstTimelineHeightCommand + static_cast<UINT>(type), QString::fromWCharArray(kHeightTexts[type]));
    commands_.Add(kFirstWaveformHeightCommand + static_cast<UINT>(type), QString::fromWCharArray(kHeightTexts[type]));
  }
}

CTimeLineHeader::~CTimeLineHeader() = default;

QSize CTimeLineHeader::sizeHint() const {
  // paintEvent computes the same product for the background, so the picture fills the wanted
  // width. A 101 pixel picture at scale 1.5 gives 151, the fraction being cut off.
  const int width = background_ ? static_cast<int>(static_cast<float>(background_->width()) * scaleX_) : 0;
  return {width, QWidget::sizeHint().height()};
}

void CTimeLineHeader::SetPlayer(IRovaTimeLineFilePlayer* player) {
  player_ = platform::ComPtr<IRovaTimeLineFilePlayer>(player);
  // Emptied before the count is known, so a player without frames leaves no divisor of the one
  // before it and ApplyZoom turns down each position.
  divisors_.clear();
  const INT total = TotalFrames(player_.Get());
  if (total != 0) {
    INT numerator = 0;
    INT denominator = 0;
    ReadRate(player_.Get(), numerator, denominator);
    divisors_ = MakeZoomDivisors(total, numerator, denominator);
    // Positions are indices into divisors_: eight divisors give the range 0 to 7.
    slider_->setRange(0, static_cast<int>(divisors_.size()) - 1);
    slider_->setEnabled(true);
  } else {
    slider_->setEnabled(false);
  }
  update();
}

void CTimeLineHeader::SetFileManager(std::shared_ptr<CTimeLineFileManager> files) {
  files_ = std::move(files);
  update();
}

// The seek bar's view length is left as it is; with divisors_ empty, later zoom requests return
// early in ApplyZoom.
void CTimeLineHeader::ClearContent() {
  player_.Reset();
  files_.reset();
  divisors_.clear();
  slider_->setRange(0, 0);
  slider_->setValue(0);
  slider_->setEnabled(false);
  update();
}

void CTimeLineHeader::ApplyZoom(INT position) {
  // The bounds test also covers the empty list, and with it the division below, which needs an
  // entry to divide by.
  if (position < 0 || static_cast<size_t>(position) >= divisors_.size() || !seekBar_) return;
  seekBar_->SetViewLength(TotalFrames(player_.Get()) / divisors_[static_cast<size_t>(position)]);
}

// Blocks the calling thread until the player reports the target frame or the wait runs out.
HRESULT CTimeLineHeader::MoveCursorNearEnd() {
  if (!player_) return E_FAIL;
  INT numerator = 0;
  INT denominator = 0;
  ReadRate(player_.Get(), numerator, denominator);
  const INT kept = NearEndFrames(settings_ ? settings_->GetSeekNearEndTimeSecAtOpen() : 0, numerator, denominator);
  const INT total = seekBar_ ? seekBar_->GetTotalFrameCount() : 0;
  // A recording shorter than the kept part gives frame 0. With 9000 frames and 300 kept, the
  // target is 8700.
  const INT target = std::max(total - kept, 0);
  if (seekBar_) {
    // Runs from the last divisor to the first and stops at the first view longer than the kept
    // part. With 9000 frames, 300 kept and a seek bar that takes lengths as given, divisor 30
    // shows 300 frames and is passed over, while divisor 20 shows 450 and is chosen. The length is
    // read back from the seek bar, not assumed.
    for (size_t index = divisors_.size(); index-- > 0;) {
      seekBar_->SetViewLength(total / divisors_[index]);
      if (kept < seekBar_->GetViewLength()) {
        slider_->setValue(static_cast<int>(index));
        // Setting the slider's value in code does not emit actionTriggered, so the zoom has to be
        // applied by hand.
        ApplyZoom(static_cast<INT>(index));
        break;
      }
    }
    seekBar_->SetCursorPosition(target);
  }
  // Taken before the seek, so the time spent inside SetCurrentFrame counts towards the limit and
  // the logged time.
  const ULONGLONG start = platform::GetTickCount64();
  // A seek the player refuses shows as the wait running out below.
  (void)player_->SetCurrentFrame(target, 0);
  for (;;) {
    // The target is at least 0, so a failed read that leaves -1 here cannot pass for arrival.
    INT current = -1;
    (void)player_->GetCurrentFrame(&current);
    if (current == target || platform::GetTickCount64() - start >= kNearEndWaitMs) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(kNearEndPollMs));
  }
  log_.Info(L"move cursor near end. elapsed time %dms", static_cast<INT>(platform::GetTickCount64() - start));
  if (seekBar_) platform::ui::PostMessage(seekBar_->GetWindow(), kScrollMessage, kScrollToEnd, 0);
  // Running out of time is not reported as an error; the log line shows how long the wait took.
  return S_OK;
}

// Empty without a seek bar, whose band and row heights the labels follow. Without settings the
// height type is 1, and without a file manager there are no tracks.
HeaderRows CTimeLineHeader::Rows() const {
  if (!seekBar_) return {};
  return MakeHeaderRows(seekBar_->GetHeaderBandHeight(), seekBar_->GetTrackRowBaseHeight(),
                        settings_ ? settings_->GetTimelineHeightType() : 1, seekBar_->GetWaveformRowHeight(),
                        labels_ ? labels_->width() : 0, scaleX_, files_ ? files_->GetTrackCount() : 0);
}

std::vector<INT> CTimeLineHeader::SelectedTracks() const {
  if (!player_) return {};
  const auto selection = platform::QueryAs<IRovaPlayerTrackSelection>(player_.Get());
  // A player without the selection interface has one selected track, which is returned as a list
  // of one.
  if (!selection) return {player_->GetFirstSelectedTrack()};
  std::vector<INT> tracks;
  const INT count = selection->GetSelectedTrackCount();
  for (INT index = 0; index < count; ++index) tracks.push_back(selection->GetSelectedTrack(index));
  return tracks;
}

// An empty or absent channel name falls back to the number counted from 1, so track 0 reads "CH
// 1".
std::wstring CTimeLineHeader::LabelText(INT track) const {
  if (files_) {
    const std::vector<std::wstring>& names = files_->GetChannelNames();
    if (track >= 0 && static_cast<size_t>(track) < names.size() && !names[static_cast<size_t>(track)].empty())
      return names[static_cast<size_t>(track)];
  }
  return platform::FormatWide(L"CH %d", track + 1);
}

// Needs a player: player_ is used untested, and mousePressEvent checks it first. A toggle on a
// player without the selection interface acts as a plain selection.
void CTimeLineHeader::SelectTrack(INT track, bool toggle) {
  // Read before the selection changes, because the calls below can change which track comes first.
  const INT main = player_->GetFirstSelectedTrack();
  const auto selection = platform::QueryAs<IRovaPlayerTrackSelection>(player_.Get());
  if (selection && toggle) {
    const std::vector<INT> selected = SelectedTracks();
    if (std::find(selected.begin(), selected.end(), track) != selected.end())
      // The last selected track stays (S_FALSE); a track not built is not selected.
      (void)selection->DeselectTrack(track);
    else
      (void)selection->SelectTrack(track);
  } else {
    (void)player_->SelectSingleTrack(track);
  }
  if (track != main) player_->SetMainTrack(track);
  update();
  platform::ui::PostMessage(platform::ui::MainWindow(), kTrackSelectionMessage, 0, 0);
}

void CTimeLineHeader::EnsureFonts() {
  // Both fonts are made together, so testing one is enough.
  if (normalFont_) return;
  const int points = static_cast<int>(9 * scaleX_);
  normalFont_ = std::make_unique<QFont>();
  boldFont_ = std::make_unique<QFont>();
  CreateScaledUIFont(platform::ui::HandleOf(this), *normalFont_, points, 400);
  CreateScaledUIFont(platform::ui::HandleOf(this), *boldFont_, points, 700);
}

void CTimeLineHeader::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kDark);
  if (background_) {
    const int width = static_cast<int>(static_cast<float>(background_->width()) * scaleX_);
    DrawVerticalThreeSlice(painter, *background_, background_->rect(), QRect(0, 0, width, height()), scaleY_);
  }
  if (!labels_) return;
  EnsureFonts();
  const HeaderRows rows = Rows();
  const std::vector<INT> selected = SelectedTracks();
  // Without a player -1 matches no row, so no label is drawn bold.
  const INT first = player_ ? player_->GetFirstSelectedTrack() : -1;
  // The label picture holds two looks side by side: the left half for a track that is not
  // selected, the right half for a selected one.
  const int half = labels_->width() / 2;
  const int inset = static_cast<int>(4 * scaleY_);
  painter.setPen(kText);
  for (INT row = 0; row < rows.count; ++row) {
    const QRect place = rows.RowRect(row);
    const bool isSelected = std::find(selected.begin(), selected.end(), row) != selected.end();
    DrawVerticalThreeSlice(painter, *labels_, QRect(isSelected ? half : 0, 0, half, labels_->height()), place, scaleY_);
    painter.setFont(row == first ? *boldFont_ : *normalFont_);
    painter.drawText(place.adjusted(inset, 0, -inset, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QString::fromStdWString(LabelText(row)));
  }
}

void CTimeLineHeader::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The slider is in no layout, so each resize has to place it.
  slider_->setGeometry(ZoomSliderRect(size(), scaleX_, scaleY_));
}

void CTimeLineHeader::mousePressEvent(QMouseEvent* event) {
  // A click outside the labels counts as a click on track 0.
  if (event->button() == Qt::LeftButton && player_)
    SelectTrack(Rows().RowAt(event->position().toPoint()).value_or(0), (event->modifiers() & Qt::ControlModifier) != 0);
  QWidget::mousePressEvent(event);
}

bool CTimeLineHeader::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  auto* help = static_cast<QHelpEvent*>(event);
  // The row's rectangle goes to showText so that Qt hides the tip once the mouse leaves that
  // label. ToolTipAt looks up the same point again and therefore finds a row too.
  const HeaderRows rows = Rows();
  const std::optional<INT> row = rows.RowAt(help->pos());
  if (row)
    QToolTip::showText(help->globalPos(), QString::fromStdWString(*ToolTipAt(help->pos())), this, rows.RowRect(*row));
  else
    QToolTip::hideText();
  return true;
}

std::optional<std::wstring> CTimeLineHeader::ToolTipAt(QPoint point) const {
  const std::optional<INT> row = Rows().RowAt(point);
  if (!row) return std::nullopt;
  return LabelText(*row);
}

void CTimeLineHeader::contextMenuEvent(QContextMenuEvent* event) { OpenContextMenu(event->globalPos()); }

QMenu* CTimeLineHeader::OpenContextMenu(QPoint global) {
  if (!player_) return nullptr;
  // popup returns while the menu is still open, so the menu must outlive this call; it is deleted
  // at the next opening or with this widget.
  delete menu_;
  menu_ = new QMenu(this);
  menu_->setObjectName(QStringLiteral("Header"));
  const auto addChoices = [this](QMenu& menu, UINT first, INT current) {
    for (INT type = 0; type < kHeightTypes; ++type) {
      QAction* action = commands_.Find(first + static_cast<UINT>(type));
      action->setCheckable(true);
      action->setChecked(type == current);
      menu.addAction(action);
    }
  };
  addChoices(*menu_->addMenu(QStringLiteral("Timeline height")), kFirstTimelineHeightCommand,
             settings_ ? settings_->GetTimelineHeightType() : 1);
  // settings_ is tested here because both the show type and the current height are read from it.
  if (product_ && product_->IsPlayerFeatureEnabled(kWaveformFeature) && settings_ &&
      settings_->GetWaveformShowType() == 2)
    addChoices(*menu_->addMenu(QStringLiteral("Waveform height")), kFirstWaveformHeightCommand,
               settings_->GetWaveformHeightType());
  // Comes after the submenus are filled, so the accelerator gets the complete menu.
  if (accelerator_) accelerator_->UpdateMenuText(menu_);
  menu_->popup(global);
  return menu_;
}

bool CTimeLineHeader::OnCommand(UINT id) {
  // Each group spans kHeightTypes consecutive ids, here 22872 to 22876; id 22874 stores type 2.
  const bool timeline = id >= kFirstTimelineHeightCommand && id < kFirstTimelineHeightCommand + kHeightTypes;
  const bool waveform = id >= kFirstWaveformHeightCommand && id < kFirstWaveformHeightCommand + kHeightTypes;
  if (!timeline && !waveform) return false;
  if (settings_) {
    if (timeline)
      // A setting the document cannot take keeps its value before.
      (void)settings_->SetTimelineHeightType(static_cast<INT>(id - kFirstTimelineHeightCommand));
    else
      (void)settings_->SetWaveformHeightType(static_cast<INT>(id - kFirstWaveformHeightCommand));
  }
  update();
  platform::ui::PostMessage(platform::ui::MainWindow(), kRecalcLayoutMessage, 0, 0);
  return true;
}

// The check marks are set by OpenContextMenu each time the menu opens, so no command state is
// supplied here.
bool CTimeLineHeader::OnUpdateCommand(UINT, platform::ui::CommandState&) { return false; }

LRESULT CTimeLineHeader::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  if (message != WM_SEEKBAR_ZOOM_STEP) return 0;
  // The step is signed while WPARAM is not: a sent -1 arrives as a huge unsigned number and
  // becomes -1 again through LONG_PTR.
  const INT step = static_cast<INT>(static_cast<LONG_PTR>(wParam));
  slider_->setValue(ZoomStepPosition(slider_->value(), step, static_cast<INT>(divisors_.size())));
  // Uses the value read back from the slider, which Qt keeps within the range.
  ApplyZoom(slider_->value());
  return 0;
}
