#pragma once
// The page of the keyboard shortcuts of the player and the still viewer: it
// edits working copies of the sheet's accelerators and, on OK, gives each
// edited table to its live object, which saves its file. Cancel leaves the
// live objects as they were.

#include <vector>

#include "JovKBAccelerator.h"
#include "JovLogWriter.h"
#include "JovPlayerSetting.h"
#include "common/ui/CPropPage.h"
#include "platform/com/ComPtr.h"

class CShortCutListCtrl;
class QComboBox;
class QPushButton;

class CPropShortCut final : public CPropPage {
 public:
  // accelerators: the player's, then the still viewer's; borrowed from the sheet.
  CPropShortCut(IJovPlayerSetting* settings, IJovLogWriter* log,
                const std::vector<platform::ComPtr<IJovKBAccelerator>>& accelerators, QWidget* parent = nullptr);

  void OnCategoryChanged();
  void OnAssign();
  void OnUnassign();
  void OnCheckDuplicate();
  void OnRestoreDefault();

 protected:
  void OnInitDialog() override;
  void WriteValues() override;

 private:
  void PostCategoryChanged();
  void UpdateButtons();

  platform::ComPtr<IJovPlayerSetting> settings_;
  platform::ComPtr<IJovLogWriter> log_;
  const std::vector<platform::ComPtr<IJovKBAccelerator>>& accelerators_;
  QComboBox* categoryBox_;
  CShortCutListCtrl* list_;
  QPushButton* assignButton_;
  QPushButton* unassignButton_;
};
