/*
 * Implements the UI services with Qt's own dialogs, desktop and drag calls. Each class is a thin
 * adapter that converts strings, colours and handles at the border and holds no state. QtServices
 * bundles one instance of each into the Services record that callers such as ShowMessageBox and
 * QtMessageBox read.
 */
#include "platform/ui/QtServices.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QDrag>
#include <QFileDialog>
#include <QUrl>

#include "platform/ui/QtMessageBox.h"

namespace platform::ui {
namespace {

QString ToQt(const std::wstring& text) { return QString::fromStdWString(text); }

// Qt's file dialogs return an empty string on cancel, which becomes nullopt here.
std::optional<std::wstring> Answer(const QString& chosen) {
  if (chosen.isEmpty()) return std::nullopt;
  return chosen.toStdWString();
}

class QtMessageBoxes final : public MessageBoxService {
 public:
  std::unique_ptr<MessageBox> Create(const MessageBoxRequest& request) override {
    return std::make_unique<QtMessageBox>(request);
  }
};

class QtFilePicker final : public FilePicker {
 public:
  std::optional<std::wstring> OpenFile(HWND owner, const std::wstring& title, const std::wstring& folder,
                                       const std::wstring& filter) override {
    return Answer(QFileDialog::getOpenFileName(WidgetOf(owner), ToQt(title), ToQt(folder), ToQt(filter)));
  }
  std::optional<std::wstring> SaveFile(HWND owner, const std::wstring& title, const std::wstring& path,
                                       const std::wstring& filter) override {
    // The path may include a file name, which the dialog then suggests.
    return Answer(QFileDialog::getSaveFileName(WidgetOf(owner), ToQt(title), ToQt(path), ToQt(filter)));
  }
  std::optional<std::wstring> PickFolder(HWND owner, const std::wstring& title, const std::wstring& folder) override {
    return Answer(QFileDialog::getExistingDirectory(WidgetOf(owner), ToQt(title), ToQt(folder)));
  }
};

class QtColourPicker final : public ColourPicker {
 public:
  // A COLORREF holds red in its lowest byte, then green, then blue: 0x00FF8040 is red 0x40, green
  // 0x80, blue 0xFF. Alpha is not carried over in either direction.
  std::optional<COLORREF> Pick(HWND owner, COLORREF initial) override {
    const QColor start(static_cast<int>(initial & 0xFF), static_cast<int>((initial >> 8) & 0xFF),
                       static_cast<int>((initial >> 16) & 0xFF));
    const QColor chosen = QColorDialog::getColor(start, WidgetOf(owner));
    // The colour dialog signals cancel with an invalid colour.
    if (!chosen.isValid()) return std::nullopt;
    return static_cast<COLORREF>(chosen.red()) | static_cast<COLORREF>(chosen.green()) << 8 |
           static_cast<COLORREF>(chosen.blue()) << 16;
  }
};

class QtDocumentOpener final : public DocumentOpener {
 public:
  // Building the URL with fromLocalFile keeps characters such as # part of the file name.
  bool Open(const std::wstring& path) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(ToQt(path))); }
};

class QtModalRunner final : public ModalRunner {
 public:
  // Blocks in a nested event loop until the dialog closes, so other events, including posted
  // messages, are handled meanwhile.
  int Run(QDialog& dialog) override { return dialog.exec(); }
};

class QtDragRunner final : public DragRunner {
 public:
  Qt::DropAction Run(QDrag& drag, Qt::DropActions supported, Qt::DropAction preferred) override {
    return drag.exec(supported, preferred);
  }
};

}  // namespace

// The services are function statics, so the pointers stay valid after the return and repeated
// calls share the same objects. The record does not own them. The initialisers are positional and
// must follow the order of the fields in Services.
Services QtServices() {
  static QtMessageBoxes messageBoxes;
  static QtFilePicker files;
  static QtColourPicker colours;
  static QtDocumentOpener documents;
  static QtModalRunner modal;
  static QtDragRunner drags;
  return Services{&messageBoxes, &files, &colours, &documents, &modal, &drags, std::nullopt};
}

}  // namespace platform::ui
