#pragma once
// The rows of the keyboard shortcut page: a working copy of each live
// accelerator, the records of one category from all copies, their order,
// and the copies given to the live objects on OK. A row is the working
// copy's own record, so changing a row changes the copy, never the live one.

#include <string>
#include <vector>

#include "JovKBAccelerator.h"
#include "platform/com/ComPtr.h"

class ShortCutTable {
 public:
  enum Column { kAction, kKey, kShift, kCtrl, kAlt, kDetails, kColumnCount };

  // One working copy per accelerator, in list order. The first failure of a
  // copy, with no copies kept.
  [[nodiscard]] HRESULT Init(const std::vector<platform::ComPtr<IJovKBAccelerator>>& accelerators);

  // The records whose category has a bit in mask, by command name A to Z.
  void ShowCategory(INT mask);
  void Sort(Column column, bool ascending);
  const JOV_KB_ACCEL_SETTING_LIST& Rows() const { return rows_; }

  // "Duplicate shortcuts for ..." for each neighbouring pair of assigned
  // records of all copies on the same key and modifiers; none when fewer
  // than two records are assigned, so the caller can tell that case apart.
  std::vector<std::wstring> DuplicateTexts(size_t* assigned) const;

  void ResetToDefault();
  // Each working table becomes its live object's, which saves its file.
  void Apply();

  static void Unassign(_JOV_KB_ACCEL_SETTING& record);
  // The key's name, or "Unassigned" for key 0.
  static void RefreshKeyText(_JOV_KB_ACCEL_SETTING& record);
  static std::wstring CellText(const _JOV_KB_ACCEL_SETTING& record, Column column);

 private:
  struct Pair {
    platform::ComPtr<IJovKBAccelerator> working;
    platform::ComPtr<IJovKBAccelerator> live;
  };
  std::vector<Pair> pairs_;
  JOV_KB_ACCEL_SETTING_LIST rows_;
};
