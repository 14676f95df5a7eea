#pragma once
// Numbered runs of still files: "shot_0007.png" names a run whose files are
// "shot_" followed by a number printed at least four digits wide. A run
// starts at the opened file and ends before the first number whose file is
// missing; no folder is listed.

#include <functional>
#include <optional>
#include <string>

#include "platform/win/Types.h"

class StillSequence {
 public:
  // The run a path names; none when its name (without the extension) does
  // not end in digits after some other character, or when the number does
  // not fit 32 bits (such a name is a single still).
  static std::optional<StillSequence> FromPath(const std::wstring& path);

  INT Start() const { return start_; }
  // The file of the run's index-th frame (index from 0).
  std::wstring FileName(INT index) const;
  // How many files follow each other from the start, at least 1 and at most
  // the frames a 32-bit count can number.
  INT Count(const std::function<bool(const std::wstring&)>& exists) const;

 private:
  StillSequence(std::wstring prefix, std::size_t width, INT start, std::wstring extension)
      : prefix_(std::move(prefix)), width_(width), start_(start), extension_(std::move(extension)) {}

  std::wstring prefix_;  // folder and name up to the number
  std::size_t width_;    // digits of the opened file's number
  INT start_;
  std::wstring extension_;  // with its dot, or empty
};
