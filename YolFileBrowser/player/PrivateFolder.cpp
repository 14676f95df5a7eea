/*
 * Creates a folder path level by level with mkdir, then reports on the last level only.
 */
#include "YolFileBrowser/player/PrivateFolder.h"

#include <sys/stat.h>

#include <cerrno>

int MakePrivateFolderChain(const std::string& folder) {
  // Results are ignored here: levels that exist fail harmlessly, and a parent that is still absent
  // makes the final mkdir fail.
  for (size_t at = folder.find('/', 1); at != std::string::npos; at = folder.find('/', at + 1))
    ::mkdir(folder.substr(0, at).c_str(), 0700);
  if (::mkdir(folder.c_str(), 0700) == 0) return kFolderCreated;
  return errno == EEXIST ? kFolderExisted : errno;
}
