/*
 * Opens files by name, by mode letters or as temporaries, and wraps each descriptor in a File that
 * closes it on destruction. Reads and writes loop until the full amount is moved, the file ends or
 * the system fails, so callers need not handle short transfers or interrupted calls themselves.
 * Failures are reported through return values, with the cause left in errno.
 */
#include "ZemMuxer/utilities/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/text/Utf.h"

namespace UMC {

namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the user's umask
constexpr mode_t kPrivateFileMode = 0600;

struct OpenMode {
  int access = -1;  // O_RDONLY, O_WRONLY or O_RDWR; -1 before any letter
  int disposition = 0;
  bool atEnd = false;
  bool uncached = false;
};

// Later letters override earlier ones field by field: "w+" keeps O_CREAT | O_TRUNC and widens the
// access to O_RDWR, while "+w" ends up write-only. Without an access letter, as in "b", access
// stays -1 and Open refuses the mode.
OpenMode ParseMode(std::string_view letters) {
  OpenMode mode;
  for (const char letter : letters) {
    switch (letter) {
      case 'r':
        mode.access = O_RDONLY;
        mode.disposition = 0;
        break;
      case 'w':
        mode.access = O_WRONLY;
        mode.disposition = O_CREAT | O_TRUNC;
        break;
      case 'a':
        mode.access = O_RDWR;
        mode.disposition = O_CREAT;
        mode.atEnd = true;
        break;
      case '+':
        mode.access = O_RDWR;
        break;
      case 'l':
        mode.uncached = true;
        break;
      default:  // "b" and anything else change nothing
        break;
    }
  }
  return mode;
}

// An empty TMPDIR counts as unset.
std::string TemporaryFolder(std::wstring_view folder) {
  if (!folder.empty()) return platform::WideToUtf8(folder);
  const char* fromEnvironment = std::getenv("TMPDIR");
  return fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment : "/tmp";
}

}  // namespace

std::unique_ptr<File> File::Open(std::wstring_view path, std::string_view letters) {
  const OpenMode mode = ParseMode(letters);
  if (mode.access < 0) {
    errno = EINVAL;
    return nullptr;
  }
  const std::string name = platform::WideToUtf8(path);
  const int descriptor = ::open(name.c_str(), mode.access | mode.disposition | O_CLOEXEC, kNewFileMode);
  if (descriptor < 0) return nullptr;
  // From here the File owns the descriptor, so a failed seek below also closes it.
  std::unique_ptr<File> file(new File(descriptor));
  // Only advice to the system: its result is ignored, since the file works without it.
  if (mode.uncached) posix_fadvise(descriptor, 0, 0, POSIX_FADV_NOREUSE);
  if (mode.atEnd && file->Seek(0, SeekOrigin::End) != 0) return nullptr;
  return file;
}

std::unique_ptr<File> File::OpenTemporary(std::wstring_view folder) {
  const std::string where = TemporaryFolder(folder);
  // O_TMPFILE takes the folder, not a file name.
  int descriptor = ::open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, kPrivateFileMode);
  // A folder that is missing, not a folder or not accessible fails at once, as a named file could
  // not be made there either.
  if (descriptor < 0 && errno != ENOENT && errno != ENOTDIR && errno != EACCES) {
    // A file system without unnamed files: a new name, removed at once, so
    // it cannot outlive the descriptor either.
    std::string pattern = where + "/vmtXXXXXX";
    // mkostemp fills in the X letters in place, so pattern then holds the real name for unlink.
    descriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor >= 0 && ::unlink(pattern.c_str()) != 0) {
      // close may change errno, so the cause of the failed unlink is kept across it.
      const int error = errno;
      ::close(descriptor);
      errno = error;
      return nullptr;
    }
  }
  if (descriptor < 0) return nullptr;
  return std::unique_ptr<File>(new File(descriptor));
}

std::unique_ptr<File> File::CreateUnique(std::wstring_view folder, std::wstring_view prefix, std::wstring& path) {
  std::string pattern = platform::WideToUtf8(folder) + "/" + platform::WideToUtf8(prefix) + "XXXXXX";
  const int descriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  // path changes only on success.
  path = platform::Utf8ToWide(pattern);
  return std::unique_ptr<File>(new File(descriptor));
}

File::~File() { ::close(descriptor_); }

std::size_t File::Read(void* buffer, std::size_t size) {
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t result = ::read(descriptor_, bytes + done, size - done);
    // A signal arrived before any byte was moved; the same request is made again.
    if (result < 0 && errno == EINTR) continue;
    if (result <= 0) break;
    done += static_cast<std::size_t>(result);
  }
  return done;
}

int File::Seek(std::int64_t offset, SeekOrigin origin) {
  const int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
  return ::lseek(descriptor_, offset, whence) < 0 ? 1 : 0;
}

std::uint64_t File::Tell() const {
  const off_t position = ::lseek(descriptor_, 0, SEEK_CUR);
  return position < 0 ? 0 : static_cast<std::uint64_t>(position);
}

// Counts whole items only: 10 of 12 bytes stored with 4-byte items return 2, although the file
// position has moved by 10.
std::size_t File::Write(const void* items, std::size_t itemSize, std::size_t count) {
  if (items == nullptr || itemSize == 0 || count == 0) return 0;
  std::size_t total = 0;
  if (__builtin_mul_overflow(itemSize, count, &total)) {
    errno = EINVAL;
    return 0;
  }
  const auto* bytes = static_cast<const std::uint8_t*>(items);
  std::size_t written = 0;
  while (written < total) {
    const ssize_t result = ::write(descriptor_, bytes + written, total - written);
    if (result < 0 && errno == EINTR) continue;
    if (result <= 0) {
      // A write of zero bytes sets no errno, so one is supplied for the caller.
      if (result == 0) errno = ENOSPC;
      break;
    }
    written += static_cast<std::size_t>(result);
  }
  return written / itemSize;
}

}  // namespace UMC
