#pragma once
// The list of tool buttons on the button customize pages: one row a button
// with its picture and name, and "Show" or "Hide" beside it; hidden rows are
// written in grey. The page owns the rows, changes them and asks the list to
// show them again; the list only displays. UI thread only.

#include <QTableView>

#include "JovFilePlayer/timeline/buttons/TimelineButtons.h"

class TLButtonListModel;

class CTLButtonListCtrl final : public QTableView {
 public:
  // Column widths and the picture cell at 96 DPI.
  static constexpr int kButtonColumnWidth = 220;
  static constexpr int kShownColumnWidth = 80;
  static constexpr int kImageCellWidth = 48;
  static constexpr int kImageCellHeight = 27;
  // Grey of the rows the timeline does not show.
  static constexpr QRgb kHiddenText = 0xFFA0A0A0;

  explicit CTLButtonListCtrl(QWidget* parent);
  ~CTLButtonListCtrl() override;

  // The columns, the picture cell and the texts, at the list's DPI scale.
  void Setup();
  void SetRows(APP_CONDITION_TLBUTTON_LIST rows);
  const APP_CONDITION_TLBUTTON_LIST& Rows() const;
  // Shows the rows again after the page changed their order or flags.
  void RefreshRows();

 private:
  TLButtonListModel* model_;
};
