#pragma once
// Message boxes with the Windows styles and results. Dialogs ask the message
// box service for a box, which tests replace with a scripted answerer. A box
// runs modally and returns the ID of the button chosen; while it runs, its
// owner may end it as if a button had been pressed.

#include <memory>
#include <string>

#include "platform/ui/Handle.h"

constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_RETRYCANCEL = 0x0005;
constexpr UINT MB_CANCELTRYCONTINUE = 0x0006;
constexpr UINT MB_ICONERROR = 0x0010;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONWARNING = 0x0030;
constexpr UINT MB_ICONINFORMATION = 0x0040;
constexpr UINT MB_DEFBUTTON1 = 0x0000;
constexpr UINT MB_DEFBUTTON2 = 0x0100;
constexpr UINT MB_DEFBUTTON3 = 0x0200;
constexpr UINT MB_TYPEMASK = 0x000F;
constexpr UINT MB_ICONMASK = 0x00F0;
constexpr UINT MB_DEFMASK = 0x0F00;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDTRYAGAIN = 10;
constexpr int IDCONTINUE = 11;

namespace platform::ui {

struct MessageBoxRequest {
  // Null for a box that no window owns.
  HWND owner;
  std::wstring text;
  std::wstring caption;
  UINT style;
  // Centre the box on its owner; otherwise it goes where Qt places dialogs.
  bool centred;
};

class MessageBox {
 public:
  virtual ~MessageBox() = default;
  // Shows the box modally; the ID of the button chosen, 0 when none was.
  virtual int Run() = 0;
  // Ends the running box as if its button with the ID had been pressed; a
  // box without that button goes on.
  virtual void End(int id) = 0;
};

class MessageBoxService {
 public:
  virtual ~MessageBoxService() = default;
  virtual std::unique_ptr<MessageBox> Create(const MessageBoxRequest& request) = 0;
};

}  // namespace platform::ui
