#pragma once
// Names of keys and shortcuts as menus and the shortcut pages show them, and
// the Qt key sequence of an accelerator entry.

#include <QKeySequence>
#include <string>

#include "JovKBAccelerator.h"

// "Backspace", "Left", "F5", "Num3", "C"; "0x%X" for a code without a name.
std::wstring GetKeyName(UINT virtualKey);

// "Ctrl+Alt+Shift+<key>" with the modifiers that are set; empty for an
// unassigned entry (key 0).
std::wstring FormatShortcutText(const ACCEL& accel);

// The key sequence that triggers the entry; empty when the key has no Qt
// counterpart or the entry is unassigned.
QKeySequence AcceleratorKeySequence(const ACCEL& accel);
