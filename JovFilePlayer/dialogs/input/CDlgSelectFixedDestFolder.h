#pragma once
// Dialog 499, "Select fixed destination": the user picks one of the
// server's fixed-destination presets by name. Only usable presets are
// offered; the one named like the last used preset (letter case ignored)
// starts selected, else the first. With none usable the list shows that
// there is none and neither it nor OK can be used. UI thread only.

#include <QDialog>
#include <memory>
#include <string>

#include "ServerApi.h"

class QComboBox;

class CDlgSelectFixedDestFolder final : public QDialog {
 public:
  static constexpr int kDialogId = 499;
  static constexpr int kPresetListId = 1083;

  CDlgSelectFixedDestFolder(QWidget* parent, FixedDestFolderList list, const std::wstring& lastPresetName);

  // IDOK when a preset was chosen; GetSelected then gives it.
  int DoModal();
  std::shared_ptr<FIXED_DEST_FOLDER> GetSelected() const { return selected_; }
  QComboBox& Presets() const { return *presets_; }

 protected:
  void accept() override;

 private:
  FixedDestFolderList offered_;
  QComboBox* presets_;
  std::shared_ptr<FIXED_DEST_FOLDER> selected_;
};
