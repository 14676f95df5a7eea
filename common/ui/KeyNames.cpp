/*
 * Turns virtual-key codes into display names and Qt key sequences. Both conversions look in one
 * table first and then try the same ranges for digits and letters, number pad digits and function
 * keys, so a key added to the table gains its name and its sequence together. They differ for an
 * unknown code, which still gets a hexadecimal name but an empty sequence.
 */
#include "common/ui/KeyNames.h"

#include <array>
#include <utility>

#include "platform/text/Format.h"

namespace {

struct NamedKey {
  UINT code;
  const wchar_t* name;
  Qt::Key qtKey;
};

constexpr std::array kNamedKeys{
    NamedKey{0x08, L"Backspace", Qt::Key_Backspace},
    NamedKey{0x09, L"Tab", Qt::Key_Tab},
    NamedKey{0x0C, L"Clear", Qt::Key_Clear},
    NamedKey{0x0D, L"Enter", Qt::Key_Return},
    NamedKey{0x1B, L"Esc", Qt::Key_Escape},
    NamedKey{0x20, L"Space", Qt::Key_Space},
    NamedKey{0x21, L"PageUp", Qt::Key_PageUp},
    NamedKey{0x22, L"PageDown", Qt::Key_PageDown},
    NamedKey{0x23, L"End", Qt::Key_End},
    NamedKey{0x24, L"Home", Qt::Key_Home},
    NamedKey{0x25, L"Left", Qt::Key_Left},
    NamedKey{0x26, L"Up", Qt::Key_Up},
    NamedKey{0x27, L"Right", Qt::Key_Right},
    NamedKey{0x28, L"Down", Qt::Key_Down},
    NamedKey{0x2D, L"Insert", Qt::Key_Insert},
    NamedKey{0x2E, L"Delete", Qt::Key_Delete},
    NamedKey{0x2F, L"Help", Qt::Key_Help},
    NamedKey{0x6A, L"Num*", Qt::Key_Asterisk},
    NamedKey{0x6B, L"Num+", Qt::Key_Plus},
    NamedKey{0x6D, L"Num-", Qt::Key_Minus},
    NamedKey{0x6E, L"Num.", Qt::Key_Period},
    NamedKey{0x6F, L"Num/", Qt::Key_Slash},
    NamedKey{0xDB, L"[", Qt::Key_BracketLeft},
    NamedKey{0xDC, L"\\", Qt::Key_Backslash},
    NamedKey{0xDD, L"]", Qt::Key_BracketRight},
    NamedKey{0xDE, L"^", Qt::Key_AsciiCircum},
    NamedKey{0xDF, L"_", Qt::Key_Underscore},
};

const NamedKey* FindNamedKey(UINT code) {
  for (const NamedKey& key : kNamedKeys) {
    if (key.code == code) return &key;
  }
  return nullptr;
}

// These codes equal the characters '0' to '9' and 'A' to 'Z', which is why GetKeyName can cast the
// code straight to a character.
bool IsDigitOrLetter(UINT code) { return (code >= 0x30 && code <= 0x39) || (code >= 0x41 && code <= 0x5A); }
bool IsNumPadDigit(UINT code) { return code >= 0x60 && code <= 0x69; }
// F1 to F24: 0x87 - 0x70 + 1 = 24.
bool IsFunctionKey(UINT code) { return code >= 0x70 && code <= 0x87; }

}  // namespace

std::wstring GetKeyName(UINT virtualKey) {
  if (const NamedKey* named = FindNamedKey(virtualKey)) return named->name;
  if (IsDigitOrLetter(virtualKey)) return std::wstring(1, static_cast<wchar_t>(virtualKey));
  if (IsNumPadDigit(virtualKey)) return platform::FormatWide(L"Num%d", static_cast<int>(virtualKey - 0x60));
  if (IsFunctionKey(virtualKey)) return platform::FormatWide(L"F%d", static_cast<int>(virtualKey - 0x70 + 1));
  return platform::FormatWide(L"0x%X", virtualKey);
}

std::wstring FormatShortcutText(const ACCEL& accel) {
  // Tested before the modifiers, or an unassigned entry with FCONTROL set would read "Ctrl+0x0".
  if (accel.key == 0) return {};
  std::wstring text;
  if (accel.fVirt & FCONTROL) text += L"Ctrl+";
  if (accel.fVirt & FALT) text += L"Alt+";
  if (accel.fVirt & FSHIFT) text += L"Shift+";
  return text + GetKeyName(accel.key);
}

QKeySequence AcceleratorKeySequence(const ACCEL& accel) {
  const UINT code = accel.key;
  int key = 0;
  Qt::KeyboardModifiers modifiers;
  if (const NamedKey* named = FindNamedKey(code)) {
    key = named->qtKey;
  } else if (IsDigitOrLetter(code)) {
    key = static_cast<int>(code);  // Qt's codes of digits and capitals are their characters too
  } else if (IsNumPadDigit(code)) {
    // Code 0x63 gives Qt::Key_3; the keypad modifier keeps it apart from the 3 of the main
    // keyboard.
    key = Qt::Key_0 + static_cast<int>(code - 0x60);
    modifiers |= Qt::KeypadModifier;
  } else if (IsFunctionKey(code)) {
    key = Qt::Key_F1 + static_cast<int>(code - 0x70);
  } else {
    // Key 0 ends here too, since neither the table nor a range holds it, so an unassigned entry
    // yields no sequence even with modifiers set.
    return {};
  }
  // The table gives the pad's operators the same Qt keys as the ordinary characters, so the
  // modifier has to mark them as pad keys. 0x6C lies in this range but has no table entry and has
  // already returned.
  if (FindNamedKey(code) && code >= 0x6A && code <= 0x6F) modifiers |= Qt::KeypadModifier;
  if (accel.fVirt & FCONTROL) modifiers |= Qt::ControlModifier;
  if (accel.fVirt & FALT) modifiers |= Qt::AltModifier;
  if (accel.fVirt & FSHIFT) modifiers |= Qt::ShiftModifier;
  return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key)));
}
