/*
 * Shows a mute button and a volume slider in a pop-up that acts at once, with no OK step. The
 * constructor reads the present state from the audio control, places the parts and shows the
 * window. After that each slider move or button click goes to the audio control and to the
 * settings, either of which may be null. The two mute buttons share one place, and ShowMuteState
 * decides which is seen.
 */
#include "JovFilePlayer/dialogs/audio/CDlgAudioVolume.h"

#include <QCloseEvent>
#include <QPainter>

#include "JovFilePlayer/dialogs/audio/VolumePopupLayout.h"
#include "common/ui/CBmpButton.h"
#include "common/ui/CDarkSliderCtrl.h"
#include "common/ui/ScaledUiFont.h"
#include "platform/ui/MessageBridge.h"

namespace {

const QColor kDark(0x2E, 0x2E, 0x2E);
const QColor kText(0xF0, 0xF0, 0xF0);
const QColor kBorder(0x5A, 0x5A, 0x5A);
// The slider's size at 96 DPI.
constexpr int kSliderWidth = 120;
constexpr int kSliderHeight = 24;

}  // namespace

CDlgAudioVolume::CDlgAudioVolume(IRovaPlayerAudioControl* audio, IJovPlayerSetting* settings, HWND owner, QRect anchor)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint),
      audio_(audio),
      settings_(settings),
      owner_(owner),
      sound_(new CBmpButton(nullptr, this)),
      muted_(new CBmpButton(nullptr, this)),
      slider_(new CDarkSliderCtrl(this)) {
  setObjectName(QString::number(kDialogId));
  // Close deletes the object, so it must be created with new, and no pointer to it may be used
  // after it has closed.
  setAttribute(Qt::WA_DeleteOnClose);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, kDark);
  colours.setColor(QPalette::WindowText, kText);
  setPalette(colours);

  sound_->setObjectName(QString::number(kMuteCommand));
  // Both buttons carry the same id because they stand for one command.
  muted_->setObjectName(QString::number(kMuteCommand));
  // A picture that cannot be loaded leaves its part blank.
  (void)sound_->LoadImageStrip(kSoundImage);
  (void)muted_->LoadImageStrip(kMutedImage);
  connect(sound_, &QAbstractButton::clicked, this, &CDlgAudioVolume::ToggleMute);
  connect(muted_, &QAbstractButton::clicked, this, &CDlgAudioVolume::ToggleMute);
  ShowMuteState(audio_ && audio_->GetMute() != 0);

  float scaleX = 1.0f;
  float scaleY = 1.0f;
  GetDpiScale(platform::ui::HandleOf(this), scaleX, scaleY);
  slider_->setObjectName(QString::number(kSliderId));
  slider_->setRange(0, 100);
  // Set before the signal is connected, so that opening the pop-up does not write the volume back
  // to the player and the settings. Without an audio control the slider starts at 100.
  slider_->setValue(audio_ ? audio_->GetVolume() : 100);
  // At a scale of 1.25 the slider measures 150 by 30 pixels.
  slider_->resize(static_cast<int>(kSliderWidth * scaleX), static_cast<int>(kSliderHeight * scaleY));
  connect(slider_, &QAbstractSlider::valueChanged, this, [this](int percent) {
    // A player without audio output has no volume to take; the setting keeps
    // it for the next clip.
    if (audio_) (void)audio_->SetVolume(percent);
    if (settings_) (void)settings_->SetAudioVolume(percent);
  });

  // The window is frameless, hence the empty frame size. The size of the sound picture's button
  // stands for both buttons.
  const VolumePopupLayout layout = MakeVolumePopupLayout(anchor, sound_->size(), slider_->size(), QSize(0, 0));
  sound_->move(layout.button.topLeft());
  muted_->move(layout.button.topLeft());
  slider_->move(layout.slider.topLeft());
  setGeometry(layout.window);
  show();
}

// Keeps exactly one of the two overlapping buttons visible.
void CDlgAudioVolume::ShowMuteState(bool muted) {
  sound_->setVisible(!muted);
  muted_->setVisible(muted);
}

void CDlgAudioVolume::ToggleMute() {
  // The new state is derived from what the player reports, not from the button that was clicked.
  const bool muted = !(audio_ && audio_->GetMute() != 0);
  // As for the volume: the setting keeps what a player without audio refuses.
  if (audio_) (void)audio_->SetMute(muted ? 1 : 0);
  if (settings_) (void)settings_->SetAudioMute(muted ? 1 : 0);
  ShowMuteState(muted);
}

void CDlgAudioVolume::closeEvent(QCloseEvent* event) {
  // Posted, not sent, so the owner handles it later from its message queue and not inside this
  // close.
  platform::ui::PostMessage(owner_, kClosedMessage, 0, 0);
  QWidget::closeEvent(event);
}

void CDlgAudioVolume::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kDark);
  painter.setPen(kBorder);
  // A one-pixel outline reaches one pixel past the rectangle's width and height; without the
  // reduction the right and bottom edges would fall outside the window.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
