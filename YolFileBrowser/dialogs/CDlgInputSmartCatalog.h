#pragma once
// The dialog that names a search preset made from the finder's conditions.
// It proposes a free name built from the preset the search started from and
// refuses a name the preset store already holds.

#include <QDialog>
#include <string>

#include "JovLogWriter.h"
#include "YolCatalogInfoManager.h"
#include "common/log/JovLog.h"
#include "platform/com/ComPtr.h"

class QLineEdit;
class QPushButton;

// "<basedOn> search preset", then "...(1)", "...(2)" while a preset of the
// name exists; basedOn is cut so that every proposal fits the name's limit.
std::wstring SuggestSearchPresetName(IYolCatalogInfoManager* store, const std::wstring& basedOn);

class CDlgInputSmartCatalog final : public QDialog {
 public:
  CDlgInputSmartCatalog(IJovLogWriter* log, IYolCatalogInfoManager* store, const std::wstring& basedOn);

  // IDOK when a free name was accepted; GetName then holds it.
  int DoModal();
  const std::wstring& GetName() const { return name_; }

 protected:
  // A name the store holds leaves the dialog open with the name as typed.
  void accept() override;

 private:
  CJovLog log_;
  platform::ComPtr<IYolCatalogInfoManager> store_;
  std::wstring name_;
  QLineEdit* edit_;
  QPushButton* okButton_;
};
