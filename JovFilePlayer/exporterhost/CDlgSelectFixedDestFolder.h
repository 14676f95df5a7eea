#pragma once
// Dialog 499: the user picks one of the server's fixed destinations, listed
// by preset name and destination (user names and passwords are not shown).
// The entry of the last preset name starts selected, else the first.

#include <QDialog>
#include <memory>
#include <string>

#include "ServerApi.h"

class QListWidget;

class CDlgSelectFixedDestFolder final : public QDialog {
 public:
  CDlgSelectFixedDestFolder(QWidget* parent, FixedDestFolderList list, const std::wstring& lastPresetName);

  // IDOK when an entry was chosen; GetSelected then gives it.
  int DoModal();
  std::shared_ptr<FIXED_DEST_FOLDER> GetSelected() const { return selected_; }

 protected:
  void accept() override;

 private:
  FixedDestFolderList list_;
  QListWidget* entries_;
  std::shared_ptr<FIXED_DEST_FOLDER> selected_;
};
