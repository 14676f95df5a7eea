#pragma once
// The list column files of the browser's report views and the player's
// in/out and mark lists: root "reportColumnSetting" with a namespace and
// "version" "1.00", one "columnInfo" per column with the column's id, its
// shown flag and its width. The files of each list differ only in the
// namespace written into the root and in the name of the id element.
//
// Threads: any thread; the caller's vectors are its own.

#include <string_view>
#include <vector>

#include "JovLogWriter.h"

struct COLUMN_SETTING_STATE {
  INT columnId;  // an id of the list's column table
  INT shown;     // non-zero = shown
  INT width;     // pixels
};

struct COLUMN_SETTING_FILE_KIND {
  const char* namespaceUri;  // written as "xmlns:fernhill"
  const char* idElement;     // the element holding the column's id
};

// Applies the file to columns (the list's table, in table order): a listed
// id the table holds takes the file's shown flag and width where they read
// as decimal integers; other entries are ignored. shownIds receives the ids
// of the shown columns in table order; headerOrder, for each display
// position, the index among those of the column shown there, or nothing when
// the file's shown entries are not exactly the shown columns, each once, so
// that the header keeps table order. The failure of the load when the file
// cannot be read (columns then stay as they were); S_OK otherwise, also for
// a document without the root. log may be null.
[[nodiscard]] HRESULT LoadColumnSettingFile(IJovLogWriter* log, std::wstring_view path,
                                            const COLUMN_SETTING_FILE_KIND& kind,
                                            std::vector<COLUMN_SETTING_STATE>& columns, std::vector<INT>& shownIds,
                                            std::vector<INT>& headerOrder);

// Writes columns with the shown ones first in display order, the rest after
// them in table order. headerItemIds gives each header item's column id,
// headerOrder the header item at each display position; entries naming no
// header item or no column are passed over. Returns the save's result.
[[nodiscard]] HRESULT SaveColumnSettingFile(IJovLogWriter* log, std::wstring_view path,
                                            const COLUMN_SETTING_FILE_KIND& kind,
                                            const std::vector<COLUMN_SETTING_STATE>& columns,
                                            const std::vector<INT>& headerItemIds, const std::vector<INT>& headerOrder);
