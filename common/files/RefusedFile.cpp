/*
 * Checks what stands at the path, then, under the lock, tries one kept name after another until a
 * move succeeds or fails for a reason other than a taken name.
 */
#include "common/files/RefusedFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <stdexcept>

#include "common/files/CNamedFileMutexLock.h"
#include "platform/text/Format.h"
#include "platform/text/Utf.h"
#include "platform/win/MoveFile.h"

namespace {

// Past this many kept files the next one is not kept.
constexpr int kMostKeptFiles = 1000;

}  // namespace

bool MoveRefusedFileAside(const std::wstring& path, std::wstring& keptAs) {
  keptAs.clear();
  const std::string file = platform::WideToUtf8(path);
  struct stat status {};
  // lstat does not follow a symbolic link, so a link counts as no regular file and stays where it
  // is.
  if (lstat(file.c_str(), &status) != 0) return errno == ENOENT;
  if (!S_ISREG(status.st_mode)) return true;
  try {
    const CNamedFileMutexLock lock(path);
    for (int number = 0; number < kMostKeptFiles; ++number) {
      const std::wstring kept = path + (number == 0 ? L".bad" : platform::FormatWide(L".bad.%d", number));
      const int error = platform::MoveFileWithoutReplacing(file, platform::WideToUtf8(kept));
      // The move itself finds out whether a name is taken, which leaves no gap between a check and
      // the move.
      if (error == EEXIST) continue;
      if (error != 0) return false;
      keptAs = kept;
      return true;
    }
  } catch (const std::runtime_error&) {
  }
  return false;
}
