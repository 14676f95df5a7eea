/*
 * A Qt pane with a play button and a label showing the current frame and the total. SetContent
 * hands it a player and starts a timer that polls the position; Clear stops the timer and lets go
 * of the content. The button and posted WM_COMMAND messages both end in OnCommand, which accepts
 * the play and play-pause ids.
 */
#include "JovFilePlayer/timelinewnd/CTimeLineWnd.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "platform/text/Format.h"

namespace {

constexpr int kRefreshMs = 100;
constexpr int kPreferredHeight = 48;

}  // namespace

CTimeLineWnd::CTimeLineWnd(IJovProductPlayerSetting* product, IJovPlayerSetting* settings,
                           IJovKBAccelerator* accelerator, IJovLogWriter* log, QWidget* parent)
    : QWidget(parent),
      product_(product),
      settings_(settings),
      accelerator_(accelerator),
      log_(log),
      position_(new QLabel(this)),
      refresh_(new QTimer(this)) {
  setObjectName(QStringLiteral("CTimeLineWnd"));
  auto* play = new QPushButton(QStringLiteral("Play"), this);
  // The button's object name is the command id as text, so changing the id also changes the name
  // it is found by.
  play->setObjectName(QString::number(ID_TIMELINE_PLAY));
  // Without focus, a click on the button leaves the keyboard focus where it was.
  play->setFocusPolicy(Qt::NoFocus);
  position_->setObjectName(QStringLiteral("position"));
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(play);
  layout->addWidget(position_, 1);
  connect(play, &QPushButton::clicked, this, [this] { OnCommand(ID_TIMELINE_PLAY); });
  connect(refresh_, &QTimer::timeout, this, &CTimeLineWnd::ShowPosition);
  ShowPosition();
}

CTimeLineWnd::~CTimeLineWnd() = default;

void CTimeLineWnd::SetContent(IRovaTimeLineFilePlayer* player, std::shared_ptr<CInOutManager> inOut, IJovMarkerManager*,
                              std::shared_ptr<CTimeLineFileManager> files, INT, IPaxContentParser*, BOOL, INT) {
  player_ = platform::ComPtr<IRovaTimeLineFilePlayer>(player);
  inOut_ = std::move(inOut);
  files_ = std::move(files);
  // Starting a running QTimer restarts it, so new content can be set without a Clear in between.
  // The direct call after it saves waiting 100 ms for the first position.
  refresh_->start(kRefreshMs);
  ShowPosition();
}

void CTimeLineWnd::Clear() {
  refresh_->stop();
  player_.Reset();
  inOut_.reset();
  files_.reset();
  // With the player gone, this puts the label back to "0 / 0".
  ShowPosition();
}

int CTimeLineWnd::GetPreferredHeight() const { return kPreferredHeight; }

bool CTimeLineWnd::OnCommand(UINT id) {
  // False means the id is not one of this pane's. A known id returns true even without a player,
  // when nothing is played.
  if (id != ID_TIMELINE_PLAY && id != ID_TIMELINE_PLAY_PAUSE) return false;
  if (player_) {
    if (id == ID_TIMELINE_PLAY)
      player_->Play();
    else
      player_->PlayPause(1);
  }
  return true;
}

bool CTimeLineWnd::OnUpdateCommand(UINT id, platform::ui::CommandState& state) {
  if (id != ID_TIMELINE_PLAY && id != ID_TIMELINE_PLAY_PAUSE) return false;
  INT frames = 0;
  // The player is tested first, so the count is not asked for without one. A failed call or a clip
  // of 0 frames disables both commands.
  state.enabled = player_ && SUCCEEDED(player_->GetTotalFrameCount(&frames)) && frames != 0;
  state.checked = false;
  return true;
}

LRESULT CTimeLineWnd::OnMessage(UINT message, WPARAM wParam, LPARAM) {
  // The low word of wParam carries the command id; the high word is dropped.
  if (message == WM_COMMAND) OnCommand(static_cast<UINT>(wParam & 0xFFFF));
  return 0;
}

void CTimeLineWnd::ShowPosition() {
  INT frame = 0;
  INT frames = 0;
  if (player_) {
    player_->GetCurrentFrame(&frame);
    player_->GetTotalFrameCount(&frames);
  }
  position_->setText(
      QString::fromStdWString(platform::FormatWide(L"%d / %d", static_cast<int>(frame), static_cast<int>(frames))));
}
