#pragma once
// Deletes the files of clips for the delete-clips dialog. The paths come
// from the clips' data, which content files from outside supply, so only a
// regular file inside a search folder of one of the clip's presets is
// deleted; anything else is refused and counted. Folders that the deletion
// emptied are removed deepest first, but never a search folder or anything
// above one. Paths are compared exactly, as the file system does.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "JovLogWriter.h"
#include "YolClipInfo.h"
#include "common/log/JovLog.h"

class ClipFileDeletion {
 public:
  explicit ClipFileDeletion(IJovLogWriter* log);

  // Adds the clip's files (none when it has no copy information), allowed
  // inside the given search folders of its presets.
  void AddClip(IYolClipInfo& clip, const std::vector<std::wstring>& searchFolders);

  // Deletes each file once, in path order, reporting the file and the
  // percentage done after each; then removes the emptied folders.
  void Run(const std::function<void(const std::wstring& file, int percent)>& progress);

  // Files that are still there: refused or failed.
  int FilesLeft() const { return filesLeft_; }
  // The clips with at least one file still there, in the order added.
  std::vector<IYolClipInfo*> ClipsWithFilesLeft() const;

 private:
  struct Candidate {
    std::filesystem::path file;
    std::size_t clip;
  };

  void Keep(std::size_t clip);

  CJovLog log_;
  std::vector<IYolClipInfo*> clips_;
  std::vector<bool> clipKeepsFiles_;
  std::vector<Candidate> files_;
  std::vector<std::filesystem::path> folders_;
  int filesLeft_ = 0;
};
