#pragma once
// Dialog 516, "Assign a keyboard shortcut": the key and the Shift, Ctrl and
// Alt modifiers of one shortcut record, edited in place on OK. It does not
// look for conflicts; the shortcut page's duplicate check does. Return does
// not close it. UI thread only.

#include <QDialog>
#include <memory>

#include "JovKBAccelerator.h"

class QCheckBox;
class QComboBox;

class CDlgAssignShortCut final : public QDialog {
 public:
  static constexpr int kDialogId = 516;
  static constexpr int kCommandTextId = 1098;
  static constexpr int kKeyListId = 1099;
  static constexpr int kShiftId = 1066;
  static constexpr int kCtrlId = 1067;
  static constexpr int kAltId = 1068;

  CDlgAssignShortCut(QWidget* parent, std::shared_ptr<_JOV_KB_ACCEL_SETTING> record);

  // IDOK when the record took the choice, IDCANCEL when it is unchanged.
  int DoModal();

 protected:
  void accept() override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Digits, letters, then the named keys, each carrying its virtual-key code.
  void FillKeyList();

  std::shared_ptr<_JOV_KB_ACCEL_SETTING> record_;
  QComboBox* keyList_;
  QCheckBox* shift_;
  QCheckBox* ctrl_;
  QCheckBox* alt_;
};
