#pragma once
// The sessions and open files of one share host, with the libsmbclient
// context of each session, and the answer to every request of the share
// layer (ShareHostProtocol.h). The host is one thread, so the library is
// entered one call at a time.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/smb/ShareHostProtocol.h"

// libsmbclient's context and file, declared as the library declares them.
struct _SMBCCTX;
struct _SMBCFILE;

namespace platform::smb::host {

using SMBCCTX = ::_SMBCCTX;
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
  // Once the reply is sent: reads ahead the block after a read that
  // continued the one before it (ShareHostProtocol.h). Whether the server
  // left that read unanswered for its whole time-out.
  [[nodiscard]] bool ReadAhead();
  // The next request came while the server left a read ahead unanswered,
  // and has waited out the time-out behind it: it is answered ETIMEDOUT
  // without asking the server again.
  void TimeOutNextRequest() { timeOutNext_ = true; }

 private:
  struct Session {
    std::string user;
    std::string domain;
    std::string password;
    SMBCCTX* context = nullptr;
  };
  struct OpenFile {
    uint32_t session = 0;
    SMBCFILE* file = nullptr;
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

  int OpenSession(uint32_t id, Message& request);
  void CloseSession(uint32_t id);
  // The session's context, or null.
  SMBCCTX* ContextOf(uint32_t id) const;
  // The open file of the session, or null.
  SMBCFILE* FileOf(uint32_t session, uint32_t file) const;
  int Stat(SMBCCTX* context, Message& request, Message& reply);
  int List(SMBCCTX* context, Message& request, Message& reply);
  int OpenFileOf(uint32_t session, SMBCCTX* context, Message& request, Message& reply);
  // previous: the request before if it was a read, ahead: the block read
  // ahead since; either is none (file 0).
  int ReadAt(SMBCCTX* context, uint32_t fileId, SMBCFILE* file, const Block& previous, const Block& ahead,
             Message& request, Message& reply);
  // Reads up to block.size bytes at block.offset into block.slot, and sets
  // block.got.
  int ReadInto(SMBCCTX* context, SMBCFILE* file, Block& block);
  int Write(SMBCCTX* context, SMBCFILE* file, Message& request);
  int CloseFile(SMBCCTX* context, uint32_t file);
  // The answer to a request that TimeOutNextRequest named.
  int TimedOut(uint32_t session, Operation op, Message& request);

  static void Authenticate(SMBCCTX* context, const char* server, const char* share, char* workgroup, int workgroupSize,
                           char* user, int userSize, char* password, int passwordSize);

  char* region_;
  // The slot the last read's reply named, which the share layer may still
  // copy from: the host writes only into the other one.
  uint8_t handedOver_ = 0;
  // The last request if it was a read.
  Block lastRead_;
  PlannedRead planned_;
  Block ahead_;
  bool timeOutNext_ = false;
  std::map<uint32_t, std::unique_ptr<Session>> sessions_;
  std::map<uint32_t, OpenFile> files_;
  uint32_t nextFile_ = 1;
};

}  // namespace platform::smb::host
