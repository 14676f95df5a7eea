#pragma once
// The REC indicator: a red dot and " REC" on half-transparent black while
// the opened content is still being recorded and the player settings ask
// for the indicator on the preview. The frame places it and sets the
// recording flag. UI thread only.

#include "JovFilePlayer/preview/osd/COsdLayerWnd.h"
#include "JovPlayerSetting.h"
#include "platform/com/ComPtr.h"

class CRecOsdWnd final : public COsdLayerWnd {
 public:
  CRecOsdWnd(QWidget* parent, IJovPlayerSetting* settings);

  void SetRecording(INT recording) { recording_ = recording; }
  INT DotSize() const { return dotSize_; }

 protected:
  void Draw(QImage& picture, INT value) override;

 private:
  platform::ComPtr<IJovPlayerSetting> settings_;
  INT dotSize_;
  INT recording_ = 0;
};
