#pragma once
// The sessions and open files of one share host, with the libsmbclient
// context of each session, and the answer to every request of the share
// layer (ShareHostProtocol.h). The host is one thread, so the library is
// entered one call at a time.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/smb/ShareHostProtocol.h"

// libsmbclient's context, connection and file, declared as the library
// declares them.
struct _SMBCCTX;
struct _SMBCSRV;
struct _SMBCFILE;

namespace platform::smb::host {

using SMBCCTX = ::_SMBCCTX;
using SMBCSRV = ::_SMBCSRV;
using SMBCFILE = ::_SMBCFILE;

class HostedShares {
 public:
  // region: the shared region (kRegionBytes), where reads put their bytes.
  explicit HostedShares(char* region) : region_(region) {}
  ~HostedShares();
  HostedShares(const HostedShares&) = delete;
  HostedShares& operator=(const HostedShares&) = delete;

  // The reply to the request; false for a request that cannot be read.
  [[nodiscard]] bool Answer(Message& request, Message& reply);
  // Once the reply is sent: closes the file that was only read whose close
  // it answered, or reads ahead the block after a read that continued the
  // one before it (ShareHostProtocol.h). Whether the server left that call
  // unanswered for its whole time-out.
  [[nodiscard]] bool AfterReply();
  // The next request came while the server left the call after the reply
  // unanswered, and has waited out the time-out behind it: it is answered
  // ETIMEDOUT without asking the server again.
  void TimeOutNextRequest() { timeOutNext_ = true; }

 private:
  struct Session {
    // The share root's URL.
    std::string root;
    std::string user;
    std::string domain;
    std::string password;
    SMBCCTX* context = nullptr;
    int timeoutMs = 0;
    // Set while the call under way waits no longer for the server, which
    // left the check of a connection unanswered for the whole time-out.
    bool stalled = false;
    // The connections the library keeps for the session's later calls;
    // those of them it is to give up (see GiveUp); and those given up that
    // are shut once the server answers again, since shutting one sends a
    // request through it, which a stalled server leaves unanswered.
    std::set<SMBCSRV*> kept;
    std::set<SMBCSRV*> abandoned;
    std::set<SMBCSRV*> setAside;
    // How many times its connections were given up, and why the last time.
    uint64_t givenUpCount = 0;
    int givenUpFor = 0;
  };
  struct OpenFile {
    uint32_t session = 0;
    SMBCFILE* file = nullptr;
    std::string url;
    bool reading = true;
    // The session's givenUpCount when the file was opened: fewer than now once
    // the connection it was opened through was given up.
    uint64_t openedAfter = 0;
  };
  // A read of a file into a read slot: size bytes asked for, got read.
  struct Block {
    uint32_t file = 0;
    int64_t offset = -1;
    uint32_t size = 0;
    uint32_t got = 0;
    uint8_t slot = 0;
  };
  // The read ahead to make once the reply is sent, on a file that stays
  // open until then.
  struct PlannedRead {
    SMBCCTX* context = nullptr;
    SMBCFILE* file = nullptr;
    Block block;
  };
  // The close of a file that was only read, answered already, to make once
  // the reply is sent.
  struct PlannedClose {
    uint32_t session = 0;
    SMBCFILE* file = nullptr;
  };

