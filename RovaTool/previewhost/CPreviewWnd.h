#pragma once
// The preview window "RovaPreviewWnd": a frameless top-level window until a
// parent takes it as a child, black behind its track windows. It answers the
// preview's private messages on the UI thread, and passes its mouse input on
// to its parent in the parent's coordinates. Its place is kept for readers
// on other threads.

#include <QWidget>
#include <functional>
#include <mutex>

#include "platform/ui/Message.h"

constexpr UINT PWM_SETPARENT = 0x80C9;
constexpr UINT PWM_FILLBLACK = 0x80CA;
constexpr UINT PWM_SETPOSITION = 0x80CB;

class CPreviewWnd final : public QWidget, public platform::ui::MessageTarget {
 public:
  struct Owner {
    // Places the track windows for the window's new size.
    std::function<void()> placeTracks;
    // Paints every track window black.
    std::function<void()> fillBlack;
  };

  explicit CPreviewWnd(Owner owner);

  HWND Handle();
  // In screen coordinates, as last noted on the UI thread.
  RECT ScreenRect();

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  bool event(QEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void NotePlace();
  void ForwardMouse(const QEvent& event);

  const Owner owner_;
  std::mutex placeLock_;
  RECT screenRect_{};
};
