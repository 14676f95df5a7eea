#pragma once
// Copies the settings folders and files of a previous version into the
// current version's places without ever overwriting a file there. First
// counted, then copied, so that progress can be told as a share of the whole.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/log/JovLog.h"

struct COPY_PATH_PAIR {
  std::wstring source;
  std::wstring destination;
};

class PreviousVersionCopy {
 public:
  PreviousVersionCopy(IJovLogWriter* log, std::vector<COPY_PATH_PAIR> folders, std::vector<COPY_PATH_PAIR> files);

  // Files found in the source folders, plus one per file pair.
  unsigned CountItems();
  // Copies everything; progress gets the number of items done after each.
  // A file that exists at the destination stays as it is and counts as done.
  void Copy(const std::function<void(unsigned done)>& progress);

  unsigned FilesInFolders() const { return filesInFolders_; }

 private:
  void Walk(const std::filesystem::path& source, const std::filesystem::path* destination, unsigned& counter,
            const std::function<void(unsigned)>* progress);
  void CopyFile(const std::filesystem::path& source, const std::filesystem::path& destination);

  CJovLog log_;
  std::vector<COPY_PATH_PAIR> folders_;
  std::vector<COPY_PATH_PAIR> files_;
  unsigned filesInFolders_ = 0;
};
