#pragma once
// Dialog 406: the files an open could not take, one line each.

#include <QDialog>
#include <string>
#include <vector>

class QListWidget;

class CDlgOpenFileError final : public QDialog {
 public:
  CDlgOpenFileError(QWidget* parent, const std::vector<std::wstring>& errors);

  int DoModal();
  QListWidget* List() const { return list_; }

 private:
  QListWidget* list_;
};
