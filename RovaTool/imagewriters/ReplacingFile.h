#pragma once
// A file written beside its target under a temporary name and renamed over
// the target only when the whole write succeeded, so a failed write leaves
// the old file (or no file) in place. Used by one thread at a time.

#include <cstdio>
#include <string>

#include "platform/win/Types.h"

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  // Removes the temporary file unless it was committed.
  ~ReplacingFile();

  // Creates the temporary file in the target's folder (target is UTF-8).
  [[nodiscard]] HRESULT Create(const std::string& target);
  std::FILE* Stream() const { return stream_; }
  // Flushes the file to the disk and renames it over the target.
  [[nodiscard]] HRESULT Commit();

 private:
  void Discard();

  std::string target_;
  std::string temporary_;
  std::FILE* stream_ = nullptr;
};
