/*
 * The three path pickers draw on one queue and the colour picker has its own, so path answers are
 * used up in call order, whichever of the three asks. A request is recorded before its queue is
 * looked at, which means a cancelled pick shows up among the requests too.
 */
#include "support/ScriptedPickers.h"

std::optional<std::wstring> ScriptedPickers::OpenFile(HWND owner, const std::wstring& title, const std::wstring& folder,
                                                      const std::wstring& filter) {
  return NextPath(Request{"open", owner, title, folder, filter});
}

std::optional<std::wstring> ScriptedPickers::SaveFile(HWND owner, const std::wstring& title, const std::wstring& path,
                                                      const std::wstring& filter) {
  return NextPath(Request{"save", owner, title, path, filter});
}

std::optional<std::wstring> ScriptedPickers::PickFolder(HWND owner, const std::wstring& title,
                                                        const std::wstring& folder) {
  return NextPath(Request{"folder", owner, title, folder, L""});
}

std::optional<COLORREF> ScriptedPickers::Pick(HWND owner, COLORREF initial) {
  // The starting colour is recorded as the decimal text of its value, so an initial colour of 255
  // is kept as the text 255.
  requests_.push_back(Request{"colour", owner, L"", std::to_wstring(initial), L""});
  if (colours_.empty()) return std::nullopt;
  const std::optional<COLORREF> answer = colours_.front();
  colours_.pop_front();
  return answer;
}

std::optional<std::wstring> ScriptedPickers::NextPath(Request request) {
  requests_.push_back(std::move(request));
  if (paths_.empty()) return std::nullopt;
  std::optional<std::wstring> answer = std::move(paths_.front());
  paths_.pop_front();
  return answer;
}
