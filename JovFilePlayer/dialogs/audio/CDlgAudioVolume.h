#pragma once
// The volume pop-up of the timeline's volume button (resource 483): a
// borderless pop-up with a mute button and a volume slider that drive the
// timeline player's audio control and store "audioVolume" and "audioMute"
// in the player settings. Muting keeps the slider where it is. A click
// anywhere else closes it; closing posts kClosedMessage to its owner, and
// the pop-up deletes itself. UI thread only.

#include <QRect>
#include <QWidget>

#include "JovPlayerSetting.h"
#include "RovaPlayerAudioControl.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Handle.h"

class CBmpButton;
class CDarkSliderCtrl;

class CDlgAudioVolume final : public QWidget {
 public:
  static constexpr int kDialogId = 483;
  static constexpr int kSliderId = 1032;
  static constexpr UINT kMuteCommand = 351;
  static constexpr UINT kMutedImage = 481;
  static constexpr UINT kSoundImage = 482;
  // Posted to the owner when the pop-up closes.
  static constexpr UINT kClosedMessage = 0x9023;

  // anchor: the volume button in screen coordinates. The pop-up shows at once.
  CDlgAudioVolume(IRovaPlayerAudioControl* audio, IJovPlayerSetting* settings, HWND owner, QRect anchor);

  CBmpButton& SoundButton() const { return *sound_; }
  CBmpButton& MutedButton() const { return *muted_; }
  CDarkSliderCtrl& Slider() const { return *slider_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void ToggleMute();
  void ShowMuteState(bool muted);

  platform::ComPtr<IRovaPlayerAudioControl> audio_;
  platform::ComPtr<IJovPlayerSetting> settings_;
  const HWND owner_;
  CBmpButton* sound_;
  CBmpButton* muted_;
  CDarkSliderCtrl* slider_;
};