  // The reply to a request that failed with the error, if it is not 0.
  static bool Refuse(Message& reply, int error);
  int OpenSession(uint32_t id, Message& request);
  void CloseSession(uint32_t id);
  // The session, or null.
  Session* SessionOf(uint32_t id) const;
  // The open file of the session, or null.
  OpenFile* FileOf(uint32_t session, uint32_t file);
  // A connection of the session is no good any more, for the cause:
  // ETIMEDOUT when a call timed out, since the server may still answer it,
  // and that late answer would break the connection under a later call,
  // which the library then fails with EINVAL; ECONNRESET when the server
  // ended it, as one that restarts does. A session serves one share of one
  // server, so its other connections are taken to have gone the same way:
  // every connection it has now is given up without asking the server
  // again, and the next call connects anew. A file opened through one of
  // them is opened again by its next request if it is read, and answers the
  // cause if it is written, since what the server kept of it is unknown.
  static void GiveUp(Session& session, int cause);
  // The cause a written file answers once its connection was given up, or 0.
  static int LostWrite(const Session& session, const OpenFile& file);
  // After a call failed without timing out: checks the session's
  // connections as the library does before a call that names a path, which
  // gives them up if one is lost. The library finds a lost connection only
  // when a request through it fails.
  static void FindLostConnections(Session& session);
  // The call, made once more when it failed without timing out and the
  // session's connections were given up meanwhile, by the library's own
  // check or by FindLostConnections after it: the library connects anew
  // for it. Only calls that change nothing on the server are made again.
  template <typename Call>
  static int AgainIfLost(Session& session, Call call);
  // The call on the file, opened anew first if its connection was given
  // up, and again if it failed because its connection turns out lost. A
  // written file answers the cause instead (see GiveUp).
  template <typename Call>
  static int OnFile(Session& session, OpenFile& file, Call call);
  // A call that changes the share, made only once: the server may have
  // carried out a first one. The library finds that the server ended a
  // connection only once a request through it fails, as after the server
  // restarted; so when the far side ended a TCP connection of this host, a
  // request that may be made again goes first (AgainIfLost), which gives
  // the session's connections up if it went through one of them, and the
  // call goes through a new one. ETIMEDOUT, without the call, when the
  // server left that request unanswered.
  template <typename Call>
  static int ChangeOnce(Session& session, Call call);
  // The file opened anew through the session's connection of now.
  static int Reopen(Session& session, OpenFile& file);
  // What ends a call of the session that answered the error, whether it
  // was made for its reply or after it: a time-out gives the connections
  // up, and a call that succeeded shuts those set aside that no file uses
  // any more.
  static void EndCall(Session& session, int error);
  static void ShutSetAside(Session& session);
  static int Stat(Session& session, Message& request, Message& reply);
  static int List(Session& session, Message& request, Message& reply);
  int OpenFileOf(uint32_t id, Session& session, Message& request, Message& reply);
  // previous: the request before if it was a read, ahead: the block read
  // ahead since; either is none (file 0).
  int ReadAt(Session& session, uint32_t fileId, OpenFile& file, const Block& previous, const Block& ahead,
             Message& request, Message& reply);
  // Reads up to block.size bytes at block.offset into block.slot, and sets
  // block.got.
  int ReadInto(SMBCCTX* context, SMBCFILE* file, Block& block);
  static int Write(SMBCCTX* context, SMBCFILE* file, const std::string& bytes);
  // The file is forgotten however it ends. One that was only read loses
  // nothing by its close, which is answered at once and made once the
  // reply is out (AfterReply), so that the caller's next request is on its
  // way meanwhile.
  int CloseFile(uint32_t session, SMBCCTX* context, uint32_t file);
  bool ReadAhead();
  bool ClosePlanned();
  // The answer to a request that TimeOutNextRequest named.
  int TimedOut(uint32_t session, Operation op, Message& request);

  // The library's keeping and checking of connections, with the session's
  // account of them.
  static int KeepConnection(SMBCCTX* context, SMBCSRV* connection, const char* server, const char* share,
                            const char* workgroup, const char* user);
  static int ForgetConnection(SMBCCTX* context, SMBCSRV* connection);
  static int CheckConnection(SMBCCTX* context, SMBCSRV* connection);
  static int RemoveConnection(SMBCCTX* context, SMBCSRV* connection);
  static void Authenticate(SMBCCTX* context, const char* server, const char* share, char* workgroup, int workgroupSize,
                           char* user, int userSize, char* password, int passwordSize);

  char* region_;
  // The slot the last read's reply named, which the share layer may still
  // copy from: the host writes only into the other one.
  uint8_t handedOver_ = 0;
  // The last request if it was a read.
  Block lastRead_;
  PlannedRead planned_;
  PlannedClose closing_;
  Block ahead_;
  bool timeOutNext_ = false;
  std::map<uint32_t, std::unique_ptr<Session>> sessions_;
  std::map<uint32_t, OpenFile> files_;
  uint32_t nextFile_ = 1;
};

}  // namespace platform::smb::host
