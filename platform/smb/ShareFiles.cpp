#include "platform/smb/ShareFiles.h"

#include <fcntl.h>
#include <libsmbclient.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/smb/SmbLibrary.h"
#include "platform/smb/SmbLibraryThread.h"
#include "platform/smb/SmbSession.h"

namespace platform::smb {
namespace {

int LastError(int fallback = EIO) { return errno != 0 ? errno : fallback; }

ShareEntryInfo InfoOf(const struct stat& status) {
  ShareEntryInfo info;
  info.folder = S_ISDIR(status.st_mode);
  info.size = status.st_size;
  info.modified = status.st_mtim;
  info.device = status.st_dev;
  info.inode = status.st_ino;
  return info;
}

// Runs the call with the session's context on the library's thread. The
// call owns what it answers through (or shares it with the caller): a
// stopped caller leaves it behind.
template <typename Call>
int InLibrary(std::shared_ptr<SmbSession> session, Call call) {
  return RunInLibrary([session = std::move(session), call = std::move(call)] {
    errno = 0;
    return call(session->Context());
  });
}

template <typename Call>
int WithSession(const std::string& uncPath, Call call) {
  std::shared_ptr<SmbSession> session = SessionForPath(uncPath);
  if (!session) return ENOTCONN;
  return InLibrary(std::move(session), std::move(call));
}

int OpenOnServer(SMBCCTX* context, const std::string& url, ShareFile::Mode mode, SMBCFILE*& opened) {
  const int flags = mode == ShareFile::Mode::Read ? O_RDONLY : O_WRONLY | O_CREAT | O_EXCL;
  SMBCFILE* file = smbc_getFunctionOpen(context)(context, url.c_str(), flags, 0600);
  if (!file) return LastError(ENOENT);
  if (mode == ShareFile::Mode::Read) {
    // Only regular files are read: a folder has no bytes to give.
    struct stat status {};
    if (smbc_getFunctionFstat(context)(context, file, &status) != 0 || !S_ISREG(status.st_mode)) {
      const int error = S_ISDIR(status.st_mode) ? EISDIR : LastError();
      smbc_getFunctionClose(context)(context, file);
      return error;
    }
  }
  opened = file;
  return 0;
}

int ReadOnServer(SMBCCTX* context, SMBCFILE* file, int64_t offset, char* bytes, size_t size, size_t& got) {
  if (smbc_getFunctionLseek(context)(context, file, static_cast<off_t>(offset), SEEK_SET) < 0) return LastError();
  while (got < size) {
    errno = 0;
    const ssize_t read = smbc_getFunctionRead(context)(context, file, bytes + got, size - got);
    if (read < 0) {
      // Nothing of a failed read counts: a part of a block is no block.
      got = 0;
      return LastError();
    }
    if (read == 0) break;
    got += static_cast<size_t>(read);
  }
  return 0;
}

int WriteOnServer(SMBCCTX* context, SMBCFILE* file, const char* bytes, size_t size) {
  size_t written = 0;
  while (written < size) {
    errno = 0;
    const ssize_t wrote = smbc_getFunctionWrite(context)(context, file, bytes + written, size - written);
    if (wrote <= 0) return LastError();
    written += static_cast<size_t>(wrote);
  }
  return 0;
}

int ListOnServer(SMBCCTX* context, const std::string& url, std::vector<ShareFolderEntry>& entries) {
  SMBCFILE* folder = smbc_getFunctionOpendir(context)(context, url.c_str());
  if (!folder) return LastError(ENOENT);
  // The library fetches the whole listing when the folder opens, so a
  // failure shows there and never halfway through the entries.
  struct stat status {};
  while (const libsmb_file_info* entry = smbc_getFunctionReaddirPlus2(context)(context, folder, &status)) {
    const std::string name = entry->name ? entry->name : "";
    if (!name.empty() && name != "." && name != "..") entries.push_back({name, InfoOf(status)});
    status = {};
  }
  smbc_getFunctionClosedir(context)(context, folder);
  return 0;
}

// A name beside the target that no other writer picks: the process and a
// counter, so two writers of one file never share a temporary file.
std::string TemporaryNameBeside(const std::string& uncPath) {
  static std::atomic<unsigned> counter{0};
  return uncPath + ".~" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + ".tmp";
}

}  // namespace

ShareFile::ShareFile(std::shared_ptr<SmbSession> session, void* file) : session_(std::move(session)), file_(file) {}

ShareFile::~ShareFile() { Close(); }

int ShareFile::Open(const std::string& uncPath, Mode mode, std::unique_ptr<ShareFile>& out) {
  out.reset();
  const std::shared_ptr<SmbSession> session = SessionForPath(uncPath);
  if (!session) return ENOTCONN;
  const auto opened = std::make_shared<SMBCFILE*>(nullptr);
  const int error = RunInLibrary(
      [session, opened, mode, url = SmbUrl(uncPath)] {
        errno = 0;
        return OpenOnServer(session->Context(), url, mode, *opened);
      },
      // A file opened for a caller that stopped waiting is closed again.
      [session, opened] {
        if (*opened) smbc_getFunctionClose(session->Context())(session->Context(), *opened);
      });
  if (error != 0) return error;
  out.reset(new ShareFile(session, *opened));
  return 0;
}

int ShareFile::ReadAt(int64_t offset, void* buffer, size_t size, size_t& got) {
  got = 0;
  if (!file_) return EBADF;
  // Read into a block of the call's own, which a stopped caller leaves to it.
  const std::shared_ptr<char[]> block(new char[size]);
  const auto blockGot = std::make_shared<size_t>(0);
  auto* file = static_cast<SMBCFILE*>(file_);
  const int error = InLibrary(
      session_, [=](SMBCCTX* context) { return ReadOnServer(context, file, offset, block.get(), size, *blockGot); });
  if (error != 0) return error;
  std::memcpy(buffer, block.get(), *blockGot);
  got = *blockGot;
  return 0;
}

int ShareFile::Write(const void* data, size_t size) {
  if (!file_) return EBADF;
  const auto bytes = std::make_shared<std::string>(static_cast<const char*>(data), size);
  auto* file = static_cast<SMBCFILE*>(file_);
  return InLibrary(session_, [=](SMBCCTX* context) { return WriteOnServer(context, file, bytes->data(), size); });
}

int ShareFile::Info(ShareEntryInfo& info) {
  if (!file_) return EBADF;
  const auto status = std::make_shared<struct stat>();
  auto* file = static_cast<SMBCFILE*>(file_);
  const int error = InLibrary(session_, [=](SMBCCTX* context) {
    return smbc_getFunctionFstat(context)(context, file, status.get()) == 0 ? 0 : LastError();
  });
  if (error != 0) return error;
  info = InfoOf(*status);
  return 0;
}

int ShareFile::Close() {
  if (!file_) return 0;
  auto* file = static_cast<SMBCFILE*>(file_);
  file_ = nullptr;
  // The file is closed even when its caller no longer waits for the answer.
  return RunFreeingInLibrary([session = session_, file] {
    errno = 0;
    SMBCCTX* context = session->Context();
    return smbc_getFunctionClose(context)(context, file) == 0 ? 0 : LastError();
  });
}

int StatSharePath(const std::string& uncPath, ShareEntryInfo& info) {
  const auto status = std::make_shared<struct stat>();
  const int error = WithSession(uncPath, [status, url = SmbUrl(uncPath)](SMBCCTX* context) {
    return smbc_getFunctionStat(context)(context, url.c_str(), status.get()) == 0 ? 0 : LastError(ENOENT);
  });
  if (error != 0) return error;
  info = InfoOf(*status);
  return 0;
}

int SetShareFileTime(const std::string& uncPath, const timespec& modified) {
  const timeval time{modified.tv_sec, modified.tv_nsec / 1000};
  timeval times[2] = {time, time};
  return WithSession(uncPath, [&](SMBCCTX* context) {
    return smbc_getFunctionUtimes(context)(context, SmbUrl(uncPath).c_str(), times) == 0 ? 0 : LastError();
  });
}

int ListShareFolder(const std::string& uncPath, std::vector<ShareFolderEntry>& entries) {
  entries.clear();
  const auto listed = std::make_shared<std::vector<ShareFolderEntry>>();
  const int error = WithSession(
      uncPath, [listed, url = SmbUrl(uncPath)](SMBCCTX* context) { return ListOnServer(context, url, *listed); });
  if (error != 0) return error;
  entries = std::move(*listed);
  return 0;
}

int MakeShareFolder(const std::string& uncPath) {
  return WithSession(uncPath, [url = SmbUrl(uncPath)](SMBCCTX* context) {
    return smbc_getFunctionMkdir(context)(context, url.c_str(), 0700) == 0 ? 0 : LastError();
  });
}

int RemoveShareFile(const std::string& uncPath) {
  return WithSession(uncPath, [url = SmbUrl(uncPath)](SMBCCTX* context) {
    return smbc_getFunctionUnlink(context)(context, url.c_str()) == 0 ? 0 : LastError();
  });
}

int RenameShareFile(const std::string& from, const std::string& to) {
  if (strcasecmp(ShareRootOf(from).c_str(), ShareRootOf(to).c_str()) != 0) return EXDEV;
  return WithSession(from, [fromUrl = SmbUrl(from), toUrl = SmbUrl(to)](SMBCCTX* context) {
    return smbc_getFunctionRename(context)(context, fromUrl.c_str(), context, toUrl.c_str()) == 0 ? 0 : LastError();
  });
}

int WriteShareFileReplacing(const std::string& uncPath, std::string_view bytes) {
  const std::string temporary = TemporaryNameBeside(uncPath);
  std::unique_ptr<ShareFile> file;
  if (const int error = ShareFile::Open(temporary, ShareFile::Mode::CreateNew, file)) return error;
  int error = file->Write(bytes.data(), bytes.size());
  if (const int closed = file->Close(); error == 0) error = closed;
  if (error == 0) error = RenameShareFile(temporary, uncPath);
  if (error != 0) RemoveShareFile(temporary);
  return error;
}

}  // namespace platform::smb
