/*
 * Resolves a path to a local file name or to a share name, then carries the operation out with
 * system calls or with the SMB library. Reading and writing sit behind the same two interfaces for
 * both stores, so the copy and the whole-file read are written once, on top of the open and create
 * functions. The store is chosen by looking at the mounts again in each call, while a file already
 * open stays with the store it was opened on. Results are 0 or an errno value, and errno is saved
 * before a later call can change it.
 */
#include "common/files/FileAccess.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "common/files/NetworkPaths.h"
#include "platform/smb/ShareFiles.h"
#include "platform/text/Utf.h"

namespace {

// A share path that is mounted is read through its mount.
struct Location {
  bool share = false;
  std::string path;  // UTF-8, local or UNC
};

// With //srv/data mounted at /mnt/d, //srv/data/a.wav becomes the local /mnt/d/a.wav; without a
// mount it keeps its UNC form and share is true. The answer can change between calls when a share
// is mounted or unmounted.
Location Locate(std::wstring_view path) {
  if (!IsUncPath(path)) return {false, platform::WideToFileName(path)};
  const std::wstring local = LocalPathOfUnc(path);
  if (!local.empty()) return {false, platform::WideToFileName(local)};
  return {true, platform::WideToFileName(path)};
}

// The callers here pass the status of an open file or of a stat that follows links, so a link is
// described by its target.
FileFacts FactsOf(const struct stat& status) {
  return {S_ISDIR(status.st_mode), static_cast<int64_t>(status.st_size), status.st_mtim, status.st_dev, status.st_ino};
}

FileFacts FactsOf(const platform::smb::ShareEntryInfo& info) {
  return {info.folder, info.size, info.modified, info.device, info.inode};
}

// Owns the descriptor it is given. Copying is ruled out because two owners would close the same
// number twice.
class LocalFile final : public ReadableFile {
 public:
  explicit LocalFile(int file) : file_(file) {}
  ~LocalFile() override { ::close(file_); }
  LocalFile(const LocalFile&) = delete;
  LocalFile& operator=(const LocalFile&) = delete;

  // Reads at an explicit offset without moving the file position, so calls do not depend on each
  // other. If 100 bytes are asked for and 60 arrive, the next round asks for 40 at offset + 60.
  int ReadAt(int64_t offset, void* buffer, size_t size, size_t& got) override {
    got = 0;
    while (got < size) {
      const ssize_t read =
          ::pread(file_, static_cast<char*>(buffer) + got, size - got, offset + static_cast<off_t>(got));
      if (read < 0 && errno == EINTR) continue;
      if (read < 0) {
        // Bytes from earlier rounds may already be in the buffer, but a failed read must count
        // none of them.
        got = 0;
        return errno;
      }
      // Zero bytes means the end of the file, the one case where success comes with got < size.
      if (read == 0) break;
      got += static_cast<size_t>(read);
    }
    return 0;
  }

  // Asks the open descriptor, so the answer is current and stays about this file even after its
  // name is moved or removed.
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

// Holds an open descriptor, or -1 once closed. The destructor drops the result of Close, so a
// caller that must know whether the data was kept calls Close first.
class LocalNewFile final : public WritableFile {
 public:
  explicit LocalNewFile(int file) : file_(file) {}
  ~LocalNewFile() override { Close(); }
  LocalNewFile(const LocalNewFile&) = delete;
  LocalNewFile& operator=(const LocalNewFile&) = delete;

  // Continues at the descriptor's position after a short write. When it fails, the bytes written
  // so far stay in the file and the caller has to remove it.
  int Write(const void* data, size_t size) override {
    const auto* bytes = static_cast<const char*>(data);
    for (size_t written = 0; written < size;) {
      const ssize_t wrote = ::write(file_, bytes + written, size - written);
      if (wrote < 0 && errno == EINTR) continue;
      // A write that takes nothing without an error would repeat for ever, so it is reported as
      // EIO.
      if (wrote <= 0) return wrote < 0 ? errno : EIO;
      written += static_cast<size_t>(wrote);
    }
    return 0;
  }

