/*
 * Reads, lists and replaces files named by wide paths, whether they are local or on an SMB share.
 * Each public call first asks Locate, directly or through OpenReadableFile, which side the path
 * belongs to, then uses either POSIX calls or the platform::smb functions. Both sides are turned
 * into the same FileFacts and ReadableFile, so callers need not know which one served them. A
 * result of 0 means success, and local failures come back as errno values.
 */
#include "common/FileAccess.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "common/NetworkPaths.h"
#include "platform/smb/ShareFiles.h"
#include "platform/text/Utf.h"

namespace {

// A share path that is mounted is read through its mount.
struct Location {
  bool share = false;
  std::string path;  // UTF-8, local or UNC
};

Location Locate(std::wstring_view path) {
  if (!IsUncPath(path)) return {false, platform::WideToUtf8(path)};
  const std::wstring local = LocalPathOfUnc(path);
  // An empty answer means that no mount serves the share; the path then stays in UNC form and goes
  // through a session.
  if (!local.empty()) return {false, platform::WideToUtf8(local)};
  return {true, platform::WideToUtf8(path)};
}

FileFacts FactsOf(const struct stat& status) {
  return {S_ISDIR(status.st_mode), static_cast<int64_t>(status.st_size), status.st_mtim, status.st_dev, status.st_ino};
}

FileFacts FactsOf(const platform::smb::ShareEntryInfo& info) {
  return {info.folder, info.size, info.modified, info.device, info.inode};
}

// Owns the descriptor and closes it once; a copy would close the same number a second time,
// perhaps after it was given to another file.
class LocalFile final : public ReadableFile {
 public:
  explicit LocalFile(int file) : file_(file) {}
  ~LocalFile() override { ::close(file_); }
  LocalFile(const LocalFile&) = delete;
  LocalFile& operator=(const LocalFile&) = delete;

  // Loops because pread may return fewer bytes than asked. A result of 0 with got below size
  // therefore means the end of the file was reached. On an error got is 0, even if earlier rounds
  // had read something.
  int ReadAt(int64_t offset, void* buffer, size_t size, size_t& got) override {
    got = 0;
    while (got < size) {
      const ssize_t read =
          ::pread(file_, static_cast<char*>(buffer) + got, size - got, offset + static_cast<off_t>(got));
      if (read < 0 && errno == EINTR) continue;
      if (read < 0) {
        got = 0;
        return errno;
      }
      if (read == 0) break;
      got += static_cast<size_t>(read);
    }
    return 0;
  }

  int Facts(FileFacts& facts) override {
    struct stat status {};
    if (::fstat(file_, &status) != 0) return errno;
    facts = FactsOf(status);
    return 0;
  }

 private:
  int file_;
};

class SharedFile final : public ReadableFile {
 public:
  explicit SharedFile(std::unique_ptr<platform::smb::ShareFile> file) : file_(std::move(file)) {}

  int ReadAt(int64_t offset, void* buffer, size_t size, size_t& got) override {
    return file_->ReadAt(offset, buffer, size, got);
  }

  int Facts(FileFacts& facts) override {
    platform::smb::ShareEntryInfo info;
    if (const int error = file_->Info(info)) return error;
    facts = FactsOf(info);
    return 0;
  }

