#include "platform/smb/host/HostedShares.h"

#include <dirent.h>
#include <fcntl.h>
#include <libsmbclient.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace platform::smb::host {
namespace {

int LastError(int fallback = EIO) { return errno != 0 ? errno : fallback; }

EntryFacts FactsOf(const struct stat& status) {
  EntryFacts facts;
  facts.folder = S_ISDIR(status.st_mode);
  facts.size = status.st_size;
  facts.modified = status.st_mtim;
  facts.device = status.st_dev;
  facts.inode = status.st_ino;
  return facts;
}

void Copy(const std::string& text, char* buffer, int size) {
  if (size <= 0) return;
  const size_t length = std::min(text.size(), static_cast<size_t>(size) - 1);
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}

void Wipe(std::string& text) { explicit_bzero(text.data(), text.size()); }

// Whether the far side ended one of this process's TCP connections, which
// shows without reading from it. The host's only TCP connections are the
// library's to its server.
bool ATcpConnectionEnded() {
  DIR* const descriptors = ::opendir("/proc/self/fd");
  if (!descriptors) return false;
  std::vector<pollfd> connections;
  while (const dirent* entry = ::readdir(descriptors)) {
    const int descriptor = std::atoi(entry->d_name);
    if (descriptor <= kRegionDescriptor || descriptor == ::dirfd(descriptors)) continue;
    int type = 0;
    socklen_t typeSize = sizeof type;
    sockaddr_storage address{};
    socklen_t addressSize = sizeof address;
    if (::getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &type, &typeSize) != 0 || type != SOCK_STREAM ||
        ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &addressSize) != 0 ||
        (address.ss_family != AF_INET && address.ss_family != AF_INET6))
      continue;
    connections.push_back({.fd = descriptor, .events = POLLRDHUP, .revents = 0});
  }
  ::closedir(descriptors);
  if (connections.empty() || ::poll(connections.data(), connections.size(), 0) <= 0) return false;
  return std::any_of(connections.begin(), connections.end(), [](const pollfd& connection) {
    return (connection.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
  });
}

// The library's own keeping and checking of connections, the same for every
// context, which the session's account of them wraps.
struct LibraryConnections {
  smbc_add_cached_srv_fn keep = nullptr;
  smbc_remove_cached_srv_fn forget = nullptr;
  smbc_check_server_fn check = nullptr;
  smbc_remove_unused_server_fn remove = nullptr;
};
LibraryConnections library;

}  // namespace

HostedShares::~HostedShares() {
  while (!sessions_.empty()) CloseSession(sessions_.begin()->first);
}

bool HostedShares::Answer(Message& request, Message& reply) {
  uint8_t operation = 0;
  uint32_t session = 0;
  if (!request.GetU8(operation) || !request.GetU32(session)) return false;
  // What was read before serves this request at most.
  const Block previous = std::exchange(lastRead_, {});
  const Block ahead = std::exchange(ahead_, {});
  // The answer goes in front, the rest is written after it where it ends.
  reply.Clear();
  reply.PutU32(0);
  int error = 0;
  const auto op = static_cast<Operation>(operation);
  if (std::exchange(timeOutNext_, false) && op != Operation::CloseSession) {
    error = TimedOut(session, op, request);
  } else if (op == Operation::OpenSession) {
    error = OpenSession(session, request);
  } else if (op == Operation::CloseSession) {
    CloseSession(session);
  } else if (Session* const found = SessionOf(session); !found) {
    error = ENOTCONN;
  } else {
    Session& held = *found;
    SMBCCTX* const context = held.context;
    errno = 0;
    std::string url;
    std::string other;
    switch (op) {
      case Operation::Stat:
        error = Stat(held, request, reply);
        break;
      case Operation::List:
        error = List(held, request, reply);
        break;
      case Operation::MakeFolder:
        if (!request.GetText(url)) return false;
        error = ChangeOnce(
            held, [&] { return smbc_getFunctionMkdir(context)(context, url.c_str(), 0700) == 0 ? 0 : LastError(); });
        break;
      case Operation::SetTime: {
        int64_t seconds = 0;
        int64_t microseconds = 0;
        if (!request.GetText(url) || !request.GetI64(seconds) || !request.GetI64(microseconds)) return false;
        timeval times[2] = {{seconds, microseconds}, {seconds, microseconds}};
        error = ChangeOnce(
            held, [&] { return smbc_getFunctionUtimes(context)(context, url.c_str(), times) == 0 ? 0 : LastError(); });
        break;
      }
      case Operation::Remove:
        if (!request.GetText(url)) return false;
        error = ChangeOnce(
            held, [&] { return smbc_getFunctionUnlink(context)(context, url.c_str()) == 0 ? 0 : LastError(); });
        break;
      case Operation::Rename:
        if (!request.GetText(url) || !request.GetText(other)) return false;
        error = ChangeOnce(held, [&] {
          return smbc_getFunctionRename(context)(context, url.c_str(), context, other.c_str()) == 0 ? 0 : LastError();
        });
        break;
      case Operation::OpenFile:
        error = OpenFileOf(session, held, request, reply);
        break;
      case Operation::ReadAt:
      case Operation::Write:
      case Operation::FileFacts:
      case Operation::CloseFile: {
        uint32_t fileId = 0;
        if (!request.GetU32(fileId)) return false;
        OpenFile* open = FileOf(session, fileId);
        if (!open) {
          error = EBADF;
        } else if (op == Operation::CloseFile) {
          error = CloseFile(session, context, fileId);
        } else if (const int lost = LostWrite(held, *open)) {
          // Not taken up again (see GiveUp): the server is not asked.
          return Refuse(reply, lost);
        } else if (op == Operation::ReadAt) {
          error = ReadAt(held, fileId, *open, previous, ahead, request, reply);
        } else if (op == Operation::Write) {
          std::string bytes;
          error = request.GetText(bytes)
                      ? OnFile(held, *open, [&](SMBCFILE* file) { return Write(context, file, bytes); })
                      : EPROTO;
        } else {
          struct stat status {};
          error = OnFile(held, *open, [&](SMBCFILE* file) {
            return smbc_getFunctionFstat(context)(context, file, &status) == 0 ? 0 : LastError();
          });
          if (error == 0) reply.PutFacts(FactsOf(status));
        }
        break;
      }
      default:
        return false;
    }
    EndCall(held, error);
  }
  return Refuse(reply, error);
}

