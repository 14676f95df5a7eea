#pragma once
// Dialog 514, "Timecode jump": the user types a time code and the timeline
// player moves there. It starts with the player's position, shown as the
// time-code displays show it; OK (or Return in the edit) sets the position
// the typed code names. Return and Escape are the edit's keys, not the
// dialog's. UI thread only.

#include <QDialog>

#include "JovFilePlayer/dialogs/jump/TimeCodeJump.h"
#include "JovPlayerSetting.h"
#include "RovaTimeLineFilePlayer.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Message.h"

class CTimeCodeEdit;

class CDlgTCJump final : public QDialog, public platform::ui::MessageTarget {
 public:
  static constexpr int kDialogId = 514;
  static constexpr int kTimeCodeEditId = 1070;

  // recordStartOffset: what the time-of-day display adds to a position, in
  // frames.
  CDlgTCJump(QWidget* parent, IRovaTimeLineFilePlayer* player, IJovPlayerSetting* settings, INT recordStartOffset);

  // IDOK when the player was moved, IDCANCEL otherwise.
  int DoModal();
  CTimeCodeEdit& TimeCodeEdit() { return *edit_; }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void accept() override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ShowCurrentPosition();

  platform::ComPtr<IRovaTimeLineFilePlayer> player_;
  platform::ComPtr<IJovPlayerSetting> settings_;
  TimeCodeJumpRules rules_;
  CTimeCodeEdit* edit_;
};
