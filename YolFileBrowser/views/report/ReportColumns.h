#pragma once
// The report views' candidate columns: the default list with each column's
// width, visibility, alignment and the sort modes its header selects; the
// list a product offers; the sort a header click asks for and the column a
// sort mode marks; and the display order made safe to apply.

#include <optional>
#include <span>
#include <vector>

#include "YolFileBrowser/optionpages/ReportColumnSetting.h"
#include "YolFileBrowser/viewrules/ClipSorter.h"
#include "YolProductSetting.h"

struct IYolColumnTable;

enum class CellKind { TextLeft, TextRight, LabelBoxes, Star, Thumbnail };

struct ReportColumnDefault {
  INT id;
  bool shown;
  INT width;
  CellKind kind;
  // The even mode of the header's pair; none for a column that does not sort.
  std::optional<ClipSortMode> ascendingMode;
  // Date columns sort newest first on their first click.
  bool date = false;
};

// The 47 candidate columns in list order.
std::span<const ReportColumnDefault> ReportColumnDefaults();
// The default of id, null for an id that is no candidate.
const ReportColumnDefault* FindReportColumnDefault(INT id);

// The defaults the product and the column table offer.
std::vector<REPORT_COLUMN_STATE> BuildDefaultColumnList(IYolProductBrowserSetting& product, IYolColumnTable& table);

// The mode a click on the header of id asks for, given the mark the header
// shows; none for a column without a sort pair.
enum class SortMark { None, Ascending, Descending };
std::optional<ClipSortMode> HeaderClickSortMode(INT id, SortMark shown);
// The column whose header selects mode, none for a mode above 91.
std::optional<INT> ColumnOfSortMode(ClipSortMode mode);

// The display order to apply to count columns: order kept where it is a
// permutation of 0 .. count - 1; otherwise its valid first entries are kept
// and the missing columns follow in list order. Entries out of range or
// repeated are dropped.
std::vector<INT> CompleteDisplayOrder(const std::vector<INT>& order, INT count);
