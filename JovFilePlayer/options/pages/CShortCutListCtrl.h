#pragma once
// The keyboard shortcut page's list: the rows of a ShortCutTable in six
// columns (action, key, Shift, Ctrl, Alt, details), sorted by a click on a
// header, with the commands that act on the first selected row. UI thread
// only.

#include <QTableView>
#include <memory>
#include <vector>

#include "JovFilePlayer/options/pages/ShortCutTable.h"
#include "JovLogWriter.h"
#include "common/log/JovLog.h"

class ShortCutListModel;

class CShortCutListCtrl final : public QTableView {
 public:
  explicit CShortCutListCtrl(QWidget* parent);
  ~CShortCutListCtrl() override;

  [[nodiscard]] HRESULT Init(IJovLogWriter* log, const std::vector<platform::ComPtr<IJovKBAccelerator>>& accelerators);
  void ShowCategory(INT mask);
  void SortByColumn(int column);
  // Runs the assign dialog on the first selected row; E_FAIL without one.
  [[nodiscard]] HRESULT AssignSelected();
  void UnassignSelected();
  // One box and one log line per duplicate pair, or one that says there is none.
  void CheckDuplicates();
  void RefreshKeyText(_JOV_KB_ACCEL_SETTING& record);

  ShortCutTable& Table() { return table_; }
  std::shared_ptr<_JOV_KB_ACCEL_SETTING> FirstSelected() const;

 private:
  // Keeps the remembered record selected and in view when it is shown again.
  void Reselect(const std::shared_ptr<_JOV_KB_ACCEL_SETTING>& record);

  CJovLog log_;
  ShortCutTable table_;
  ShortCutListModel* model_;
};