 private:
  std::unique_ptr<platform::smb::ShareFile> file_;
};

int OpenLocal(const std::string& path, std::unique_ptr<ReadableFile>& out) {
  // Without O_NONBLOCK a FIFO that no one writes would hold the open for
  // ever; only regular files are read.
  int file;
  do file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  while (file < 0 && errno == EINTR);
  if (file < 0) return errno;
  struct stat status {};
  // O_NONBLOCK was needed only for the open, so it is taken off again once the file is known to be
  // regular.
  const int flags = ::fcntl(file, F_GETFL);
  if (::fstat(file, &status) != 0 || !S_ISREG(status.st_mode) || flags < 0 ||
      ::fcntl(file, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    // Opening a folder for reading succeeds, so it is told apart here. The error is settled before
    // close, which may change errno.
    const int error = S_ISDIR(status.st_mode) ? EISDIR : (errno != 0 ? errno : EINVAL);
    ::close(file);
    return error;
  }
  out = std::make_unique<LocalFile>(file);
  return 0;
}

int ListLocal(const std::string& path, std::vector<FolderEntryFacts>& entries) {
  DIR* folder = ::opendir(path.c_str());
  if (!folder) return errno;
  const int descriptor = ::dirfd(folder);
  // readdir returns null both at the end and on failure, and only errno tells them apart. It must
  // be 0 before each call, so it is cleared again below, after fstatat may have set it.
  errno = 0;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat status {};
    FileFacts facts;
    // Size -1 stays when the entry cannot be examined, as with a link whose target is gone; the
    // entry is still listed.
    facts.size = -1;
    if (::fstatat(descriptor, entry->d_name, &status, 0) == 0) facts = FactsOf(status);
    entries.push_back({platform::Utf8ToWide(name), facts});
    errno = 0;
  }
  const int error = errno;
  ::closedir(folder);
  // A listing that broke off is dropped whole, so callers do not take a part of the folder for all
  // of it.
  if (error != 0) entries.clear();
  return error;
}

// Writes a new file beside the target and renames it over the target, so a reader finds either the
// old content or the complete new one. Being in the same folder keeps the rename within one file
// system.
int WriteLocalReplacing(const std::string& path, std::string_view bytes) {
  static std::atomic<unsigned> counter{0};
  // The process id separates processes and the counter separates calls within one: "a.xml" may
  // become "a.xml.~412-0.tmp", then "a.xml.~412-1.tmp".
  const std::string temporary =
      path + ".~" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + ".tmp";
  const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (file < 0) return errno;
  size_t written = 0;
  int error = 0;
  while (written < bytes.size() && error == 0) {
    const ssize_t wrote = ::write(file, bytes.data() + written, bytes.size() - written);
    // An interrupted write changes neither error nor written, so the loop simply tries again; a
    // short write continues from where it stopped.
    if (wrote < 0 && errno != EINTR) error = errno;
    if (wrote > 0) written += static_cast<size_t>(wrote);
  }
  // The data must reach the disk before the rename, or a crash could leave the target's name on an
  // incomplete file.
  if (error == 0 && ::fsync(file) != 0) error = errno;
  // The file is closed in every case, but an earlier error is the one reported.
  if (::close(file) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(temporary.c_str());
  return error;
}

}  // namespace

bool IsReachedThroughSession(std::wstring_view path) { return Locate(path).share; }

int OpenReadableFile(std::wstring_view path, std::unique_ptr<ReadableFile>& file) {
  // Reset first, so that a failed open leaves the caller with null and not with an earlier file.
  file.reset();
  const Location location = Locate(path);
  if (!location.share) return OpenLocal(location.path, file);
  std::unique_ptr<platform::smb::ShareFile> shared;
  if (const int error = platform::smb::ShareFile::Open(location.path, platform::smb::ShareFile::Mode::Read, shared))
    return error;
  file = std::make_unique<SharedFile>(std::move(shared));
  return 0;
}

int PathFacts(std::wstring_view path, FileFacts& facts) {
  const Location location = Locate(path);
  if (location.share) {
    platform::smb::ShareEntryInfo info;
    if (const int error = platform::smb::StatSharePath(location.path, info)) return error;
    facts = FactsOf(info);
    return 0;
  }
  struct stat status {};
  if (::stat(location.path.c_str(), &status) != 0) return errno;
  facts = FactsOf(status);
  return 0;
}

int ListFolder(std::wstring_view path, std::vector<FolderEntryFacts>& entries) {
  entries.clear();
  const Location location = Locate(path);
  if (!location.share) return ListLocal(location.path, entries);
  std::vector<platform::smb::ShareFolderEntry> shared;
  if (const int error = platform::smb::ListShareFolder(location.path, shared)) return error;
  for (const auto& entry : shared) entries.push_back({platform::Utf8ToWide(entry.name), FactsOf(entry.info)});
  return 0;
}

int ReadWholeFile(std::wstring_view path, std::string& bytes, size_t mostBytes) {
  bytes.clear();
  std::unique_ptr<ReadableFile> file;
  FileFacts facts;
  if (const int error = OpenReadableFile(path, file)) return error;
  if (const int error = file->Facts(facts)) return error;
  // Checked before the buffer is made, so a file over the limit costs no memory.
  if (facts.size < 0 || static_cast<uint64_t>(facts.size) > mostBytes) return EFBIG;
  // One byte more than the size: a file that grew since it was looked at is
  // refused rather than cut at its old size.
  std::string read(static_cast<size_t>(facts.size) + 1, '\0');
  size_t got = 0;
  if (const int error = file->ReadAt(0, read.data(), read.size(), got)) return error;
  // With a size of 100 the buffer holds 101 bytes: reading 101 means the file grew and is refused,
  // while reading 80 means it shrank and gives those 80.
  if (got > static_cast<size_t>(facts.size)) return EFBIG;
  read.resize(got);
  bytes = std::move(read);
  return 0;
}

int WriteFileReplacing(std::wstring_view path, std::string_view bytes) {
  const Location location = Locate(path);
  return location.share ? platform::smb::WriteShareFileReplacing(location.path, bytes)
                        : WriteLocalReplacing(location.path, bytes);
}
