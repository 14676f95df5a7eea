#pragma once
// What the two on-screen indicators share: a frameless, translucent tool
// window that takes no input and shows a picture with per-pixel alpha,
// drawn anew by UpdateLayer. The picture is sized at creation from the
// widest text the indicator can show, in the player's UI font at 20 points
// times the screen's scale and weight 600. Input never reaches these
// windows; it falls through to the preview beneath. UI thread only.

#include <QImage>
#include <QWidget>

#include "platform/ui/Dpi.h"
#include "platform/win/Types.h"

class COsdLayerWnd : public QWidget {
 public:
  // Moves the window to (x, y) on the screen and draws its picture for
  // value, or a fully transparent one when it has nothing to show.
  void UpdateLayer(INT x, INT y, INT value);

  INT ShownValue() const { return shownValue_; }
  const QImage& Picture() const { return picture_; }
  const QFont& IndicatorFont() const { return font_; }
  const platform::ui::DpiScale& Scale() const { return scale_; }

 protected:
  // widestText sizes the picture; extraWidth is added to its width beyond
  // the margins.
  COsdLayerWnd(QWidget* parent, const QString& widestText);
  void SetPictureSize(int extraWidth);
  // Draws the picture for value into the cleared picture, or leaves it
  // fully transparent when there is nothing to show.
  virtual void Draw(QImage& picture, INT value) = 0;
  QSize TextSize() const { return textSize_; }

  void paintEvent(QPaintEvent* event) override;

 private:
  platform::ui::DpiScale scale_;
  QFont font_;
  QSize textSize_;
  QImage picture_;
  INT shownValue_ = 0;
};