void HostedShares::EndCall(Session& session, int error) {
  if (std::exchange(session.stalled, false)) smbc_setTimeout(session.context, session.timeoutMs);
  if (error == ETIMEDOUT) GiveUp(session, ETIMEDOUT);
  if (error == 0) ShutSetAside(session);
}

bool HostedShares::Refuse(Message& reply, int error) {
  if (error != 0) {
    reply.Clear();
    reply.PutU32(static_cast<uint32_t>(error));
  }
  return true;
}

int HostedShares::OpenSession(uint32_t id, Message& request) {
  auto session = std::make_unique<Session>();
  std::string shareRoot;
  uint32_t port = 0;
  uint32_t timeoutMs = 0;
  const bool read = request.GetText(shareRoot) && request.GetText(session->user) && request.GetText(session->domain) &&
                    request.GetText(session->password) && request.GetU32(port) && request.GetU32(timeoutMs);
  // The request's copy of the password goes with the request.
  Wipe(request.Bytes());
  if (!read) return EPROTO;
  CloseSession(id);
  session->root = shareRoot;

  SMBCCTX* context = smbc_new_context();
  if (!context) return ENOMEM;
  smbc_setOptionUserData(context, session.get());
  smbc_setFunctionAuthDataWithContext(context, &HostedShares::Authenticate);
  library = {smbc_getFunctionAddCachedServer(context), smbc_getFunctionRemoveCachedServer(context),
             smbc_getFunctionCheckServer(context), smbc_getFunctionRemoveUnusedServer(context)};
  smbc_setFunctionAddCachedServer(context, &HostedShares::KeepConnection);
  smbc_setFunctionRemoveCachedServer(context, &HostedShares::ForgetConnection);
  smbc_setFunctionCheckServer(context, &HostedShares::CheckConnection);
  smbc_setFunctionRemoveUnusedServer(context, &HostedShares::RemoveConnection);
  smbc_setOptionUseKerberos(context, 0);
  smbc_setOptionUseCCache(context, 0);
  // A refused user must not quietly become the guest.
  smbc_setOptionNoAutoAnonymousLogin(context, session->user.empty() ? 0 : 1);
  session->timeoutMs = static_cast<int>(timeoutMs);
  smbc_setTimeout(context, session->timeoutMs);
  if (port != 0) smbc_setPort(context, static_cast<uint16_t>(port));
  errno = 0;
  if (!smbc_init_context(context)) {
    const int error = LastError();
    smbc_free_context(context, 1);
    return error;
  }
  session->context = context;
  SMBCFILE* folder = smbc_getFunctionOpendir(context)(context, shareRoot.c_str());
  if (!folder) {
    const int error = LastError(EACCES);
    smbc_free_context(context, 1);
    return error;
  }
  smbc_getFunctionClosedir(context)(context, folder);
  sessions_[id] = std::move(session);
  return 0;
}

