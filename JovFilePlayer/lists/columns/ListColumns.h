#pragma once
// The columns of a list's table: the column table with its file in the
// data folder, the header's order and widths, and the column chooser (a
// checkable item per column, then one that restores the defaults). The
// list gives its kind of columns; what a header click sorts and how the
// sort arrow shows stay with the list, which is told whenever the header
// items change.
//
// Threads: the UI thread.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "JovFilePlayer/lists/columns/ListColumnSettings.h"
#include "JovFilePlayer/lists/columns/ListColumnsModel.h"
#include "JovProductPlayerSetting.h"

class QHeaderView;
class QMenu;

class ListColumns {
 public:
  static constexpr UINT kCommandColumnFirst = 8000;
  static constexpr UINT kCommandColumnLast = 8100;
  static constexpr UINT kCommandRestoreColumns = 8400;

  struct Kind {
    std::vector<LIST_COLUMN_INFO> (*defaults)(IJovProductPlayerSetting* product);
    const char* fileName;  // in the data folder
    const char* namespaceUri;
    // The alignment of every column the chooser shows again or restores;
    // none keeps the table's own.
    std::optional<INT> chooserFormat;
  };

  ListColumns(Kind kind, std::function<void()> headerChanged);

  // Once: keeps the references (not owned) and shows the default table
  // with the column file applied; a file that cannot be read leaves the
  // defaults.
  void BuildColumns(IJovLogWriter* log, IJovProductPlayerSetting* product, ListColumnsModel& model,
                    QHeaderView& header);
  const std::vector<LIST_COLUMN_INFO>& Table() const { return table_; }
  // Writes the column file; nothing before BuildColumns, without a data folder or
  // with an empty header.
  void Save() const;

  static bool IsCommand(UINT id);
  // Shows or hides the column at the command's position (a position past
  // the table, from a stale menu, changes nothing) or restores the defaults.
  void OnCommand(UINT id);
  void OnSectionResized(int headerItem, int newSize);
  // The chooser's items; each runs command with its id.
  void AddChooserItems(QMenu& menu, const std::function<void(UINT)>& command) const;

 private:
  std::wstring FilePath() const;
  void Show(const std::vector<INT>& order);
  void Toggle(size_t position);
  void RestoreDefaults();

  Kind kind_;
  std::function<void()> headerChanged_;
  IJovLogWriter* log_ = nullptr;
  IJovProductPlayerSetting* product_ = nullptr;
  ListColumnsModel* model_ = nullptr;
  QHeaderView* header_ = nullptr;
  std::vector<LIST_COLUMN_INFO> table_;
};
