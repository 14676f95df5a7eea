#include "common/files/ChunkedFileCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/files/FileAccess.h"
#include "platform/text/Utf.h"

namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int Get() const { return fd_; }
  // The result of close, which reports late write errors.
  int Close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result;
  }

 private:
  int fd_;
};

// Removes the hidden file unless the copy was published.
class PartialFile {
 public:
  explicit PartialFile(std::filesystem::path path) : path_(std::move(path)) {}
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;
  ~PartialFile() {
    if (!published_) ::unlink(path_.c_str());
  }
  const std::filesystem::path& Path() const { return path_; }
  void Published() { published_ = true; }

 private:
  std::filesystem::path path_;
  bool published_ = false;
};

std::filesystem::path HiddenNameBeside(const std::filesystem::path& target) {
  static thread_local std::mt19937 random{std::random_device{}()};
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
  // Short enough that a name near the length limit still fits.
  std::string name(1, '.');
  name.append(target.filename().string(), 0, 200);
  name.append(".part-");
  name.append(suffix);
  return target.parent_path() / name;
}

int CreateHidden(const std::filesystem::path& target, mode_t mode, std::filesystem::path& created) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    created = HiddenNameBeside(target);
    const int fd = ::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Moves length bytes at the current offsets, in the kernel where it can.
ssize_t CopyChunk(int in, int out, std::size_t length, std::vector<char>& buffer) {
  const ssize_t moved = ::copy_file_range(in, nullptr, out, nullptr, length, 0);
  if (moved >= 0 || (errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL)) return moved;
  buffer.resize(std::min<std::size_t>(length, 1u << 20));
  const ssize_t got = ::read(in, buffer.data(), buffer.size());
  if (got <= 0) return got;
  for (ssize_t written = 0; written < got;) {
    const ssize_t put = ::write(out, buffer.data() + written, static_cast<std::size_t>(got - written));
    if (put < 0) return -1;
    written += put;
  }
  return got;
}

// Keeps the copy from filling the page cache: the source's pages go once
// read, the chunk just written starts its way to the disk, and the written
// part up to two chunks back, which has had that long to reach the disk, is
// waited for and dropped. Waiting only that far behind keeps a busy disk
// from stalling each chunk.
class CacheDropper {
 public:
  CacheDropper(int in, int out) : in_(in), out_(out) {}
  void Chunk(off_t start, off_t end) {
    ::posix_fadvise(in_, start, end - start, POSIX_FADV_DONTNEED);
    ::sync_file_range(out_, start, end - start, SYNC_FILE_RANGE_WRITE);
    if (lagStart_ > dropped_) {
      ::sync_file_range(out_, dropped_, lagStart_ - dropped_, SYNC_FILE_RANGE_WAIT_BEFORE);
      ::posix_fadvise(out_, dropped_, lagStart_ - dropped_, POSIX_FADV_DONTNEED);
      dropped_ = lagStart_;
    }
    lagStart_ = previousStart_;
    previousStart_ = start;
  }

 private:
  int in_;
  int out_;
  off_t dropped_ = 0;
  off_t lagStart_ = 0;
  off_t previousStart_ = 0;
};

