#pragma once
// A horizontal slider that paints no background of its own: the dark bars
// it sits on show through, and its colours come from its parent's palette.

#include <QSlider>

class CDarkSliderCtrl : public QSlider {
 public:
  explicit CDarkSliderCtrl(QWidget* parent);
};
