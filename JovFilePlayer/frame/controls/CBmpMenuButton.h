#pragma once
// A picture-strip button with a drop-down menu: the face strip with the
// arrow strip right of it, both in the four states of CBmpButton. In split
// mode a press on the face is an ordinary press (clicked() sends the
// button's command) and only the arrow zone opens the menu; otherwise every
// press opens it. UI thread only.

#include <QPointer>

#include "common/ui/CBmpButton.h"

class QMenu;

class CBmpMenuButton final : public CBmpButton {
 public:
  // The player core's arrow strip.
  static constexpr UINT kArrowStrip = 410;

  CBmpMenuButton(const wchar_t* module, QWidget* parent);

  // Loads both strips and sizes the button to the face and the arrow side by
  // side; the first failure, which leaves the button as it was.
  [[nodiscard]] HRESULT LoadImageStrips(UINT face, UINT arrow = kArrowStrip);
  // The menu shown under the button; it stays its owner's.
  void SetMenu(QMenu* menu) { menu_ = menu; }
  QMenu* Menu() const { return menu_; }
  void SetDefaultClick(bool split) { defaultClick_ = split; }
  bool IsMenuShown() const { return menuShown_; }
  // The rightmost pixels that open the menu in split mode: one arrow state.
  int ArrowZoneWidth() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void ShowMenu();

  std::shared_ptr<QImage> arrow_;
  QPointer<QMenu> menu_;
  bool defaultClick_ = false;
  bool menuShown_ = false;
};
