#pragma once
// A command whose work is a callable run on the command thread; each call
// of the Windows Media encoder packs its arguments into one.

#include <memory>
#include <utility>

#include "TeskEncEngine/wmencoder/CWmvCommandInvoker.h"

template <typename Work>
class CWmvCommand final : public CWmvCommandBase {
 public:
  explicit CWmvCommand(Work work) : work_(std::move(work)) {}

 protected:
  HRESULT Execute(CWmvCommandInvoker&) override { return work_(); }

 private:
  Work work_;
};

// Runs work on the invoker's thread and returns its result.
template <typename Work>
[[nodiscard]] HRESULT SubmitWmvCommand(CWmvCommandInvoker& invoker, Work work) {
  return invoker.Submit(std::make_shared<CWmvCommand<Work>>(std::move(work)));
}
