#include "JovFilePlayer/frame/mainframe/AcceleratorTable.h"

#include <QGuiApplication>

namespace {

constexpr BYTE kModifierBits = FSHIFT | FCONTROL | FALT;

}  // namespace

BYTE HeldKeyModifiers() {
  const Qt::KeyboardModifiers held = QGuiApplication::keyboardModifiers();
  BYTE modifiers = 0;
  if (held & Qt::ShiftModifier) modifiers |= FSHIFT;
  if (held & Qt::ControlModifier) modifiers |= FCONTROL;
  if (held & Qt::AltModifier) modifiers |= FALT;
  return modifiers;
}

std::optional<WORD> TranslateAccelerator(const std::vector<ACCEL>& table, const MSG& message, BYTE heldModifiers) {
  if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return std::nullopt;
  for (const ACCEL& entry : table) {
    if (entry.key == 0 || entry.key != message.wParam) continue;
    if ((entry.fVirt & kModifierBits) == (heldModifiers & kModifierBits)) return entry.cmd;
  }
  return std::nullopt;
}
