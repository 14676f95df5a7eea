#pragma once
// The column files of the player's in/out list ("InOutListColumn.xml") and
// mark list ("MarkListColumn.xml") in the data folder: which columns are
// shown, in which order and how wide. Both lists read their file when they
// build their columns and write it when their window goes; the two files
// differ only in the namespace of their root.
//
// Threads: the list's UI thread.

#include <string_view>
#include <vector>

#include "JovLogWriter.h"

inline constexpr const char kInOutListColumnNamespace[] =
    "http://schemas.zarvo.invalid/sov5client/InOutListColumnSetting";
inline constexpr const char kMarkListColumnNamespace[] =
    "http://schemas.zarvo.invalid/sov5client/MarkListColumnSetting";

// One column of a list's table.
struct LIST_COLUMN_INFO {
  INT id;
  INT visible;  // 0 or 1
  INT width;    // pixels
  UINT captionId;
  INT format;  // alignment of the column's text
};

// Updates the table's visible flags and widths from the file. visibleIds
// receives the ids of the visible columns in table order; order, for each
// display position, the column's index among them, or nothing when the file
// gives no complete order (the header then keeps table order). The failure
// of the load when the file cannot be read, which leaves the table as it was.
[[nodiscard]] HRESULT LoadColumnSettings(IJovLogWriter* log, std::wstring_view path,
                                         std::vector<LIST_COLUMN_INFO>& table, std::vector<INT>& visibleIds,
                                         std::vector<INT>& order);

// Writes the visible columns in display order (displayOrder: the header item
// at each display position; visibleIds: each header item's column id), then
// the hidden ones in table order. The result of the save.
[[nodiscard]] HRESULT SaveColumnSettings(IJovLogWriter* log, std::wstring_view path, const char* namespaceUri,
                                         const std::vector<LIST_COLUMN_INFO>& table, const std::vector<INT>& visibleIds,
                                         const std::vector<INT>& displayOrder);
