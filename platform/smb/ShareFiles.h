#pragma once
// Files on SMB shares that are not mounted, reached through the session
// this process holds for the share (see SmbSessions.h): the component that
// asks names no credentials. Paths are UTF-8 UNC paths, "//server/share/..."
// or "\\server\share\...". Every call answers 0 or an errno value; a share
// without a session of ours answers ENOTCONN. Thread-safe: the calls to
// one server take turns on its thread and never wait for another server's
// (ServerCalls.h); a thread with a ShareCallStop that is set gets
// ECANCELED (ShareCallStop.h).

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/smb/SmbExport.h"

namespace platform::smb {

struct ShareEntryInfo {
  bool folder = false;
  int64_t size = 0;
  timespec modified{};
  // What the library tells of the file's identity on the server, so that a
  // walk can tell a folder it has seen before.
  uint64_t device = 0;
  uint64_t inode = 0;
};

struct ShareFolderEntry {
  std::string name;
  ShareEntryInfo info;
};

class SmbSession;

// One open file on a share. The session it was opened through stays alive
// with it, even when the share is connected anew meanwhile. Once the
// connection it was opened through is lost (a call timed out, or the server
// ended it), a file read is opened again by its next call, and a file
// written answers ETIMEDOUT or ECONNRESET, since what the server kept of it
// is unknown.
class PLATFORM_SMB_API ShareFile {
 public:
  enum class Mode { Read, CreateNew };
  // Read: an existing regular file, whose facts as it was opened go to
  // opened when it is given, at no cost of its own. CreateNew: a file that
  // must not exist yet.
  static int Open(const std::string& uncPath, Mode mode, std::unique_ptr<ShareFile>& out,
                  ShareEntryInfo* opened = nullptr);

  ~ShareFile();
  ShareFile(const ShareFile&) = delete;
  ShareFile& operator=(const ShareFile&) = delete;

  // Reads up to size bytes at the offset; got < size only at the end. A read
  // that goes on where the one before it on this file ended has as many
  // bytes after it fetched meanwhile, until the next call to the server.
  int ReadAt(int64_t offset, void* buffer, size_t size, size_t& got);
  // Writes all the bytes at the end of what was written.
  int Write(const void* data, size_t size);
  int Info(ShareEntryInfo& info);
  // Closes the file; a write the server did not keep fails here. A file
  // only read is closed by the host after its answer, which fails only when
  // the server left a call before it unanswered for its whole time-out.
  int Close();

 private:
  ShareFile(std::shared_ptr<SmbSession> session, uint32_t file, uint64_t incarnation);

  std::shared_ptr<SmbSession> session_;
  // The host's number for the file (0 once closed), and the host's
  // incarnation, which the file ends with.
  uint32_t file_;
  uint64_t incarnation_;
};

PLATFORM_SMB_API int StatSharePath(const std::string& uncPath, ShareEntryInfo& info);
// The folder's entries without "." and "..".
PLATFORM_SMB_API int ListShareFolder(const std::string& uncPath, std::vector<ShareFolderEntry>& entries);
PLATFORM_SMB_API int MakeShareFolder(const std::string& uncPath);
// Sets the file's modification time (the server keeps whole microseconds).
PLATFORM_SMB_API int SetShareFileTime(const std::string& uncPath, const timespec& modified);
PLATFORM_SMB_API int RemoveShareFile(const std::string& uncPath);
// Removes a file this process wrote in part and gave up on, even when the
// calling thread's stop is set: the removal then runs after the calls the
// thread left behind, once the server answers, and the caller does not wait.
PLATFORM_SMB_API int RemovePartialShareFile(const std::string& uncPath);
// Renames within one share, replacing a file at the new path.
PLATFORM_SMB_API int RenameShareFile(const std::string& from, const std::string& to);
// Writes the whole file: a new file beside it first, renamed over it once
// every byte is kept, so the old content stays whole until then.
PLATFORM_SMB_API int WriteShareFileReplacing(const std::string& uncPath, std::string_view bytes);

}  // namespace platform::smb
