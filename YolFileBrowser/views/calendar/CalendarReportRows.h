#pragma once
// The rows of the calendar report: each group of clips (a day or a month)
// under a header row. Group g's header stands at row g + F[g], its clips
// follow it, so clip c of group g is at row c + g + 1; F is the document's
// first-index table (one entry per group and the clip count after them),
// with 0 put in front when the first group does not start at the first clip
// (undated clips ahead of the oldest month). Both directions of the mapping
// are binary searches over the group starts.
//
// Threads: any; the tables are only read.

#include <memory>
#include <optional>
#include <vector>

#include "platform/win/Types.h"

struct CalendarRow {
  bool groupHeader = false;
  // The clip of the row; a header row names its group's first clip.
  INT clip = -1;
};

class CalendarReportRows {
 public:
  // None when a table is missing or the two do not describe the same groups.
  static std::optional<CalendarReportRows> From(std::shared_ptr<const std::vector<INT>> counts,
                                                std::shared_ptr<const std::vector<INT>> firstIndexes);

  INT GroupCount() const { return groups_; }
  INT ClipCount() const;
  INT RowCount() const { return groups_ + ClipCount(); }

  // Where row points: the first group g with row <= g + F[g] gives the clip
  // row - g, a header when the row is g + F[g]. None past the last group.
  std::optional<CalendarRow> RowToClip(INT row) const;
  // The row of clip: c + g + 1 for the first group g with c < F[g + 1].
  std::optional<INT> ClipIndexToRow(INT clip) const;

 private:
  CalendarReportRows(std::shared_ptr<const std::vector<INT>> starts, bool leadingZero, INT groups)
      : starts_(std::move(starts)), leadingZero_(leadingZero), groups_(groups) {}
  // F[g] of the extended table, g from 0 to the group count.
  INT Start(INT g) const;

  std::shared_ptr<const std::vector<INT>> starts_;
  bool leadingZero_;
  INT groups_;
};