void HostedShares::CloseSession(uint32_t id) {
  const auto found = sessions_.find(id);
  if (found == sessions_.end()) return;
  std::erase_if(files_, [&](const auto& entry) { return entry.second.session == id; });
  // The context's files end with it.
  smbc_free_context(found->second->context, 1);
  Wipe(found->second->password);
  sessions_.erase(found);
}

HostedShares::Session* HostedShares::SessionOf(uint32_t id) const {
  const auto found = sessions_.find(id);
  return found == sessions_.end() ? nullptr : found->second.get();
}

HostedShares::OpenFile* HostedShares::FileOf(uint32_t session, uint32_t file) {
  const auto found = files_.find(file);
  return found == files_.end() || found->second.session != session ? nullptr : &found->second;
}

void HostedShares::GiveUp(Session& session, int cause) {
  session.abandoned.insert(session.kept.begin(), session.kept.end());
  ++session.givenUpCount;
  session.givenUpFor = cause;
}

int HostedShares::LostWrite(const Session& session, const OpenFile& file) {
  return !file.reading && file.openedAfter != session.givenUpCount ? session.givenUpFor : 0;
}

void HostedShares::FindLostConnections(Session& session) {
  // A copy: the checks may end in the library forgetting connections.
  const std::set<SMBCSRV*> kept = session.kept;
  for (SMBCSRV* const connection : kept) CheckConnection(session.context, connection);
}

template <typename Call>
int HostedShares::AgainIfLost(Session& session, Call call) {
  // The library may find the loss itself during the call, and still fail it.
  const uint64_t givenUp = session.givenUpCount;
  errno = 0;
  const int error = call();
  // A call that timed out gives up the connections once it is answered.
  if (error == 0 || error == ETIMEDOUT) return error;
  FindLostConnections(session);
  if (session.givenUpCount == givenUp) return error;
  errno = 0;
  return call();
}

template <typename Call>
int HostedShares::OnFile(Session& session, OpenFile& file, Call call) {
  // Made again, the call of a written file answers why it was lost.
  return AgainIfLost(session, [&] {
    if (const int lost = LostWrite(session, file)) return lost;
    if (file.openedAfter != session.givenUpCount)
      if (const int error = Reopen(session, file)) return error;
    return call(file.file);
  });
}

template <typename Call>
int HostedShares::ChangeOnce(Session& session, Call call) {
  if (ATcpConnectionEnded()) {
    SMBCCTX* const context = session.context;
    struct stat status {};
    // Any other failure of it is the call's to tell.
    if (AgainIfLost(session, [&] {
          return smbc_getFunctionStat(context)(context, session.root.c_str(), &status) == 0 ? 0 : LastError(ENOENT);
        }) == ETIMEDOUT)
      return ETIMEDOUT;
  }
  errno = 0;
  return call();
}

int HostedShares::Reopen(Session& session, OpenFile& file) {
  SMBCCTX* const context = session.context;
  SMBCFILE* again = nullptr;
  if (const int error = AgainIfLost(session, [&] {
        again = smbc_getFunctionOpen(context)(context, file.url.c_str(), O_RDONLY, 0);
        return again ? 0 : LastError(ENOENT);
      }))
    return error;
  // A server that answers again breaks a connection it left a request
  // unanswered on soon, if it has not yet, and closing through it fails
  // then, as it does through a connection the server ended.
  smbc_getFunctionClose(context)(context, file.file);
  file.file = again;
  file.openedAfter = session.givenUpCount;
  return 0;
}

int HostedShares::Stat(Session& session, Message& request, Message& reply) {
  std::string url;
  if (!request.GetText(url)) return EPROTO;
  SMBCCTX* const context = session.context;
  struct stat status {};
  if (const int error = AgainIfLost(session, [&] {
        return smbc_getFunctionStat(context)(context, url.c_str(), &status) == 0 ? 0 : LastError(ENOENT);
      }))
    return error;
  reply.PutFacts(FactsOf(status));
  return 0;
}

int HostedShares::List(Session& session, Message& request, Message& reply) {
  std::string url;
  if (!request.GetText(url)) return EPROTO;
  SMBCCTX* const context = session.context;
  SMBCFILE* folder = nullptr;
  if (const int error = AgainIfLost(session, [&] {
        folder = smbc_getFunctionOpendir(context)(context, url.c_str());
        return folder ? 0 : LastError(ENOENT);
      }))
    return error;
  // The library fetches the whole listing when the folder opens, so a
  // failure shows there and never halfway through the entries.
  std::vector<std::pair<std::string, EntryFacts>> entries;
  struct stat status {};
  while (const libsmb_file_info* entry = smbc_getFunctionReaddirPlus2(context)(context, folder, &status)) {
    const std::string name = entry->name ? entry->name : "";
    if (!name.empty() && name != "." && name != "..") entries.emplace_back(name, FactsOf(status));
    status = {};
  }
  smbc_getFunctionClosedir(context)(context, folder);
  reply.PutU32(static_cast<uint32_t>(entries.size()));
  for (const auto& [name, facts] : entries) {
    reply.PutText(name);
    reply.PutFacts(facts);
  }
  return 0;
}

