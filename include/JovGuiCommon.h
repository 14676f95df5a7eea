#pragma once
// The common GUI library: a message box that can close itself and a drag
// source whose image follows the cursor. The browser and the player create
// both classes directly. UI thread only; neither object locks.

#include <QtCore/qnamespace.h>
#include <QPoint>
#include <QPointer>
#include <memory>
#include <string>

#include "platform/win/Types.h"

class QMimeData;
class QPixmap;
class QWidget;

namespace platform::ui {
class MessageBox;
}

// Both classes leave the library whole.
#define JOVGUICOMMON_CLASS __attribute__((visibility("default")))

// A message box centred on a chosen window that can end itself with IDOK
// after a time-out. Its helper window, an invisible child of the parent,
// owns the time-out timer; without a parent no box closes itself.
class JOVGUICOMMON_CLASS CAutoCloseMsgBox {
 public:
  // Keeps the parent and makes the helper window under it at once.
  explicit CAutoCloseMsgBox(QWidget* parent) noexcept;
  // No parent and no helper window until SetParent.
  CAutoCloseMsgBox() noexcept;
  CAutoCloseMsgBox(const CAutoCloseMsgBox&) = delete;
  CAutoCloseMsgBox& operator=(const CAutoCloseMsgBox&) = delete;
  // Takes down the helper window and its timer.
  ~CAutoCloseMsgBox();

  // Makes the helper window under the parent when there is none yet; the
  // first parent stays otherwise.
  void SetParent(QWidget* parent) noexcept;

  // A modal box owned by the helper window (unowned without one). With
  // autoClose, the box ends with IDOK after elapseMs unless answered first.
  // The button chosen, IDOK when the time-out ended it, 0 on failure.
  int MessageBoxW(const std::wstring& text, const std::wstring& caption, UINT elapseMs, UINT style,
                  bool autoClose) noexcept;
  // The same, owned by the parent (unowned without one) and centred on it.
  int MsgBoxCenter(const std::wstring& text, const std::wstring& caption, UINT elapseMs, UINT style,
                   bool autoClose) noexcept;

 protected:
  // The time-out: ends the box this object shows with IDOK.
  void OnTimer(UINT_PTR id) noexcept;

 private:
  class HelperWindow;

  int Show(const std::wstring& text, const std::wstring& caption, UINT elapseMs, UINT style, bool autoClose,
           QWidget* owner, bool centred);

  QPointer<QWidget> helper_;
  QPointer<QWidget> parent_;
  // The box on display, which the time-out ends; null between boxes.
  platform::ui::MessageBox* shown_ = nullptr;
};

// A drag whose image, shared with the caller, follows the cursor across
// windows until the drop.
class JOVGUICOMMON_CLASS CDragImageDropSource {
 public:
  // Holds a reference to the image for the object's life.
  explicit CDragImageDropSource(std::shared_ptr<QPixmap> dragImage) noexcept;
  CDragImageDropSource(const CDragImageDropSource&) = delete;
  CDragImageDropSource& operator=(const CDragImageDropSource&) = delete;
  ~CDragImageDropSource();

  // Drags the data out of the source widget with the image held at hotSpot
  // under the cursor. The action the drop took; Qt::IgnoreAction when the
  // drag was cancelled or could not start.
  Qt::DropAction DoDragDrop(QWidget* source, std::unique_ptr<QMimeData> data, QPoint hotSpot, Qt::DropActions supported,
                            Qt::DropAction preferred) noexcept;

 private:
  std::shared_ptr<QPixmap> dragImage_;
};