  int Close() override {
    if (file_ < 0) return 0;
    const int closed = ::close(file_);
    // Cleared even when close failed: Linux has released the number by then, and a second close
    // could hit a file another thread has just opened.
    file_ = -1;
    return closed == 0 ? 0 : errno;
  }

 private:
  int file_;
};

class SharedNewFile final : public WritableFile {
 public:
  explicit SharedNewFile(std::unique_ptr<platform::smb::ShareFile> file) : file_(std::move(file)) {}

  int Write(const void* data, size_t size) override { return file_->Write(data, size); }
  int Close() override { return file_->Close(); }

 private:
  std::unique_ptr<platform::smb::ShareFile> file_;
};

// The share root and each folder below it down to the path.
int MakeShareFolders(const std::string& path) {
  // The walk starts behind the share root, which MakeShareFolder cannot be asked to create here.
  // For //srv/data/a/b the root is 10 characters long, and the rounds handle //srv/data/a and then
  // the whole path.
  const std::string root = platform::WideToFileName(ShareRoot(platform::Utf8ToWide(path)));
  size_t end = root.size();
  while (end < path.size()) {
    end = path.find_first_of("/\\", end + 1);
    if (end == std::string::npos) end = path.size();
    const std::string folder = path.substr(0, end);
    // A doubled or trailing separator gives a prefix that names the folder of the round before, so
    // it is passed over.
    if (folder.ends_with('/') || folder.ends_with('\\')) continue;
    platform::smb::ShareEntryInfo info;
    if (platform::smb::StatSharePath(folder, info) == 0) {
      if (!info.folder) return ENOTDIR;
      continue;
    }
    // Made by someone else meanwhile counts as made.
    if (const int error = platform::smb::MakeShareFolder(folder); error != 0 && error != EEXIST) return error;
  }
  platform::smb::ShareEntryInfo info;
  // The last look covers a path that is only the share root, and a name that turned out to exist
  // as a file when the folder was being made.
  if (const int error = platform::smb::StatSharePath(path, info)) return error;
  return info.folder ? 0 : ENOTDIR;
}

int RenameLocal(const std::string& from, const std::string& to, bool replace) {
  if (replace) return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  // The kernel checks for the target and renames in one step, so no other process can create the
  // name in between.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // Only these two values mean that the flag is not supported; others, such as EEXIST, are the
  // real answer.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // File systems without the flag: a link refuses an existing name.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

// Sets out and facts only on success. Links are followed, so the type that counts is that of the
// target.
int OpenLocal(const std::string& path, std::unique_ptr<ReadableFile>& out, FileFacts& facts) {
  // Without O_NONBLOCK a FIFO that no one writes would hold the open for
  // ever; only regular files are read.
  int file;
  do file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  while (file < 0 && errno == EINTR);
  if (file < 0) return errno;
  // Zeroed so that, when fstat fails, the folder test below sees no folder and errno is returned.
  struct stat status {};
  // Clearing every status flag clears O_NONBLOCK, the only one the open set.
  if (::fstat(file, &status) != 0 || !S_ISREG(status.st_mode) || ::fcntl(file, F_SETFL, 0) != 0) {
    const int error = S_ISDIR(status.st_mode) ? EISDIR : (errno != 0 ? errno : EINVAL);
    ::close(file);
    return error;
  }
  out = std::make_unique<LocalFile>(file);
  facts = FactsOf(status);
  return 0;
}

int ListLocal(const std::string& path, std::vector<FolderEntryFacts>& entries) {
  DIR* folder = ::opendir(path.c_str());
  if (!folder) return errno;
  const int descriptor = ::dirfd(folder);
  // readdir returns null both at the end and on failure, and only errno tells them apart, so it
  // must be 0 before each call.
  errno = 0;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat status {};
    FileFacts facts;
    facts.size = -1;
    // Looks the name up in the open folder and follows links. When that fails, the size of -1 set
    // above stays.
    if (::fstatat(descriptor, entry->d_name, &status, 0) == 0) facts = FactsOf(status);
    entries.push_back({platform::FileNameToWide(name), facts});
    errno = 0;
  }
  const int error = errno;
  ::closedir(folder);
  // A listing that broke off is not handed out as if it were the whole folder.
  if (error != 0) entries.clear();
  return error;
}

int WriteLocalReplacing(const std::string& path, std::string_view bytes) {
  static std::atomic<unsigned> counter{0};
  // The name is unique by process and call, such as a.ini.~812-0.tmp, and lies beside the target
  // because rename cannot cross file systems.
  const std::string temporary =
      path + ".~" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + ".tmp";
  const int file = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (file < 0) return errno;
  size_t written = 0;
  int error = 0;
  while (written < bytes.size() && error == 0) {
    const ssize_t wrote = ::write(file, bytes.data() + written, bytes.size() - written);
    // After EINTR neither error nor written changes, so the loop tries the same bytes again.
    if (wrote < 0 && errno != EINTR) error = errno;
    if (wrote > 0) written += static_cast<size_t>(wrote);
  }
  // The data must reach the disk before the rename; otherwise a crash could leave the final name
  // on a file without its contents.
  if (error == 0 && ::fsync(file) != 0) error = errno;
  // close comes first in the condition so that it runs after an earlier error too, while the first
  // error is the one kept.
  if (::close(file) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(temporary.c_str());
  return error;
}

}  // namespace

bool IsReachedThroughSession(std::wstring_view path) { return Locate(path).share; }

int OpenReadableFile(std::wstring_view path, std::unique_ptr<ReadableFile>& file) {
  FileFacts facts;
  return OpenReadableFile(path, file, facts);
}

int OpenReadableFile(std::wstring_view path, std::unique_ptr<ReadableFile>& file, FileFacts& facts) {
  // Emptied first, so a failed open never leaves the caller with the file of an earlier call.
  file.reset();
  const Location location = Locate(path);
  if (!location.share) return OpenLocal(location.path, file, facts);
  std::unique_ptr<platform::smb::ShareFile> shared;
  platform::smb::ShareEntryInfo info;
  if (const int error =
          platform::smb::ShareFile::Open(location.path, platform::smb::ShareFile::Mode::Read, shared, &info))
    return error;
  file = std::make_unique<SharedFile>(std::move(shared));
  facts = FactsOf(info);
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
  for (const auto& entry : shared) entries.push_back({platform::FileNameToWide(entry.name), FactsOf(entry.info)});
  return 0;
}

bool NameTaken(std::wstring_view path) {
  const Location location = Locate(path);
  if (location.share) {
    platform::smb::ShareEntryInfo info;
    return platform::smb::StatSharePath(location.path, info) == 0;
  }
  struct stat status {};
  // lstat looks at the link itself, which is why a dangling one counts as taken.
  return ::lstat(location.path.c_str(), &status) == 0;
}

int MakeFolders(std::wstring_view path) {
  const Location location = Locate(path);
  if (location.share) return MakeShareFolders(location.path);
  std::error_code error;
  std::filesystem::create_directories(location.path, error);
  // What create_directories reported does not decide: a folder that was there before or was made
  // meanwhile by another process is a success.
  if (std::filesystem::is_directory(location.path, error)) return 0;
  return error ? error.value() : ENOTDIR;
}

int CreateNewFile(std::wstring_view path, std::unique_ptr<WritableFile>& file) {
  file.reset();
  const Location location = Locate(path);
  if (location.share) {
    std::unique_ptr<platform::smb::ShareFile> created;
    if (const int error =
            platform::smb::ShareFile::Open(location.path, platform::smb::ShareFile::Mode::CreateNew, created))
      return error;
    file = std::make_unique<SharedNewFile>(std::move(created));
    return 0;
  }
  // O_EXCL leaves the check for an existing name to the kernel, and the mode applies from creation
  // on, so the file is never open to others.
  const int created = ::open(location.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (created < 0) return errno;
  file = std::make_unique<LocalNewFile>(created);
  return 0;
}

int RemoveFile(std::wstring_view path) {
  const Location location = Locate(path);
  if (location.share) return platform::smb::RemoveShareFile(location.path);
  return ::unlink(location.path.c_str()) == 0 ? 0 : errno;
}

int RemovePartialFile(std::wstring_view path) {
  const Location location = Locate(path);
  if (location.share) return platform::smb::RemovePartialShareFile(location.path);
  return ::unlink(location.path.c_str()) == 0 ? 0 : errno;
}

int SetModifiedTime(std::wstring_view path, const timespec& modified) {
  const Location location = Locate(path);
  if (location.share) return platform::smb::SetShareFileTime(location.path, modified);
  const struct timespec times[2] = {modified, modified};
  return ::utimensat(AT_FDCWD, location.path.c_str(), times, 0) == 0 ? 0 : errno;
}

int RenameFile(std::wstring_view from, std::wstring_view to, bool replace) {
  const Location source = Locate(from);
  const Location target = Locate(to);
  // One side is local and the other goes through a session, so no rename can join them; the caller
  // has to copy instead.
  if (source.share != target.share) return EXDEV;
  if (!source.share) return RenameLocal(source.path, target.path, replace);
  // The SMB library replaces an existing target on its own, so a target
  // that must stay is looked for first.
  if (!replace && NameTaken(to)) return EEXIST;
  return platform::smb::RenameShareFile(source.path, target.path);
}

int CopyNewFile(std::wstring_view from, std::wstring_view to) {
  std::unique_ptr<ReadableFile> in;
  // The source is opened before the target is created, so a missing source leaves no empty target
  // behind.
  if (const int error = OpenReadableFile(from, in)) return error;
  std::unique_ptr<WritableFile> out;
  if (const int error = CreateNewFile(to, out)) return error;
  std::vector<char> buffer(1024 * 1024);
  int error = 0;
  for (int64_t offset = 0; error == 0;) {
    size_t got = 0;
    error = in->ReadAt(offset, buffer.data(), buffer.size(), got);
    // A source of 2.5 MiB is read as 1, 1 and 0.5 MiB, and the empty read after that ends the
    // loop.
    if (error != 0 || got == 0) break;
    error = out->Write(buffer.data(), got);
    offset += static_cast<int64_t>(got);
  }
  // Close runs whatever happened before, and its error counts only when there was none earlier.
  if (const int closed = out->Close(); error == 0) error = closed;
  // Reached only once this call has created the target, so a file that was already there is not
  // removed.
  if (error != 0) RemovePartialFile(to);
  return error;
}

int ReadWholeFile(std::wstring_view path, std::string& bytes, size_t mostBytes) {
  bytes.clear();
  std::unique_ptr<ReadableFile> file;
  FileFacts facts;
  if (const int error = OpenReadableFile(path, file, facts)) return error;
  // Checked before the buffer is allocated, and for a negative size before the cast, which would
  // turn it into a huge number.
  if (facts.size < 0 || static_cast<uint64_t>(facts.size) > mostBytes) return EFBIG;
  // One byte more than the size: a file that grew since it was looked at is
  // refused rather than cut at its old size.
  std::string read(static_cast<size_t>(facts.size) + 1, '\0');
  size_t got = 0;
  if (const int error = file->ReadAt(0, read.data(), read.size(), got)) return error;
  // For a size of 100 the buffer holds 101 bytes: reading 101 means the file grew, while reading
  // 90 means it shrank and gives those 90.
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
