#pragma once
// Opening a document or folder with the desktop's application for it. Only
// existing folders and files that are not programs are opened: a path never
// starts a program, which is run with an argument vector instead.

#include <string>

namespace platform::ui {

// Whether the path may be handed to the desktop: an existing folder, or an
// existing regular file that is neither executable nor a desktop launcher.
bool IsOpenableDocument(const std::wstring& path);

// Opens it through the current document opener; false when refused or failed.
bool OpenDocument(const std::wstring& path);

}  // namespace platform::ui
