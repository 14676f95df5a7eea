#pragma once
// Dialog 470, "Enter preset name": one name, taken as typed (the caller
// checks it). UI thread only.

#include <QDialog>
#include <string>

class QLineEdit;

class CDlgNameInput final : public QDialog {
 public:
  static constexpr int kDialogId = 470;
  static constexpr int kEditId = 1022;

  CDlgNameInput(QWidget* parent, std::wstring name);

  // IDOK when the name was accepted; GetName then holds the edit's text.
  int DoModal();
  const std::wstring& GetName() const { return name_; }
  QLineEdit& Edit() const { return *edit_; }

 protected:
  void accept() override;

 private:
  std::wstring name_;
  QLineEdit* edit_;
};
