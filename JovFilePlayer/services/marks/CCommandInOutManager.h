#pragma once
// The undo and redo stacks of in/out edits. The undo stack keeps the newest
// 10000 commands; the redo stack has no limit. UI thread only.

#include <cstddef>
#include <deque>

#include "JovFilePlayer/services/marks/ICommandInOut.h"

class CCommandInOutManager {
 public:
  static constexpr std::size_t kUndoLimit = 10000;

  // E_FAIL when there is nothing to undo. A command whose Undo fails is
  // dropped from both stacks; one that succeeds can be redone.
  [[nodiscard]] HRESULT Undo();
  // Drops the oldest commands beyond the limit, then appends.
  void PushUndo(COMMAND_INOUT_PTR command);
  void PushRedo(COMMAND_INOUT_PTR command);
  // The newest command to redo, taken off its stack; null when none.
  COMMAND_INOUT_PTR PopRedo();
  void ClearRedo();

  std::size_t GetUndoCount() const { return undo_.size(); }
  std::size_t GetRedoCount() const { return redo_.size(); }

 private:
  std::deque<COMMAND_INOUT_PTR> undo_;
  std::deque<COMMAND_INOUT_PTR> redo_;
};