int HostedShares::OpenFileOf(uint32_t id, Session& session, Message& request, Message& reply) {
  SMBCCTX* const context = session.context;
  std::string url;
  uint8_t mode = 0;
  if (!request.GetText(url) || !request.GetU8(mode)) return EPROTO;
  const bool reading = mode == 0;
  SMBCFILE* file = nullptr;
  struct stat status {};
  const auto open = [&] {
    file = smbc_getFunctionOpen(context)(context, url.c_str(), reading ? O_RDONLY : O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (!file) return LastError(ENOENT);
    if (!reading) return 0;
    // Only regular files are read: a folder has no bytes to give.
    status = {};
    if (smbc_getFunctionFstat(context)(context, file, &status) == 0 && S_ISREG(status.st_mode)) return 0;
    const int error = S_ISDIR(status.st_mode) ? EISDIR : LastError();
    smbc_getFunctionClose(context)(context, file);
    return error;
  };
  // A file is created once: the server may have made it before the
  // connection was lost.
  if (const int error = reading ? AgainIfLost(session, open) : ChangeOnce(session, open)) return error;
  const uint32_t number = nextFile_++;
  files_[number] = {.session = id, .file = file, .url = url, .reading = reading, .openedAfter = session.givenUpCount};
  reply.PutU32(number);
  if (reading) reply.PutFacts(FactsOf(status));
  return 0;
}

int HostedShares::ReadAt(Session& session, uint32_t fileId, OpenFile& file, const Block& previous, const Block& ahead,
                         Message& request, Message& reply) {
  Block block{.file = fileId};
  if (!request.GetI64(block.offset) || !request.GetU32(block.size) || block.size > kReadSlotBytes) return EPROTO;
  // A block read ahead up to the file's end is read again: the file may
  // have grown since.
  if (ahead.file == fileId && ahead.offset == block.offset && block.size <= ahead.got) {
    block.slot = ahead.slot;
    block.got = block.size;
  } else {
    block.slot = static_cast<uint8_t>(1 - handedOver_);
    if (const int error =
            OnFile(session, file, [&](SMBCFILE* reading) { return ReadInto(session.context, reading, block); }))
      return error;
  }
  handedOver_ = block.slot;
  reply.PutU8(block.slot);
  reply.PutI64(block.offset);
  reply.PutU32(block.got);
  lastRead_ = block;
  // A file read in order is read on, unless its end came.
  if (previous.file == fileId && previous.got == previous.size && previous.offset + previous.got == block.offset &&
      block.got == block.size) {
    planned_ = {session.context, file.file,
                Block{.file = fileId,
                      .offset = block.offset + block.got,
                      .size = block.size,
                      .slot = static_cast<uint8_t>(1 - block.slot)}};
  }
  return 0;
}

int HostedShares::ReadInto(SMBCCTX* context, SMBCFILE* file, Block& block) {
  block.got = 0;
  if (smbc_getFunctionLseek(context)(context, file, static_cast<off_t>(block.offset), SEEK_SET) < 0) return LastError();
  char* const into = region_ + size_t{block.slot} * kReadSlotBytes;
  while (block.got < block.size) {
    errno = 0;
    const ssize_t read = smbc_getFunctionRead(context)(context, file, into + block.got, block.size - block.got);
    // Nothing of a failed read counts: a part of a block is no block.
    if (read < 0) {
      block.got = 0;
      return LastError();
    }
    if (read == 0) break;
    block.got += static_cast<uint32_t>(read);
  }
  return 0;
}

bool HostedShares::AfterReply() {
  // A reply plans one of them at most.
  return ClosePlanned() || ReadAhead();
}

bool HostedShares::ReadAhead() {
  const PlannedRead planned = std::exchange(planned_, {});
  if (!planned.file) return false;
  Block block = planned.block;
  // A failed read ahead is no block: the read of it asks the server again.
  const int error = ReadInto(planned.context, planned.file, block);
  if (error == 0) ahead_ = block;
  if (error != ETIMEDOUT) return false;
  GiveUp(*sessions_.at(files_.at(block.file).session), ETIMEDOUT);
  return true;
}

int HostedShares::Write(SMBCCTX* context, SMBCFILE* file, const std::string& bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    errno = 0;
    const ssize_t wrote = smbc_getFunctionWrite(context)(context, file, bytes.data() + written, bytes.size() - written);
    if (wrote <= 0) return LastError();
    written += static_cast<size_t>(wrote);
  }
  return 0;
}

