#pragma once
// The preset page's list: draws the page's row list without copying it,
// one line per row with the preset's name, "Enable" or "Disable" and its
// file name; hidden rows are greyed.

#include <QTableView>
#include <vector>

#include "common/exporters/CExSetting.h"

class CPresetListCtrl final : public QTableView {
 public:
  enum Column { kNameColumn, kEnableColumn, kFileColumn, kColumnCount };

  CPresetListCtrl(const std::vector<ExPresetRow>& rows, QWidget* parent = nullptr);

  // The row list changed its length: draws it anew, with no selection.
  void Reset();
  // Rows first to last changed in place; the selection stays.
  void RowsChanged(int first, int last);
  // -1 without a selection.
  int SelectedRow() const;
  void SelectRow(int row);
};
