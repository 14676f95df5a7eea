/*
 * Keeps two stacks with the newest command at the back: Undo runs a command and moves it to the
 * redo stack, while a redo is split into PopRedo and PushUndo so that the caller runs the command
 * in between.
 */
#include "JovFilePlayer/services/marks/CCommandInOutManager.h"

#include <utility>

HRESULT CCommandInOutManager::Undo() {
  if (undo_.empty()) return E_FAIL;
  COMMAND_INOUT_PTR command = std::move(undo_.back());
  undo_.pop_back();
  const HRESULT result = command->Undo();
  if (SUCCEEDED(result)) PushRedo(std::move(command));
  return result;
}

void CCommandInOutManager::PushUndo(COMMAND_INOUT_PTR command) {
  while (undo_.size() >= kUndoLimit) undo_.pop_front();
  undo_.push_back(std::move(command));
}

void CCommandInOutManager::PushRedo(COMMAND_INOUT_PTR command) { redo_.push_back(std::move(command)); }

COMMAND_INOUT_PTR CCommandInOutManager::PopRedo() {
  if (redo_.empty()) return nullptr;
  COMMAND_INOUT_PTR command = std::move(redo_.back());
  redo_.pop_back();
  return command;
}

void CCommandInOutManager::ClearRedo() { redo_.clear(); }
