#pragma once
// The message box of the browser's dialogs and the drive library: owned by
// the owner window and centred over it (without an owner, unowned and where
// the desktop puts dialogs). UI thread only.

#include <string>

#include "platform/ui/MessageBox.h"

// The ID of the button chosen.
int ShowCenteredMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style);
