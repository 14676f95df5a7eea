#include "YolFileBrowser/views/calendar/CalendarReportRows.h"

#include <algorithm>

std::optional<CalendarReportRows> CalendarReportRows::From(std::shared_ptr<const std::vector<INT>> counts,
                                                           std::shared_ptr<const std::vector<INT>> firstIndexes) {
  if (!counts || !firstIndexes) return std::nullopt;
  // An empty list has no groups and no clip count.
  if (counts->empty() && firstIndexes->empty()) return CalendarReportRows(std::move(firstIndexes), false, 0);
  if (firstIndexes->size() != counts->size() + 1) return std::nullopt;
  // Starts that go backwards would send rows to clips outside the list.
  if (!std::is_sorted(firstIndexes->begin(), firstIndexes->end()) || firstIndexes->front() < 0) return std::nullopt;
  const bool leadingZero = firstIndexes->front() != 0;
  const INT groups = static_cast<INT>(counts->size()) + (leadingZero ? 1 : 0);
  return CalendarReportRows(std::move(firstIndexes), leadingZero, groups);
}

INT CalendarReportRows::Start(INT g) const {
  if (leadingZero_) return g == 0 ? 0 : (*starts_)[static_cast<size_t>(g - 1)];
  return (*starts_)[static_cast<size_t>(g)];
}

INT CalendarReportRows::ClipCount() const { return starts_->empty() ? 0 : starts_->back(); }

std::optional<CalendarRow> CalendarReportRows::RowToClip(INT row) const {
  if (starts_->empty()) return std::nullopt;
  // g + F[g] grows strictly with g: the first g whose header is at or after the row.
  INT low = 0;
  INT high = groups_ + 1;
  while (low < high) {
    const INT middle = low + (high - low) / 2;
    if (middle + Start(middle) < row)
      low = middle + 1;
    else
      high = middle;
  }
  if (low > groups_) return std::nullopt;
  return CalendarRow{low + Start(low) == row, row - low};
}

std::optional<INT> CalendarReportRows::ClipIndexToRow(INT clip) const {
  // The first g whose next group starts after the clip.
  INT low = 0;
  INT high = groups_;
  while (low < high) {
    const INT middle = low + (high - low) / 2;
    if (clip < Start(middle + 1))
      high = middle;
    else
      low = middle + 1;
  }
  if (low >= groups_) return std::nullopt;
  return clip + low + 1;
}
