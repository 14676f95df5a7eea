#pragma once
// The speed indicator: the playback speed code ("x2", "-x1/4", ...) in white
// on half-transparent black while the player plays. The frame hands over
// the player and places the window. UI thread only.

#include <QString>

#include "JovFilePlayer/preview/osd/COsdLayerWnd.h"
#include "RovaTimeLineFilePlayer.h"
#include "platform/com/ComPtr.h"

// The text of a speed code; empty for a code that has none.
QString SpeedCodeText(INT code);

class CSpeedOsdWnd final : public COsdLayerWnd {
 public:
  explicit CSpeedOsdWnd(QWidget* parent);

  void SetPlayer(IRovaTimeLineFilePlayer* player) { player_ = platform::ComPtr<IRovaTimeLineFilePlayer>(player); }

 protected:
  void Draw(QImage& picture, INT value) override;

 private:
  platform::ComPtr<IRovaTimeLineFilePlayer> player_;
};