int Publish(const std::filesystem::path& hidden, const std::filesystem::path& target, bool replace) {
  if (replace) return ::rename(hidden.c_str(), target.c_str()) == 0 ? 0 : errno;
  if (::renameat2(AT_FDCWD, hidden.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // File systems without the flag: a link refuses an existing name.
  if (::link(hidden.c_str(), target.c_str()) == 0) {
    ::unlink(hidden.c_str());
    return 0;
  }
  if (errno == EEXIST) return EEXIST;
  struct stat existing {};
  if (::lstat(target.c_str(), &existing) == 0) return EEXIST;
  return ::rename(hidden.c_str(), target.c_str()) == 0 ? 0 : errno;
}

std::wstring WideOf(const std::filesystem::path& path) { return platform::Utf8ToWide(path.native()); }

// The hidden file of a copy through a session: closed, then removed unless
// the copy was published (a share may refuse to remove an open file).
class PartialSharedFile {
 public:
  PartialSharedFile(std::wstring path, std::unique_ptr<WritableFile> file)
      : path_(std::move(path)), file_(std::move(file)) {}
  PartialSharedFile(const PartialSharedFile&) = delete;
  PartialSharedFile& operator=(const PartialSharedFile&) = delete;
  ~PartialSharedFile() {
    file_->Close();
    if (!published_) RemovePartialFile(path_);
  }
  WritableFile& File() { return *file_; }
  void Published() { published_ = true; }

 private:
  std::wstring path_;
  std::unique_ptr<WritableFile> file_;
  bool published_ = false;
};

// A copy from or to a share that is not mounted: the bytes pass through
// this process, chunk by chunk, with the same hidden file and publication
// as a copy inside the kernel. The target keeps the source's modification
// time, on a share too.
int CopyThroughSession(const std::filesystem::path& source, const std::filesystem::path& target,
                       const ChunkedCopyOptions& options, const ChunkProgress& progress) {
  std::unique_ptr<ReadableFile> in;
  FileFacts facts;
  if (const int error = OpenReadableFile(WideOf(source), in, facts)) return error;
  const auto size = static_cast<std::uint64_t>(facts.size);
  if (!progress(0, size)) return ECANCELED;

  std::unique_ptr<WritableFile> out;
  std::filesystem::path hiddenPath;
  int created = EEXIST;
  for (int attempt = 0; attempt < 16 && created == EEXIST; ++attempt) {
    hiddenPath = HiddenNameBeside(target);
    created = CreateNewFile(WideOf(hiddenPath), out);
  }
  if (created != 0) return created;
  PartialSharedFile hidden(WideOf(hiddenPath), std::move(out));

  std::vector<char> buffer(std::max<std::size_t>(options.chunkBytes, 1));
  std::uint64_t transferred = 0;
  for (;;) {
    std::size_t got = 0;
    if (const int error = in->ReadAt(static_cast<std::int64_t>(transferred), buffer.data(), buffer.size(), got))
      return error;
    if (got == 0) break;
    if (const int error = hidden.File().Write(buffer.data(), got)) return error;
    transferred += got;
    if (!progress(transferred, std::max(size, transferred))) return ECANCELED;
  }
  if (const int error = hidden.File().Close()) return error;
  SetModifiedTime(WideOf(hiddenPath), facts.modified);
  if (const int error = RenameFile(WideOf(hiddenPath), WideOf(target), options.replaceExisting)) return error;
  hidden.Published();
  return 0;
}

}  // namespace

int CopyFileInChunks(const std::filesystem::path& source, const std::filesystem::path& target,
                     const ChunkedCopyOptions& options, const ChunkProgress& progress) {
  if (IsReachedThroughSession(WideOf(source)) || IsReachedThroughSession(WideOf(target)))
    return CopyThroughSession(source, target, options, progress);
  // Non-blocking, so that a named pipe in place of a recording cannot hang the open.
  FileDescriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (in.Get() < 0) return errno;
  struct stat status {};
  if (::fstat(in.Get(), &status) != 0) return errno;
  if (S_ISDIR(status.st_mode)) return EISDIR;
  if (!S_ISREG(status.st_mode)) return EINVAL;
  const std::uint64_t size = static_cast<std::uint64_t>(status.st_size);
  if (!progress(0, size)) return ECANCELED;

  std::filesystem::path hiddenPath;
  FileDescriptor out(CreateHidden(target, status.st_mode & 0666, hiddenPath));
  if (out.Get() < 0) return errno;
  PartialFile hidden(hiddenPath);

  std::vector<char> buffer;
  std::uint64_t transferred = 0;
  CacheDropper cache(in.Get(), out.Get());
  for (;;) {
    const ssize_t moved = CopyChunk(in.Get(), out.Get(), options.chunkBytes, buffer);
    if (moved < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (moved == 0) break;
    const auto chunkStart = static_cast<off_t>(transferred);
    transferred += static_cast<std::uint64_t>(moved);
    cache.Chunk(chunkStart, static_cast<off_t>(transferred));
    if (!progress(transferred, std::max(size, transferred))) return ECANCELED;
  }
  const struct timespec times[2] = {status.st_atim, status.st_mtim};
  ::futimens(out.Get(), times);
  if (out.Close() != 0) return errno;
  if (const int published = Publish(hidden.Path(), target, options.replaceExisting); published != 0) return published;
  hidden.Published();
  return 0;
}
