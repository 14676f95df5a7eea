/*
 * Holds a fixed table of report columns and answers from it which columns a product gets, which
 * sort mode a header click leads to and which column a mode belongs to. Sort modes come in pairs,
 * an even one and the odd one after it, so the table stores the even one and the functions derive
 * its partner. HeaderClickSortMode and ColumnOfSortMode read that pairing in opposite directions.
 * CompleteDisplayOrder stands apart and works on plain indexes.
 */
#include "YolFileBrowser/views/report/ReportColumns.h"

#include <algorithm>
#include <iterator>

#include "YolFileBrowser/viewrules/YolColumnTable.h"

namespace {

using K = CellKind;

constexpr INT kFeatureNoUserChapters = 20;
constexpr INT kFeature3D = 11;
constexpr INT kFeatureMedical = 4;

// The order here is the order of the default list. An even mode may appear only once, since
// ColumnOfSortMode returns the first match, and a pair above 91 would also need that function's
// bound raised.
constexpr ReportColumnDefault kDefaults[] = {
    {kColumnTitle, true, 160, K::TextLeft, 0},
    {kColumnRecDate, true, 160, K::TextRight, 2, true},
    {kColumnDuration, true, 80, K::TextRight, 4},
    {kColumnMovieFileCount, false, 60, K::TextRight, 10},
    {kColumnChapter, false, 60, K::TextRight, 6},
    {kColumnUserChapter, false, 80, K::TextRight, 8},
    {kColumnColorLabel, true, 130, K::LabelBoxes, 12},
    {kColumnFavoriteLabel, true, 80, K::Star, 14},
    {kColumnCatalog, false, 80, K::TextLeft, 16},
    {kColumnThumbnail, true, 80, K::Thumbnail, 18},
    {kColumnComment, true, 120, K::TextLeft, 20},
    {kColumnFileSize, false, 80, K::TextRight, 22},
    {kColumnPath, false, 160, K::TextLeft, 24},
    {kColumnRegisterDate, false, 160, K::TextRight, 26, true},
    {kColumnMultiChannel, false, 80, K::TextRight, 30},
    {kColumnThreeD, false, 80, K::TextRight, 28},
    {kColumnTagText, false, 160, K::TextLeft, 88},
    {kColumnPatientID, false, 100, K::TextLeft, 32},
    {kColumnPatientNameKana, false, 100, K::TextLeft, 34},
    {kColumnPatientName, false, 100, K::TextLeft, 36},
    {kColumnSex, false, 60, K::TextRight, 38},
    {kColumnDateOfBirth, false, 100, K::TextRight, 40, true},
    {kColumnAge, false, 60, K::TextRight, 90},
    {kColumnDepartment, false, 120, K::TextLeft, 42},
    {kColumnOrderID, false, 120, K::TextLeft, 44},
    {kColumnDiseaseName, false, 120, K::TextLeft, 46},
    {kColumnSurgicalItem, false, 120, K::TextLeft, 48},
    {kColumnSurgicalSite, false, 120, K::TextLeft, 50},
    {kColumnOperativeProcedure, false, 120, K::TextLeft, 52},
    {kColumnSurgeonName1, false, 120, K::TextLeft, 54},
    {kColumnSurgeonName2, false, 120, K::TextLeft, 56},
    {kColumnSurgeonName3, false, 120, K::TextLeft, 58},
    {kColumnSurgeonName4, false, 120, K::TextLeft, 60},
    {kColumnSurgeonName5, false, 120, K::TextLeft, 62},
    {kColumnAnesthesiologist1, false, 120, K::TextLeft, 64},
    {kColumnAnesthesiologist2, false, 120, K::TextLeft, 66},
    {kColumnAnesthesiologist3, false, 120, K::TextLeft, 68},
    {kColumnAnesthesiologist4, false, 120, K::TextLeft, 70},
    {kColumnAnesthesiologist5, false, 120, K::TextLeft, 72},
    {kColumnOperationRoom, false, 100, K::TextLeft, 74},
    {kColumnRemark1, false, 100, K::TextLeft, 76},
    {kColumnRemark2, false, 100, K::TextLeft, 78},
    {kColumnRemark3, false, 100, K::TextLeft, 80},
    {kColumnRemark4, false, 100, K::TextLeft, 82},
    {kColumnRemark5, false, 100, K::TextLeft, 84},
    {kColumnCheckSum, false, 100, K::TextLeft, std::nullopt},
    {kColumnClipType, false, 100, K::TextLeft, 86},
};

// Decides by id range, not by the table: an id from kColumnPatientID to kColumnRemark5 counts, and
// so does one from 50 to 56. A new column whose id falls in either range is therefore left out
// when the medical feature is off.
bool IsMedicalColumn(INT id) { return (id >= kColumnPatientID && id <= kColumnRemark5) || (id >= 50 && id <= 56); }

}  // namespace

