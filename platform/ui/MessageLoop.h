#pragma once
// The launcher's message loop over QApplication::exec(). Every key and mouse
// input reaches the filter as a MSG before the widget it is meant for (a key
// before the shortcuts too); a filter that returns TRUE consumes it. The idle
// function runs each time the queue of posted events has run empty, once per
// idle period. One loop at a time, on the UI thread.

#include <functional>
#include <memory>

#include "platform/ui/Message.h"

namespace platform::ui {

using MessageFilter = std::function<BOOL(MSG* message)>;
using IdleFunction = std::function<void()>;

class MessageLoop {
 public:
  // Hooks into the application at once, so the hooks also see modal loops
  // and tests that pump events without Run.
  MessageLoop(MessageFilter filter, IdleFunction idle);
  MessageLoop(const MessageLoop&) = delete;
  MessageLoop& operator=(const MessageLoop&) = delete;
  ~MessageLoop();

  // Runs until PostQuitMessage; returns its exit code.
  int Run();

 private:
  class Hooks;
  std::unique_ptr<Hooks> hooks_;
};

}  // namespace platform::ui
