#pragma once
// Dialog 486: the order in which several plain movie files are read onto
// the timeline. Up and Down move the selected file; OK takes the order
// shown, any other way out cancels.

#include <QDialog>
#include <string>
#include <vector>

class QPushButton;
class QTreeWidget;

class CDlgFileOrder final : public QDialog {
 public:
  CDlgFileOrder(QWidget* parent, std::vector<std::wstring> paths);

  // IDOK with the order in Result(), else IDCANCEL.
  int DoModal();
  const std::vector<std::wstring>& Result() const { return paths_; }

  QTreeWidget* List() const { return list_; }
  QPushButton* UpButton() const { return up_; }
  QPushButton* DownButton() const { return down_; }

 private:
  void Fill(int selected);
  void UpdateButtons();
  void Move(int step);

  std::vector<std::wstring> paths_;
  QTreeWidget* list_;
  QPushButton* up_;
  QPushButton* down_;
};
