#pragma once
// The preview pane of the player's frame: the timeline player's preview
// lives in it as a child window and keeps to its size.
//
// Threads: the UI thread.

#include <QWidget>

#include "JovKBAccelerator.h"
#include "JovPlayerSetting.h"
#include "RovaTimeLineFilePlayer.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Handle.h"

class CPreviewWnd final : public QWidget {
 public:
  CPreviewWnd(IJovPlayerSetting* settings, IJovKBAccelerator* accelerator, QWidget* parent);

  // The player's preview moves into this window; null takes it out.
  void SetPlayer(IRovaTimeLineFilePlayer* player);
  IRovaTimeLineFilePlayer* Player() const { return player_.Get(); }
  // The window the preview draws in, over which the on-screen windows sit.
  HWND MainVideoWindow() { return platform::ui::HandleOf(this); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void PlacePreview();

  platform::ComPtr<IJovPlayerSetting> settings_;
  platform::ComPtr<IJovKBAccelerator> accelerator_;
  platform::ComPtr<IRovaTimeLineFilePlayer> player_;
};
