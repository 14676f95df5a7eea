/*
 * Packs the arguments into a request, with the last field set only for an owned box, and runs it
 * through the current UI services.
 */
#include "common/ui/CenteredMessageBox.h"

#include "platform/ui/Services.h"

int ShowCenteredMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT style) {
  const platform::ui::MessageBoxRequest request{owner, text, caption, style, owner != nullptr};
  return platform::ui::CurrentServices().messageBoxes->Create(request)->Run();
}
