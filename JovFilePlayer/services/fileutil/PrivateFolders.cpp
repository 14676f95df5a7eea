#include "JovFilePlayer/services/fileutil/PrivateFolders.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/text/Utf.h"

int CreatePrivateFolderChain(const std::wstring& folder) {
  const std::string path = platform::WideToUtf8(folder);
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (!part.empty() && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    if (slash == std::string::npos) break;
  }
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return errno;
  return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
}