std::span<const ReportColumnDefault> ReportColumnDefaults() { return kDefaults; }

const ReportColumnDefault* FindReportColumnDefault(INT id) {
  const auto found =
      std::find_if(std::begin(kDefaults), std::end(kDefaults), [id](const auto& column) { return column.id == id; });
  // Points into the constant table, so it stays valid for the whole run and must not be freed.
  return found == std::end(kDefaults) ? nullptr : &*found;
}

std::vector<REPORT_COLUMN_STATE> BuildDefaultColumnList(IYolProductBrowserSetting& product, IYolColumnTable& table) {
  const bool noUserChapters = product.IsFeatureEnabled(kFeatureNoUserChapters) != FALSE;
  const bool threeD = product.IsFeatureEnabled(kFeature3D) != FALSE;
  const bool medical = product.IsFeatureEnabled(kFeatureMedical) != FALSE;
  std::vector<REPORT_COLUMN_STATE> columns;
  for (const ReportColumnDefault& column : kDefaults) {
    if (!table.IsColumnValid(column.id)) continue;
    if (column.id == kColumnUserChapter && noUserChapters) continue;
    if (column.id == kColumnThreeD && !threeD) continue;
    if (IsMedicalColumn(column.id) && !medical) continue;
    // Columns hidden by default are listed too, with 0 as their shown flag; only those ruled out
    // above are absent.
    columns.push_back({column.id, column.shown ? 1 : 0, column.width});
  }
  return columns;
}

// A click turns the shown mark around, and without a mark a date column starts with its odd mode,
// the others with their even one. As the mark goes none, ascending, descending, the duration
// column gives 4, 5, 4; as it goes none, descending, ascending, the recording date gives 3, 2, 3.
std::optional<ClipSortMode> HeaderClickSortMode(INT id, SortMark shown) {
  const ReportColumnDefault* column = FindReportColumnDefault(id);
  // The second test asks whether a mode is present, not whether it is non-zero: the title column's
  // mode is 0 and it does sort.
  if (!column || !column->ascendingMode) return std::nullopt;
  const ClipSortMode even = *column->ascendingMode;
  if (column->date) return shown == SortMark::Descending ? even : even + 1;
  return shown == SortMark::Ascending ? even + 1 : even;
}

std::optional<INT> ColumnOfSortMode(ClipSortMode mode) {
  if (mode < 0 || mode > 91) return std::nullopt;
  // Clearing the lowest bit maps both modes of a pair to the stored one, so 12 and 13 both find
  // the colour label column. A column without a mode never equals a number and cannot match.
  const ClipSortMode even = mode & ~ClipSortMode{1};
  for (const ReportColumnDefault& column : kDefaults)
    if (column.ascendingMode == even) return column.id;
  return std::nullopt;
}

// The first valid use of an index wins, then the gaps are filled in ascending order: count 4 with
// {2, 9, 2, 0} gives {2, 0, 1, 3}. A count of zero or less gives an empty list.
std::vector<INT> CompleteDisplayOrder(const std::vector<INT>& order, INT count) {
  std::vector<INT> complete;
  std::vector<bool> placed(static_cast<size_t>(std::max(count, 0)), false);
  for (const INT index : order) {
    if (index < 0 || index >= count || placed[static_cast<size_t>(index)]) continue;
    placed[static_cast<size_t>(index)] = true;
    complete.push_back(index);
  }
  for (INT index = 0; index < count; ++index)
    if (!placed[static_cast<size_t>(index)]) complete.push_back(index);
  return complete;
}
