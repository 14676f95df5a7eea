#pragma once
// The dialog that edits a clip's title: up to 100 characters, none of them
// one that a file name cannot hold, since titles also name exported files.

#include <QDialog>
#include <string>

#include "JovLogWriter.h"
#include "common/log/JovLog.h"

class QLineEdit;

class CDlgTitleEdit final : public QDialog {
 public:
  CDlgTitleEdit(IJovLogWriter* log, std::wstring title);

  // IDOK when the title was accepted; GetTitle then holds it.
  int DoModal();
  const std::wstring& GetTitle() const { return title_; }

 protected:
  // A refused title leaves the dialog open with the text as typed.
  void accept() override;

 private:
  CJovLog log_;
  std::wstring title_;
  QLineEdit* edit_;
};
