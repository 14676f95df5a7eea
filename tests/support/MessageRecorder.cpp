/*
 * Logs each message in order of arrival with the calling thread's id, then returns the one preset
 * answer for every message.
 */
#include "support/MessageRecorder.h"

MessageRecorder::MessageRecorder(std::vector<RecordedMessage>& log, QWidget* parent) : QWidget(parent), log_(log) {}

HWND MessageRecorder::Handle() { return platform::ui::HandleOf(this); }

LRESULT MessageRecorder::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  log_.push_back(RecordedMessage{Handle(), message, wParam, lParam, std::this_thread::get_id()});
  return answer_;
}
