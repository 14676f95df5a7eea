/*
 * Lets one object stand in for both picker services. A test queues its answers first, the code
 * under test then calls the picker methods, and the test reads Requests to see what was asked and
 * in which order. An answer is used once, from the front of its queue.
 */
#pragma once
// File, folder and colour pickers that answer from a script and record what
// they were asked. An empty script answers "cancelled".

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Services.h"

class ScriptedPickers final : public platform::ui::FilePicker, public platform::ui::ColourPicker {
 public:
  struct Request {
    std::string kind;  // "open", "save", "folder" or "colour"
    HWND owner;
    std::wstring title;
    // Where the picker was to begin: the folder for open and folder, the path for save, the
    // decimal colour value for colour.
    std::wstring start;
    std::wstring filter;
  };

  // Queuing nullopt scripts a cancel ahead of later answers, which an empty queue cannot do.
  void AnswerPath(std::optional<std::wstring> path) { paths_.push_back(std::move(path)); }
  void AnswerColour(std::optional<COLORREF> colour) { colours_.push_back(colour); }
  // The reference stays live: a later pick appends to the same vector and may move its elements.
  const std::vector<Request>& Requests() const { return requests_; }

  std::optional<std::wstring> OpenFile(HWND owner, const std::wstring& title, const std::wstring& folder,
                                       const std::wstring& filter) override;
  std::optional<std::wstring> SaveFile(HWND owner, const std::wstring& title, const std::wstring& path,
                                       const std::wstring& filter) override;
  std::optional<std::wstring> PickFolder(HWND owner, const std::wstring& title, const std::wstring& folder) override;
  std::optional<COLORREF> Pick(HWND owner, COLORREF initial) override;

 private:
  std::optional<std::wstring> NextPath(Request request);

  std::deque<std::optional<std::wstring>> paths_;
  std::deque<std::optional<COLORREF>> colours_;
  std::vector<Request> requests_;
};
