#include <QWidget>

#include "JovGuiCommon.h"
#include "platform/ui/Message.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Services.h"
#include "platform/ui/Timers.h"

namespace {

constexpr UINT_PTR kAutoCloseTimer = 100;

}  // namespace

// The invisible child window that owns the time-out timer and hands its
// ticks to the box object.
class CAutoCloseMsgBox::HelperWindow final : public QWidget, public platform::ui::MessageTarget {
 public:
  HelperWindow(CAutoCloseMsgBox& box, QWidget& parent) : QWidget(&parent), box_(box) {
    setObjectName(QStringLiteral("{62BAB41D-B6BB-402C-89EF-5B86830DF68C}"));
    resize(0, 0);
    setVisible(false);
  }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM) override {
    if (message == WM_TIMER) box_.OnTimer(wParam);
    return 0;
  }

 private:
  CAutoCloseMsgBox& box_;
};

CAutoCloseMsgBox::CAutoCloseMsgBox(QWidget* parent) noexcept { SetParent(parent); }

CAutoCloseMsgBox::CAutoCloseMsgBox() noexcept = default;

CAutoCloseMsgBox::~CAutoCloseMsgBox() { delete helper_.data(); }

void CAutoCloseMsgBox::SetParent(QWidget* parent) noexcept {
  if (helper_ || !parent) return;
  try {
    helper_ = new HelperWindow(*this, *parent);
    parent_ = parent;
  } catch (...) {
    // Without its helper window the box cannot close itself; it still shows.
  }
}

int CAutoCloseMsgBox::MessageBoxW(const std::wstring& text, const std::wstring& caption, UINT elapseMs, UINT style,
                                  bool autoClose) noexcept {
  try {
    return Show(text, caption, elapseMs, style, autoClose, helper_, false);
  } catch (...) {
    return 0;
  }
}

int CAutoCloseMsgBox::MsgBoxCenter(const std::wstring& text, const std::wstring& caption, UINT elapseMs, UINT style,
                                   bool autoClose) noexcept {
  try {
    return Show(text, caption, elapseMs, style, autoClose, parent_, true);
  } catch (...) {
    return 0;
  }
}

void CAutoCloseMsgBox::OnTimer(UINT_PTR) noexcept {
  // The box is ended through its own object, never looked up by its caption,
  // so another window with the same title is never touched.
  if (shown_) shown_->End(IDOK);
  if (helper_) platform::ui::KillTimer(platform::ui::HandleOf(helper_), kAutoCloseTimer);
}

int CAutoCloseMsgBox::Show(const std::wstring& text, const std::wstring& caption, UINT elapseMs, UINT style,
                           bool autoClose, QWidget* owner, bool centred) {
  std::unique_ptr<platform::ui::MessageBox> box = platform::ui::CurrentServices().messageBoxes->Create(
      platform::ui::MessageBoxRequest{platform::ui::HandleOf(owner), text, caption, style, centred});
  const HWND helper = platform::ui::HandleOf(helper_);
  if (autoClose && helper) platform::ui::SetTimer(helper, kAutoCloseTimer, elapseMs);

  shown_ = box.get();
  const int chosen = box->Run();
  shown_ = nullptr;
  // A time-out still pending belongs to the box that just ended; left
  // running it would end the next box this object shows.
  if (helper) platform::ui::KillTimer(helper, kAutoCloseTimer);
  return chosen;
}
