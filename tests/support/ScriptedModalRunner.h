#pragma once
// Runs a dialog the way a test can: shown without a modal loop of its own,
// with the script's action once it shows, then the event loop until the
// dialog finishes or the cap runs out. Returns the dialog's result code.

#include <chrono>
#include <functional>

#include "platform/ui/Services.h"

class ScriptedModalRunner final : public platform::ui::ModalRunner {
 public:
  explicit ScriptedModalRunner(std::chrono::milliseconds cap, std::function<void(QDialog&)> onShown = {})
      : cap_(cap), onShown_(std::move(onShown)) {}

  int Run(QDialog& dialog) override;

 private:
  std::chrono::milliseconds cap_;
  std::function<void(QDialog&)> onShown_;
};