int HostedShares::CloseFile(uint32_t session, SMBCCTX* context, uint32_t file) {
  const auto found = files_.find(file);
  SMBCFILE* const closing = found->second.file;
  const bool reading = found->second.reading;
  files_.erase(found);
  if (reading) {
    closing_ = {.session = session, .file = closing};
    return 0;
  }
  // The library lets go of the file whether or not the server answers.
  return smbc_getFunctionClose(context)(context, closing) == 0 ? 0 : LastError();
}

bool HostedShares::ClosePlanned() {
  const PlannedClose planned = std::exchange(closing_, {});
  if (!planned.file) return false;
  Session& session = *sessions_.at(planned.session);
  errno = 0;
  const int error = smbc_getFunctionClose(session.context)(session.context, planned.file) == 0 ? 0 : LastError();
  // The library lets go of the file whether or not the server answers, and
  // a file that was only read loses nothing by a failed close, say through
  // a connection the server ended. A time-out still tells its cause, which
  // gives the session's connections up (see GiveUp).
  const bool timedOut = error == ETIMEDOUT;
  EndCall(session, timedOut ? ETIMEDOUT : 0);
  return timedOut;
}

int HostedShares::TimedOut(uint32_t session, Operation op, Message& request) {
  if (op == Operation::OpenSession) Wipe(request.Bytes());
  // A file closed so is forgotten: its session's context closes it when
  // the session ends.
  uint32_t file = 0;
  if (op == Operation::CloseFile && request.GetU32(file) && FileOf(session, file)) files_.erase(file);
  return ETIMEDOUT;
}

int HostedShares::KeepConnection(SMBCCTX* context, SMBCSRV* connection, const char* server, const char* share,
                                 const char* workgroup, const char* user) {
  const int answer = library.keep(context, connection, server, share, workgroup, user);
  if (answer == 0) static_cast<Session*>(smbc_getOptionUserData(context))->kept.insert(connection);
  return answer;
}

int HostedShares::ForgetConnection(SMBCCTX* context, SMBCSRV* connection) {
  auto* session = static_cast<Session*>(smbc_getOptionUserData(context));
  session->kept.erase(connection);
  session->abandoned.erase(connection);
  return library.forget(context, connection);
}

void HostedShares::ShutSetAside(Session& session) {
  // The library frees a connection it shuts.
  std::erase_if(session.setAside,
                [&](SMBCSRV* connection) { return library.remove(session.context, connection) == 0; });
}

int HostedShares::RemoveConnection(SMBCCTX* context, SMBCSRV* connection) {
  auto* session = static_cast<Session*>(smbc_getOptionUserData(context));
  if (!session->abandoned.contains(connection) && !session->setAside.contains(connection))
    return library.remove(context, connection);
  // Not removed: the library forgets it, and it is shut later.
  session->setAside.insert(connection);
  return 1;
}

int HostedShares::CheckConnection(SMBCCTX* context, SMBCSRV* connection) {
  auto* session = static_cast<Session*>(smbc_getOptionUserData(context));
  // Not good any more: the library forgets it and connects anew.
  if (session->abandoned.contains(connection)) return 1;
  // The library asks the server whether a connection it has not checked
  // for a while still answers.
  const auto start = std::chrono::steady_clock::now();
  if (library.check(context, connection) == 0) return 0;
  // A server that left the check unanswered for the whole time-out (give or
  // take the grain of the library's clock) is not waited for again by the
  // new connection of the same call. One that failed it sooner ended the
  // connection.
  const bool stalled =
      std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(session->timeoutMs) * 9 / 10;
  GiveUp(*session, stalled ? ETIMEDOUT : ECONNRESET);
  if (stalled) {
    session->stalled = true;
    smbc_setTimeout(context, 1);
  }
  return 1;
}

void HostedShares::Authenticate(SMBCCTX* context, const char*, const char*, char* workgroup, int workgroupSize,
                                char* user, int userSize, char* password, int passwordSize) {
  const auto* session = static_cast<const Session*>(smbc_getOptionUserData(context));
  Copy(session->domain, workgroup, workgroupSize);
  Copy(session->user, user, userSize);
  Copy(session->password, password, passwordSize);
}

}  // namespace platform::smb::host
