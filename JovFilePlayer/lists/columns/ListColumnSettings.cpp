/*
 * Carries a list's column table to and from the shared column file code. Both directions go
 * through StatesOf, which reduces each column to id, visibility and width; caption and format stay
 * in the table and are never stored.
 */
#include "JovFilePlayer/lists/columns/ListColumnSettings.h"

#include "common/xml/ColumnSettingFile.h"

namespace {

constexpr const char kIdElement[] = "columnItem";

// The states keep the table's order, which lets LoadColumnSettings copy them back by index.
std::vector<COLUMN_SETTING_STATE> StatesOf(const std::vector<LIST_COLUMN_INFO>& table) {
  std::vector<COLUMN_SETTING_STATE> states;
  states.reserve(table.size());
  for (const LIST_COLUMN_INFO& column : table) states.push_back({column.id, column.visible, column.width});
  return states;
}

}  // namespace

HRESULT LoadColumnSettings(IJovLogWriter* log, std::wstring_view path, std::vector<LIST_COLUMN_INFO>& table,
                           std::vector<INT>& visibleIds, std::vector<INT>& order) {
  std::vector<COLUMN_SETTING_STATE> states = StatesOf(table);
  // The namespace is only written, never checked on reading.
  const HRESULT result =
      LoadColumnSettingFile(log, path, {kInOutListColumnNamespace, kIdElement}, states, visibleIds, order);
  // Runs whatever the load returned, as states began as a copy of the table. Any nonzero shown
  // value becomes 1, keeping visible to 0 or 1.
  for (size_t i = 0; i < table.size(); ++i) {
    table[i].visible = states[i].shown != 0 ? 1 : 0;
    table[i].width = states[i].width;
  }
  return result;
}

HRESULT SaveColumnSettings(IJovLogWriter* log, std::wstring_view path, const char* namespaceUri,
                           const std::vector<LIST_COLUMN_INFO>& table, const std::vector<INT>& visibleIds,
                           const std::vector<INT>& displayOrder) {
  return SaveColumnSettingFile(log, path, {namespaceUri, kIdElement}, StatesOf(table), visibleIds, displayOrder);
}
