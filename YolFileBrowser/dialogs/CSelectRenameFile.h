#pragma once
// The dialog that renames the files of a clip through the importer that
// read it. The importer renames every related file or none; a name it
// refuses (one already taken) leaves the dialog open.

#include <QDialog>
#include <string>
#include <vector>

#include "YolClipInfo.h"
#include "YolImporterClipServices.h"
#include "platform/com/ComPtr.h"

class QLineEdit;

// TRUE when name can be the new base name of a clip's files: not empty, no
// character or device name that a Windows file name cannot hold, and not
// ending in a blank or a dot, which Windows would silently drop.
bool IsAcceptableClipFileName(const std::wstring& name);

class CSelectRenameFile final : public QDialog {
 public:
  // checkSums: those of the clips the importer is to keep in step.
  CSelectRenameFile(IYolClipInfo* clip, IYolImporterClipRename* rename, std::vector<LONG> checkSums,
                    QWidget* parent = nullptr);

  // IDOK once the importer renamed the files; IDCANCEL at once for a clip
  // without a file name.
  int DoModal();

 protected:
  void accept() override;

 private:
  void SelectNewName();

  platform::ComPtr<IYolClipInfo> clip_;
  platform::ComPtr<IYolImporterClipRename> rename_;
  std::vector<LONG> checkSums_;
  std::wstring currentName_;
  QLineEdit* newNameEdit_;
};
