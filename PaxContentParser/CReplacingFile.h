#pragma once
// A file written beside its target and put in the target's place only when
// complete: a save that fails half-way leaves the old file as it was. The
// new file is readable and writable by the user alone.

#include <filesystem>

#include "platform/com/Result.h"

class CReplacingFile {
 public:
  explicit CReplacingFile(std::filesystem::path target);
  // Removes the new file unless it was committed.
  ~CReplacingFile();
  CReplacingFile(const CReplacingFile&) = delete;
  CReplacingFile& operator=(const CReplacingFile&) = delete;

  // Creates the target's folder chain when missing and the new file in it.
  HRESULT Open();
  int Descriptor() const { return file_; }

  // Puts everything on the disk and renames the new file over the target.
  HRESULT Commit();

 private:
  void Discard();

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  int file_ = -1;
};
