#pragma once
// The services windows call for what a test cannot drive on screen: message
// boxes, file, folder and colour pickers, opening documents, modal runs,
// drags and the DPI scale. CurrentServices() starts with the Qt ones; a test
// swaps in its own for its duration. UI thread only.

#include <QtCore/qnamespace.h>
#include <optional>
#include <string>

#include "platform/ui/Dpi.h"
#include "platform/ui/Handle.h"
#include "platform/ui/MessageBox.h"

class QDialog;
class QDrag;

using COLORREF = DWORD;

namespace platform::ui {

// Filters are in Qt's form: "Movies (*.mp4 *.mov);;All files (*)". Each
// answer is none when the user cancelled.
class FilePicker {
 public:
  virtual ~FilePicker() = default;
  virtual std::optional<std::wstring> OpenFile(HWND owner, const std::wstring& title, const std::wstring& folder,
                                               const std::wstring& filter) = 0;
  virtual std::optional<std::wstring> SaveFile(HWND owner, const std::wstring& title, const std::wstring& path,
                                               const std::wstring& filter) = 0;
  virtual std::optional<std::wstring> PickFolder(HWND owner, const std::wstring& title, const std::wstring& folder) = 0;
};

class ColourPicker {
 public:
  virtual ~ColourPicker() = default;
  // Colours are 0x00BBGGRR; none when the user cancelled.
  virtual std::optional<COLORREF> Pick(HWND owner, COLORREF initial) = 0;
};

class DocumentOpener {
 public:
  virtual ~DocumentOpener() = default;
  // Opens an existing document or folder with the desktop's application for it.
  [[nodiscard]] virtual bool Open(const std::wstring& path) = 0;
};

class ModalRunner {
 public:
  virtual ~ModalRunner() = default;
  // Runs the dialog modally; its result code.
  virtual int Run(QDialog& dialog) = 0;
};

class DragRunner {
 public:
  virtual ~DragRunner() = default;
  // Runs the drag until it is dropped or cancelled; the action taken.
  virtual Qt::DropAction Run(QDrag& drag, Qt::DropActions supported, Qt::DropAction preferred) = 0;
};

struct Services {
  MessageBoxService* messageBoxes;
  FilePicker* files;
  ColourPicker* colours;
  DocumentOpener* documents;
  ModalRunner* modal;
  DragRunner* drags;
  // Answers every DPI scale question when set.
  std::optional<DpiScale> dpiOverride;
};

Services& CurrentServices();

}  // namespace platform::ui
