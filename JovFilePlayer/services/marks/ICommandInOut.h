#pragma once
// An undoable edit of in/out ranges. Commands run on the UI thread only.

#include <memory>

#include "platform/com/Result.h"

class ICommandInOut {
 public:
  virtual ~ICommandInOut() = default;
  [[nodiscard]] virtual HRESULT Do() = 0;
  [[nodiscard]] virtual HRESULT Undo() = 0;
  // Applies the edit again; every command does so by its own Do.
  [[nodiscard]] virtual HRESULT Redo() = 0;
};
using COMMAND_INOUT_PTR = std::shared_ptr<ICommandInOut>;
