/*
 * Create takes the oldest scripted step and builds a box that holds the step's answer and cap, so
 * steps are matched to boxes in the order the boxes are created, not the order they are run. A box
 * with a zero cap answers at once. The others spin a local event loop in Run until End or the
 * timer quits it.
 */
#include "support/ScriptedMessageBoxes.h"

#include <QEventLoop>
#include <QTimer>

namespace {

class ScriptedBox final : public platform::ui::MessageBox {
 public:
  ScriptedBox(int answer, std::chrono::milliseconds waitCap) : answer_(answer), waitCap_(waitCap) {}

  int Run() override {
    if (waitCap_.count() == 0) return answer_;
    QEventLoop loop;
    loop_ = &loop;
    QTimer::singleShot(waitCap_, &loop, &QEventLoop::quit);
    loop.exec();
    // The loop lives in this stack frame, so a later End must find null here and not its address.
    loop_ = nullptr;
    return answer_;
  }

  void End(int id) override {
    if (!loop_) return;
    answer_ = id;
    loop_->quit();
  }

 private:
  int answer_;
  std::chrono::milliseconds waitCap_;
  QEventLoop* loop_ = nullptr;
};

}  // namespace

void ScriptedMessageBoxes::Answer(int id) { script_.push_back(Step{id, std::chrono::milliseconds(0)}); }

void ScriptedMessageBoxes::WaitForEnd(std::chrono::milliseconds cap) { script_.push_back(Step{kUnanswered, cap}); }

std::unique_ptr<platform::ui::MessageBox> ScriptedMessageBoxes::Create(const platform::ui::MessageBoxRequest& request) {
  requests_.push_back(request);
  if (onBox) onBox(request);
  Step step{kUnanswered, std::chrono::milliseconds(0)};
  if (!script_.empty()) {
    step = script_.front();
    script_.pop_front();
  }
  return std::make_unique<ScriptedBox>(step.answer, step.waitCap);
}
