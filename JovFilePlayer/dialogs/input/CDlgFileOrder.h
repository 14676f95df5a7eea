#pragma once
// Dialog 486, "Setting the order in which files are read": the movie files
// opened together, listed by name and path in the order they will go onto
// the timeline. Up and Down move the selected file; OK takes the order
// shown. There is no Cancel button: closing the dialog any other way
// cancels the open. UI thread only.

#include <QDialog>
#include <string>
#include <vector>

class QPushButton;
class QTreeWidget;

class CDlgFileOrder final : public QDialog {
 public:
  static constexpr int kDialogId = 486;
  static constexpr int kListId = 1007;
  static constexpr int kUpId = 1016;
  static constexpr int kDownId = 1034;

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
  int SelectedRow() const;

  std::vector<std::wstring> paths_;
  QTreeWidget* list_;
  QPushButton* up_;
  QPushButton* down_;
};
