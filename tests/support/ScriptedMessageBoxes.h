#pragma once
// A message box service that answers from a script instead of a person and
// records every box it was asked for. Each box takes the next scripted step:
// an answer given at once, or a wait for the box's owner to end it (as a
// timer does), for at most a cap. A box that no step is left for, or whose
// wait ran out, returns kUnanswered.

#include <chrono>
#include <deque>
#include <functional>
#include <vector>

#include "platform/ui/MessageBox.h"

class ScriptedMessageBoxes final : public platform::ui::MessageBoxService {
 public:
  static constexpr int kUnanswered = -1;

  // The next box returns id before anything else can run.
  void Answer(int id);
  // The next box runs the event loop until End is called on it, for at most cap.
  void WaitForEnd(std::chrono::milliseconds cap);

  const std::vector<platform::ui::MessageBoxRequest>& Requests() const { return requests_; }
  // Called with each box as it is asked for, before it answers: what the
  // user sees behind it.
  std::function<void(const platform::ui::MessageBoxRequest&)> onBox;

  std::unique_ptr<platform::ui::MessageBox> Create(const platform::ui::MessageBoxRequest& request) override;

 private:
  struct Step {
    int answer;
    std::chrono::milliseconds waitCap;
  };
  std::deque<Step> script_;
  std::vector<platform::ui::MessageBoxRequest> requests_;
};
