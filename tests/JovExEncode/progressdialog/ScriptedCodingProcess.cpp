#include "ScriptedCodingProcess.h"

#include "platform/ui/Handle.h"
#include "platform/ui/MessageBridge.h"

namespace {

constexpr UINT kNextStep = 0xB7F0;

}  // namespace

ProcessStep Post(UINT message, WPARAM wParam, LPARAM lParam) {
  return [=](HWND dialog) { platform::ui::PostMessage(dialog, message, wParam, lParam); };
}

// A hidden window that runs the script one step per message to itself.
class ScriptedCodingProcess::Stepper final : public QWidget, public platform::ui::MessageTarget {
 public:
  Stepper(const std::vector<ProcessStep>& script, HWND dialog) : script_(script), dialog_(dialog) {}

  void Next() { platform::ui::PostMessage(platform::ui::HandleOf(this), kNextStep, 0, 0); }

  LRESULT OnMessage(UINT message, WPARAM, LPARAM) override {
    if (message != kNextStep || next_ >= script_.size()) return 0;
    script_[next_++](dialog_);
    // Posted after the step has run, so it queues behind whatever the step posted to the dialog.
    // After the last step one more message arrives, finds next_ equal to the script's size and
    // ends the chain.
    Next();
    return 0;
  }

 private:
  const std::vector<ProcessStep>& script_;
  HWND dialog_;
  size_t next_ = 0;
};

ScriptedCodingProcess::ScriptedCodingProcess(std::vector<ProcessStep> script, std::vector<std::wstring> files,
                                             HRESULT startResult)
    : script_(std::move(script)), files_(std::move(files)), startResult_(startResult) {}

// The stepper refers to script_ without owning it, so it is deleted here, before the members are
// destroyed. After a failed start it is still null, which delete accepts.
ScriptedCodingProcess::~ScriptedCodingProcess() { delete stepper_; }

HRESULT ScriptedCodingProcess::Start(HWND progressWindow) noexcept {
  // A start that fails has posted all it posts before it returns.
  if (FAILED(startResult_)) {
    for (const ProcessStep& step : script_) step(progressWindow);
    return startResult_;
  }
  stepper_ = new Stepper(script_, progressWindow);
  stepper_->Next();
  return S_OK;
}

HRESULT ScriptedCodingProcess::Stop() noexcept {
  ++stops;
  return S_OK;
}

HRESULT ScriptedCodingProcess::GetResultFiles(std::vector<std::wstring>* files) noexcept {
  *files = files_;
  return S_OK;
}

PostingCodingProcess::~PostingCodingProcess() { Join(); }

HRESULT PostingCodingProcess::Start(HWND progressWindow) noexcept {
  worker_ = std::thread([this, progressWindow] {
    for (int i = 0; i < progressMessages_; ++i)
      platform::ui::PostMessage(progressWindow, WM_ENCODE_PROGRESS, static_cast<WPARAM>(i % 1001), 0);
    platform::ui::PostMessage(progressWindow, WM_ENCODE_FINISHED, 0, 0);
  });
  return S_OK;
}

void PostingCodingProcess::Join() {
  // The worker uses this object through its captured pointer, so it must end first. joinable is
  // false before Start and after an earlier Join, so calling Join again does nothing.
  if (worker_.joinable()) worker_.join();
}
