#pragma once
// An operation button of the clip operation panel: normal, hover, pushed
// and disabled pictures from resources, hover from the moment the mouse
// enters until it leaves, and a clip drop target inside: clips dropped on
// the button click it. Nothing is drawn until the hover picture is loaded.
// UI thread only.

#include <QAbstractButton>
#include <QPixmap>

#include "YolFileBrowser/presetpanel/CDragImageDropTarget.h"
#include "platform/ui/Dpi.h"
#include "platform/ui/Message.h"

class CDropTargetButton final : public QAbstractButton, public platform::ui::MessageTarget {
 public:
  enum class Picture { None, Normal, Hover, Pushed, Disabled };

  // controlId is what the button's clicks carry in WM_COMMAND to its parent.
  CDropTargetButton(UINT controlId, QWidget* parent);

  // FALSE when the hover picture cannot be loaded; the focus id is not used.
  // The button takes half the normal picture's size times the DPI scale.
  [[nodiscard]] BOOL LoadBitmaps(UINT normal, UINT hover, UINT pushed, UINT focus, UINT disabled);

  Picture ChoosePicture(bool disabled, bool pushed, bool hovering) const;
  bool IsHovering() const { return hovering_; }
  UINT ControlId() const { return controlId_; }

  // WM_CLIPS_DROPPED_ON_BUTTON posts the button's click to its parent.
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  const QPixmap* PictureOf(Picture picture) const;

  UINT controlId_;
  QPixmap normal_;
  QPixmap hover_;
  QPixmap pushed_;
  QPixmap disabled_;
  bool loaded_ = false;
  bool hovering_ = false;
  platform::ui::DpiScale scale_{1.0f, 1.0f};
  CDragImageDropTarget dropTarget_;
};
