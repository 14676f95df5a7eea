/*
 * Create opens a uniquely named file beside the target, the caller fills it through Stream, and
 * Commit syncs, closes and renames it. As long as temporary_ holds a name, Discard deletes that
 * file, whether called by the destructor, a new Create or a failed step.
 */
#include "RovaTool/imagewriters/ReplacingFile.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/win/ErrnoResult.h"

namespace {

// What an image file gets: readable by everyone, as a file the user saved.
constexpr mode_t kImageFileMode = 0644;

}  // namespace

ReplacingFile::~ReplacingFile() { Discard(); }

void ReplacingFile::Discard() {
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
}

HRESULT ReplacingFile::Create(const std::string& target) {
  Discard();
  std::string pattern = target + ".XXXXXX";
  // mkstemp writes the final name into its argument, so it needs a writable, terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int descriptor = mkstemp(name.data());
  if (descriptor < 0) return platform::HResultFromErrno(errno);
  temporary_ = name.data();
  target_ = target;
  if (fchmod(descriptor, kImageFileMode) != 0 || !(stream_ = fdopen(descriptor, "wb"))) {
    // Saved first, as close and unlink may change errno.
    const int error = errno;
    close(descriptor);
    Discard();
    return platform::HResultFromErrno(error);
  }
  return S_OK;
}

HRESULT ReplacingFile::Commit() {
  if (!stream_) return E_UNEXPECTED;
  int error = 0;
  if (std::fflush(stream_) != 0 || fsync(fileno(stream_)) != 0) error = errno;
  if (std::fclose(stream_) != 0 && error == 0) error = errno;
  // fclose gives up the stream even when it fails; a second close in Discard would be invalid.
  stream_ = nullptr;
  if (error == 0 && std::rename(temporary_.c_str(), target_.c_str()) != 0) error = errno;
  if (error != 0) {
    Discard();
    return platform::HResultFromErrno(error);
  }
  temporary_.clear();
  return S_OK;
}
