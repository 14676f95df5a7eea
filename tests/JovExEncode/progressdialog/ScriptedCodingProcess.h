#pragma once
// Coding processes of the progress dialog's tests. A scripted process runs
// its script on the UI thread one step per turn of the event loop after
// Start, each step delivered after every message posted before it: so a
// step can post the process's messages and the next step look at what the
// dialog made of them. A start that fails runs its whole script before it
// returns, as a real process posts its failure. A process of the stress test posts from a worker
// thread of its own that ends only with the process, however the dialog
// ends.

#include <QWidget>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "JovExEncode/codingprocess/ICodingProcess.h"
#include "platform/com/ComObject.h"
#include "platform/ui/Message.h"

using ProcessStep = std::function<void(HWND dialog)>;

// Posts the message to the dialog as a process does.
ProcessStep Post(UINT message, WPARAM wParam, LPARAM lParam = 0);

class ScriptedCodingProcess final : public platform::ComObject<ICodingProcess> {
 public:
  ScriptedCodingProcess(std::vector<ProcessStep> script, std::vector<std::wstring> files, HRESULT startResult);
  ~ScriptedCodingProcess() override;

  HRESULT Start(HWND progressWindow) noexcept override;
  HRESULT Stop() noexcept override;
  HRESULT UpdateActivityTime() noexcept override { return S_OK; }
  HRESULT GetResultFiles(std::vector<std::wstring>* files) noexcept override;

  int stops = 0;

 private:
  class Stepper;

  std::vector<ProcessStep> script_;
  std::vector<std::wstring> files_;
  HRESULT startResult_;
  Stepper* stepper_ = nullptr;
};

class PostingCodingProcess final : public platform::ComObject<ICodingProcess> {
 public:
  explicit PostingCodingProcess(int progressMessages) : progressMessages_(progressMessages) {}
  ~PostingCodingProcess() override;

  // Posts its progress and WM_ENCODE_FINISHED from a worker, which Stop
  // does not wait for.
  HRESULT Start(HWND progressWindow) noexcept override;
  HRESULT Stop() noexcept override { return S_OK; }
  HRESULT UpdateActivityTime() noexcept override { return S_OK; }
  HRESULT GetResultFiles(std::vector<std::wstring>*) noexcept override { return S_OK; }

  void Join();

 private:
  int progressMessages_;
  std::thread worker_;
};
