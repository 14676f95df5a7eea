#pragma once
// A window that records every message it receives, with the thread it ran
// on, into a log that outlives the window.

#include <QWidget>
#include <thread>
#include <vector>

#include "platform/ui/Message.h"

struct RecordedMessage {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  std::thread::id thread;
};

class MessageRecorder : public QWidget, public platform::ui::MessageTarget {
 public:
  explicit MessageRecorder(std::vector<RecordedMessage>& log, QWidget* parent = nullptr);

  HWND Handle();
  // What OnMessage answers.
  void SetAnswer(LRESULT answer) { answer_ = answer; }

  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  std::vector<RecordedMessage>& log_;
  LRESULT answer_ = 0;
};
