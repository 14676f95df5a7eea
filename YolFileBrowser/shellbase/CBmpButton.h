#pragma once
// A push button that shows one of four pictures (normal, pushed, hover,
// disabled) and no text. Hover starts with the first mouse move and ends
// when a 200 ms check finds the cursor outside the button. UI thread only.

#include <QAbstractButton>
#include <QPixmap>
#include <functional>

#include "platform/ui/Dpi.h"
#include "platform/ui/Message.h"

class CBmpButton : public QAbstractButton, public platform::ui::MessageTarget {
 public:
  enum class Picture { Normal, Pushed, Hover, Disabled };
  static constexpr UINT_PTR kHoverTimer = 1;
  static constexpr UINT kHoverCheckMs = 200;

  explicit CBmpButton(QWidget* parent = nullptr);

  // Built-in pictures by resource id (0 = none for the last three). FALSE as
  // soon as one cannot be loaded; the pictures loaded so far stay and the
  // size is left as it was. On success the button takes half the normal
  // picture's size times the DPI scale.
  [[nodiscard]] BOOL LoadBitmaps(UINT normal, UINT pushed, UINT hover, UINT disabled);
  // Pictures from files (null or empty = none for the last three). FALSE
  // only when the normal picture cannot be loaded; another missing picture
  // stays empty. The button takes the normal picture's own size times the
  // DPI scale.
  [[nodiscard]] BOOL LoadBitmapsFromFiles(const wchar_t* normal, const wchar_t* pushed, const wchar_t* hover,
                                          const wchar_t* disabled);

  // Which picture the button shows for that state: disabled, then pushed,
  // then hover, then normal, each only when it was loaded.
  Picture ChoosePicture(bool disabled, bool pushed, bool hovering) const;
  bool IsHovering() const { return hovering_; }
  // Where the hover check finds the cursor, in global coordinates.
  void SetCursorSource(std::function<QPoint()> source) { cursor_ = std::move(source); }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  const QPixmap& PictureOf(Picture picture) const;

  QPixmap normal_;
  QPixmap pushed_;
  QPixmap hover_;
  QPixmap disabled_;
  bool hovering_ = false;
  platform::ui::DpiScale scale_{1.0f, 1.0f};
  std::function<QPoint()> cursor_;
};
