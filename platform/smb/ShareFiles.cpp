/*
 * Turns file operations on UNC paths into request messages, sends them to the share host of the
 * path's server, and unpacks the replies into the caller's types. Path calls look up a session
 * first, and file calls reuse the session, file number and host incarnation that Open stored in
 * the ShareFile. Each exchange runs inside the server's turn, through RunOnServer, or through
 * RunFreeingOnServer for work that must happen even after a stop. Results are passed on only after
 * the whole reply has been read, and errors come back as errno values.
 */
#include "platform/smb/ShareFiles.h"

#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/smb/ServerCalls.h"
#include "platform/smb/ShareHost.h"
#include "platform/smb/SmbLibrary.h"
#include "platform/smb/SmbSession.h"

namespace platform::smb {
namespace {

using host::Operation;

ShareEntryInfo InfoOf(const host::EntryFacts& facts) {
  ShareEntryInfo info;
  info.folder = facts.folder;
  info.size = facts.size;
  info.modified = facts.modified;
  info.device = facts.device;
  info.inode = facts.inode;
  return info;
}

// Each request begins with the operation and then the session's number; callers append their own
// fields after these, in the order the host reads them.
host::Message Request(Operation operation, const SmbSession& session) {
  host::Message request;
  request.PutU8(static_cast<uint8_t>(operation));
  request.PutU32(session.Id());
  return request;
}

// Sends the request through the session's host in its server's turn and
// hands the reply to read when the answer is 0. A freeing request runs even
// when its caller has stopped, and then owns what it touches (ServerCalls.h).
template <typename Read>
int Ask(const std::shared_ptr<SmbSession>& session, host::Message request, Read read, bool freeing = false) {
  // Session, request and read are held by value because a freeing call may run on the server's
  // thread after this function has returned. It is mutable because Exchange takes the request by
  // non-const reference.
  auto call = [session, request = std::move(request), read](ShareHost& host) mutable {
    if (const int error = session->HeldBy(host)) return error;
    host::Message reply;
    const int error = host.Exchange(request, reply);
    // Exchange has already taken the answer off the reply, so read starts at the first field after
    // it, and an error reply is never parsed.
    return error != 0 ? error : read(reply);
  };
  return freeing ? RunFreeingOnServer(session->Server(), std::move(call))
                 : RunOnServer(session->Server(), std::move(call));
}

int Ask(const std::shared_ptr<SmbSession>& session, host::Message request) {
  return Ask(session, std::move(request), [](host::Message&) { return 0; });
}

template <typename Read>
int AskForPath(const std::string& uncPath, Operation operation, Read read, bool freeing = false) {
  std::shared_ptr<SmbSession> session = SessionForPath(uncPath);
  if (!session) return ENOTCONN;
  host::Message request = Request(operation, *session);
  request.PutText(SmbUrl(uncPath));
  return Ask(session, std::move(request), std::move(read), freeing);
}

int AskForPath(const std::string& uncPath, Operation operation) {
  return AskForPath(uncPath, operation, [](host::Message&) { return 0; });
}

// A request about an open file of the host that opened it; a host that
// ended since took the file with it.
template <typename Read>
int AskForFile(const std::shared_ptr<SmbSession>& session, uint64_t incarnation, host::Message request, Read read,
               bool freeing = false) {
  // The session stays with the call: the host lets its files go with it.
  auto call = [session, incarnation, request = std::move(request), read](ShareHost& host) mutable {
    // Compared before Exchange, which would start a new host if none runs: there the file number
    // would mean nothing, or name another file. A host that ended reports 0, which matches no open
    // file, since incarnations start at 1.
    if (host.Incarnation() != incarnation) return EIO;
    host::Message reply;
    const int error = host.Exchange(request, reply);
    return error != 0 ? error : read(reply);
  };
  return freeing ? RunFreeingOnServer(session->Server(), std::move(call))
                 : RunOnServer(session->Server(), std::move(call));
}

host::Message FileRequest(Operation operation, const SmbSession& session, uint32_t file) {
  host::Message request = Request(operation, session);
  request.PutU32(file);
  return request;
}

// A name beside the target that no other writer picks: the process and a
// counter, so two writers of one file never share a temporary file.
std::string TemporaryNameBeside(const std::string& uncPath) {
  // Shared by all threads of the process: in process 4711 the first two calls for "a.txt" give
  // "a.txt.~4711-0.tmp" and "a.txt.~4711-1.tmp". Staying in the target's folder keeps the later
  // rename within one share.
  static std::atomic<unsigned> counter{0};
  return uncPath + ".~" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + ".tmp";
}

}  // namespace

ShareFile::ShareFile(std::shared_ptr<SmbSession> session, uint32_t file, uint64_t incarnation)
    : session_(std::move(session)), file_(file), incarnation_(incarnation) {}

ShareFile::~ShareFile() { Close(); }

int ShareFile::Open(const std::string& uncPath, Mode mode, std::unique_ptr<ShareFile>& out,
                    ShareEntryInfo* openedInfo) {
  out.reset();
  const std::shared_ptr<SmbSession> session = SessionForPath(uncPath);
  if (!session) return ENOTCONN;
  uint32_t file = 0;
  uint64_t incarnation = 0;
  host::EntryFacts facts;
  const bool reading = mode == Mode::Read;
  host::Message request = Request(Operation::OpenFile, *session);
  request.PutText(SmbUrl(uncPath));
  request.PutU8(reading ? 0 : 1);
  // Capturing by reference works here because the call runs on this thread or not at all; only
  // closeUnclaimed can run after Open has returned, so it holds its own copy of the session.
  const int error = RunOnServer(session->Server(), [&](ShareHost& host) {
    if (const int refused = session->HeldBy(host)) return refused;
    host::Message reply;
    // A file opened for a caller that stopped waiting is closed again.
    const auto closeUnclaimed = [session](ShareHost& left, int answer, host::Message& unclaimed) {
      uint32_t opened = 0;
      if (answer != 0 || !unclaimed.GetU32(opened)) return;
      host::Message closing = FileRequest(Operation::CloseFile, *session, opened);
      host::Message closed;
      left.Exchange(closing, closed);
    };
    if (const int failed = host.Exchange(request, reply, closeUnclaimed)) return failed;
    // Facts are expected only for a file opened to read; a reply for a new file needs just its
    // number.
    if (!reply.GetU32(file) || (reading && !reply.GetFacts(facts))) return EIO;
    // Taken after the exchange and in the same turn: Exchange may have started the host, whose
    // incarnation was 0 until then.
    incarnation = host.Incarnation();
    return 0;
  });
  if (error != 0) return error;
  // The constructor is private, so std::make_unique could not call it. On every earlier return out
  // stays null.
  out.reset(new ShareFile(session, file, incarnation));
  if (reading && openedInfo) *openedInfo = InfoOf(facts);
  return 0;
}

int ShareFile::ReadAt(int64_t offset, void* buffer, size_t size, size_t& got) {
  got = 0;
  if (file_ == 0) return EBADF;
  // Read in parts, each through a slot of the host's shared region straight
  // into the buffer. Nothing of a failed read counts.
  size_t done = 0;
  // A read of two and a half slots takes three requests, the last for half a slot. Each is a turn
  // of its own, so other calls to the server may run between them.
  while (done < size) {
    const size_t part = std::min(size - done, host::kReadSlotBytes);
    const int64_t at = offset + static_cast<int64_t>(done);
    host::Message request = FileRequest(Operation::ReadAt, *session_, file_);
    request.PutI64(at);
    request.PutU32(static_cast<uint32_t>(part));
    uint8_t slot = 0;
    uint32_t length = 0;
    // No left-behind work is given to Exchange, so the late reply of a stopped read never touches
    // the caller's buffer.
    const int error = RunOnServer(session_->Server(), [&](ShareHost& host) {
      if (host.Incarnation() != incarnation_) return EIO;
      host::Message reply;
      if (const int failed = host.Exchange(request, reply)) return failed;
      // The bytes asked for, no more, in a slot of the region, which is
      // this call's to copy from until its host's next request.
      int64_t from = -1;
      // The reply is checked before any copying: a slot out of range would point past the region,
      // a length above part would overrun the buffer, and a different offset would mean bytes from
      // another place in the file.
      if (!reply.GetU8(slot) || slot >= host::kReadSlots || !reply.GetI64(from) || from != at ||
          !reply.GetU32(length) || length > part)
        return EIO;
      std::memcpy(static_cast<char*>(buffer) + done, host.Region() + size_t{slot} * host::kReadSlotBytes, length);
      return 0;
    });
    if (error != 0) return error;
    done += length;
    // A short part marks the end of the file, and a length of 0 ends the loop too. With one full
    // slot and then 10 bytes, got becomes one slot plus 10.
    if (length < part) break;
  }
  got = done;
  return 0;
}

int ShareFile::Write(const void* data, size_t size) {
  if (file_ == 0) return EBADF;
  const auto* bytes = static_cast<const char*>(data);
  // A size of 0 sends nothing and returns 0. When a later part fails, the parts before it have
  // already been accepted, so the caller must treat the file as incomplete.
  for (size_t done = 0; done < size;) {
    const size_t part = std::min(size - done, host::kTransferPartBytes);
    host::Message request = FileRequest(Operation::Write, *session_, file_);
    request.PutText(std::string_view(bytes + done, part));
    if (const int error = AskForFile(session_, incarnation_, std::move(request), [](host::Message&) { return 0; }))
      return error;
    done += part;
  }
  return 0;
}

int ShareFile::Info(ShareEntryInfo& info) {
  if (file_ == 0) return EBADF;
  host::EntryFacts facts;
  const int error = AskForFile(session_, incarnation_, FileRequest(Operation::FileFacts, *session_, file_),
                               [&facts](host::Message& reply) { return reply.GetFacts(facts) ? 0 : EIO; });
  if (error != 0) return error;
  // Reached only when the facts were read in full; after an error the caller's info is unchanged.
  info = InfoOf(facts);
  return 0;
}

int ShareFile::Close() {
  if (file_ == 0) return 0;
  // Zeroed before the request goes out, so a second Close, or the destructor after an explicit
  // Close, returns 0 and sends nothing, even if this one fails.
  const uint32_t file = std::exchange(file_, 0);
  // The file is closed even when its caller no longer waits for the answer.
  return AskForFile(
      session_, incarnation_, FileRequest(Operation::CloseFile, *session_, file), [](host::Message&) { return 0; },
      true);
}

int StatSharePath(const std::string& uncPath, ShareEntryInfo& info) {
  host::EntryFacts facts;
  const int error =
      AskForPath(uncPath, Operation::Stat, [&facts](host::Message& reply) { return reply.GetFacts(facts) ? 0 : EIO; });
  if (error != 0) return error;
  info = InfoOf(facts);
  return 0;
}

int SetShareFileTime(const std::string& uncPath, const timespec& modified) {
  std::shared_ptr<SmbSession> session = SessionForPath(uncPath);
  if (!session) return ENOTCONN;
  host::Message request = Request(Operation::SetTime, *session);
  request.PutText(SmbUrl(uncPath));
  request.PutI64(modified.tv_sec);
  // Nanoseconds are cut down to whole microseconds, not rounded: 1,999 ns is sent as 1.
  request.PutI64(modified.tv_nsec / 1000);
  return Ask(session, std::move(request));
}

int ListShareFolder(const std::string& uncPath, std::vector<ShareFolderEntry>& entries) {
  entries.clear();
  // Filled apart from entries, so a reply that breaks off midway leaves the caller with an empty
  // list rather than part of one.
  std::vector<ShareFolderEntry> listed;
  const int error = AskForPath(uncPath, Operation::List, [&listed](host::Message& reply) {
    uint32_t count = 0;
    if (!reply.GetU32(count)) return EIO;
    for (uint32_t index = 0; index < count; ++index) {
      ShareFolderEntry entry;
      host::EntryFacts facts;
      if (!reply.GetText(entry.name) || !reply.GetFacts(facts)) return EIO;
      entry.info = InfoOf(facts);
      listed.push_back(std::move(entry));
    }
    return 0;
  });
  if (error != 0) return error;
  entries = std::move(listed);
  return 0;
}

int MakeShareFolder(const std::string& uncPath) { return AskForPath(uncPath, Operation::MakeFolder); }

int RemoveShareFile(const std::string& uncPath) { return AskForPath(uncPath, Operation::Remove); }

int RemovePartialShareFile(const std::string& uncPath) {
  return AskForPath(
      uncPath, Operation::Remove, [](host::Message&) { return 0; }, true);
}

int RenameShareFile(const std::string& from, const std::string& to) {
  // One request carries one session, so both paths must lie on the same share. Case is ignored:
  // "//Srv/Data" and "//srv/data" count as the same root, and anything else gets EXDEV before a
  // request is sent.
  if (strcasecmp(ShareRootOf(from).c_str(), ShareRootOf(to).c_str()) != 0) return EXDEV;
  std::shared_ptr<SmbSession> session = SessionForPath(from);
  if (!session) return ENOTCONN;
  host::Message request = Request(Operation::Rename, *session);
  request.PutText(SmbUrl(from));
  request.PutText(SmbUrl(to));
  return Ask(session, std::move(request));
}

int WriteShareFileReplacing(const std::string& uncPath, std::string_view bytes) {
  const std::string temporary = TemporaryNameBeside(uncPath);
  std::unique_ptr<ShareFile> file;
  if (const int error = ShareFile::Open(temporary, ShareFile::Mode::CreateNew, file)) return error;
  int error = file->Write(bytes.data(), bytes.size());
  // Close runs even after a failed write, but the first error is the one kept. It must come before
  // the rename, because a write the server did not keep shows up only here, and the target must
  // not be replaced then.
  if (const int closed = file->Close(); error == 0) error = closed;
  if (error == 0) error = RenameShareFile(temporary, uncPath);
  // Uses the freeing removal so that the temporary file goes even when the failure was a stop; its
  // own result is dropped in favour of the first error.
  if (error != 0) RemovePartialShareFile(temporary);
  return error;
}

}  // namespace platform::smb
