#pragma once
// A file written beside its target and put in the target's place only when
// complete: a save that fails half-way leaves the old file as it was.
//
// The new file keeps the old file's group and its mode without the bits
// for others, so a group that shares the folder keeps reading it; a new
// file, or one whose group cannot be kept, is readable and writable by the
// user alone. The file beside has a short name made from the target's name,
// so that any name the folder takes can be saved, and a file left by a
// crash is removed at the next save of the same target.

#include <filesystem>
#include <string>

#include "platform/com/Result.h"

class CReplacingFile {
 public:
  explicit CReplacingFile(std::filesystem::path target);
  // Removes the new file unless it was committed.
  ~CReplacingFile();
  CReplacingFile(const CReplacingFile&) = delete;
  CReplacingFile& operator=(const CReplacingFile&) = delete;

  // Creates the target's folder chain when missing and the new file in it.
  [[nodiscard]] HRESULT Open();
  int Descriptor() const { return file_; }

  // Puts everything on the disk and renames the new file over the target.
  [[nodiscard]] HRESULT Commit();

 private:
  void Discard();
  // The old file's group and mode, as far as they may be kept.
  [[nodiscard]] HRESULT TakeOverAccess();
  // Files of earlier saves of the target whose writer is gone.
  void RemoveLeftovers(const std::string& prefix) const;

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  int file_ = -1;
};
