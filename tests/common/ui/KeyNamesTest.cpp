// Key names, shortcut texts and the Qt key sequences of accelerator entries.

#include <gtest/gtest.h>

#include "common/ui/KeyNames.h"

namespace {

TEST(KeyNamesTest, KeysHaveTheirNamesOrTheirCode) {
  // The rows take both ends of each run and codes just outside: 0x60 to 0x69 are Num0 to Num9, and
  // 0x70 to 0x87 are F1 to F24 (0x70 + 23 = 0x87). 0x3A follows the digit 9 and has no name, so
  // its code is shown.
  const struct {
    UINT key;
    const wchar_t* name;
  } cases[] = {
      {0x08, L"Backspace"}, {0x0D, L"Enter"},  {0x1B, L"Esc"},  {0x20, L"Space"}, {0x21, L"PageUp"},
      {0x25, L"Left"},      {0x2D, L"Insert"}, {0x30, L"0"},    {0x43, L"C"},     {0x60, L"Num0"},
      {0x69, L"Num9"},      {0x6A, L"Num*"},   {0x70, L"F1"},   {0x87, L"F24"},   {0xDB, L"["},
      {0xDC, L"\\"},        {0x00, L"0x0"},    {0xA0, L"0xA0"}, {0x3A, L"0x3A"},
  };
  for (const auto& c : cases) EXPECT_EQ(GetKeyName(c.key), c.name) << c.key;
}

TEST(KeyNamesTest, ShortcutTextsNameTheModifiersInTheirOrder) {
  // The order is Ctrl, Alt, Shift, whatever order the flags are combined in. In the last row key 0
  // means unassigned, so the text is empty even though Ctrl is set.
  const struct {
    ACCEL accel;
    const wchar_t* text;
  } cases[] = {
      {{FVIRTKEY | FNOINVERT | FCONTROL, 0x43, 1}, L"Ctrl+C"},
      {{FVIRTKEY | FNOINVERT | FALT, 0x08, 1}, L"Alt+Backspace"},
      {{FVIRTKEY | FNOINVERT | FCONTROL | FSHIFT, 0x0D, 1}, L"Ctrl+Shift+Enter"},
      {{FVIRTKEY | FNOINVERT | FCONTROL | FALT | FSHIFT, 0x41, 1}, L"Ctrl+Alt+Shift+A"},
      {{FVIRTKEY | FNOINVERT, 0x1B, 1}, L"Esc"},
      {{FVIRTKEY | FNOINVERT | FCONTROL, 0, 1}, L""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatShortcutText(c.accel), c.text) << c.text;
}

TEST(KeyNamesTest, EntriesBecomeTheKeySequencesThatTriggerThem) {
  // 0x63 is Num3 and keeps the keypad modifier, which separates it from the 3 of the main row.
  // 0x74 is 0x70 + 4, so F5. Both key 0 and 0xA0, a code with no Qt key here, give an empty
  // sequence, which no key press triggers.
  const struct {
    ACCEL accel;
    QKeySequence keys;
  } cases[] = {
      {{FVIRTKEY | FNOINVERT | FCONTROL, 0x46, 1}, QKeySequence(Qt::CTRL | Qt::Key_F)},
      {{FVIRTKEY | FNOINVERT, 0x1B, 1}, QKeySequence(Qt::Key_Escape)},
      {{FVIRTKEY | FNOINVERT, 0x25, 1}, QKeySequence(Qt::Key_Left)},
      {{FVIRTKEY | FNOINVERT | FCONTROL, 0x2D, 1}, QKeySequence(Qt::CTRL | Qt::Key_Insert)},
      {{FVIRTKEY | FNOINVERT | FALT | FSHIFT, 0x74, 1}, QKeySequence(Qt::ALT | Qt::SHIFT | Qt::Key_F5)},
      {{FVIRTKEY | FNOINVERT, 0x63, 1}, QKeySequence(Qt::KeypadModifier | Qt::Key_3)},
      {{FVIRTKEY | FNOINVERT, 0, 1}, QKeySequence()},
      {{FVIRTKEY | FNOINVERT, 0xA0, 1}, QKeySequence()},
  };
  for (const auto& c : cases) EXPECT_EQ(AcceleratorKeySequence(c.accel), c.keys) << c.keys.toString().toStdString();
}

}  // namespace
