#pragma once
// A push button drawn from an image strip: four states side by side
// (normal, pressed, hover, disabled), each shown at half its pixel size
// times the DPI scale. Hover starts with a mouse move and ends when a 200 ms
// check finds the cursor outside. Without a strip the button draws nothing.
// UI thread only.

#include <QAbstractButton>
#include <QPoint>
#include <functional>
#include <memory>
#include <string>

#include "platform/com/Result.h"
#include "platform/ui/Message.h"

class QPainter;

class CBmpButton : public QAbstractButton, public platform::ui::MessageTarget {
 public:
  enum State { kNormal = 0, kPressed = 1, kHover = 2, kDisabled = 3 };
  static constexpr UINT_PTR kHoverTimer = 1;
  static constexpr UINT kHoverCheckMs = 200;

  // module names the resources the strips come from; null names the player
  // core's.
  CBmpButton(const wchar_t* module, QWidget* parent);

  // Loads PNG strip id and sizes the button to one state; the result of the
  // loader, which leaves the button as it was on failure.
  [[nodiscard]] HRESULT LoadImageStrip(UINT id);
  void SetTipText(const std::wstring& text);

  // The state drawn: disabled, then pressed, then hover, then normal.
  State CurrentState() const;
  bool IsHovering() const { return hovering_; }
  // Where the hover check finds the cursor, in global coordinates.
  void SetCursorSource(std::function<QPoint()> source) { cursor_ = std::move(source); }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  // Loads strip id of the button's module into strip; the loader's result.
  [[nodiscard]] HRESULT LoadStrip(UINT id, std::shared_ptr<QImage>& strip) const;
  // The shown size of one state of strip at the button's DPI scale.
  QSize StateSize(const QImage& strip) const;
  // Copies the quarter of strip for state to x, 0 at its shown size.
  void DrawState(QPainter& painter, const QImage& strip, State state, int x) const;
  const std::shared_ptr<QImage>& Strip() const { return strip_; }

  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  std::wstring module_;
  std::shared_ptr<QImage> strip_;
  bool hovering_ = false;
  float scaleX_ = 1.0f;
  float scaleY_ = 1.0f;
  std::function<QPoint()> cursor_;
};
