#pragma once
// One SMB session: the credentials of one share root that were accepted,
// with the libsmbclient context made with them. The context is used only on
// the library's thread (SmbLibraryThread.h).

#include <memory>
#include <string>

#include "platform/smb/SmbSessions.h"

// libsmbclient's context, declared as the library declares it.
struct _SMBCCTX;

namespace platform::smb {

using SMBCCTX = ::_SMBCCTX;

// Made with std::make_shared only: a call a stopped caller left behind keeps
// its session alive.
class SmbSession : public std::enable_shared_from_this<SmbSession> {
 public:
  explicit SmbSession(const SmbCredentials& credentials) : credentials_(credentials) {}
  SmbSession(const SmbSession&) = delete;
  SmbSession& operator=(const SmbSession&) = delete;

  const SmbCredentials& Credentials() const { return credentials_; }

  // 0 when the share root can be listed with the credentials; the errno
  // value otherwise.
  int Open(const std::string& shareRoot);
  // Whether the path can be found through the session.
  bool Reaches(const std::string& uncPath);

  // The context; only on the library's thread.
  SMBCCTX* Context() const { return context_.get(); }

 private:
  int OpenInLibrary(const std::string& shareRoot);
  static void Authenticate(SMBCCTX* context, const char* server, const char* share, char* workgroup, int workgroupSize,
                           char* user, int userSize, char* password, int passwordSize);

  struct ContextDeleter {
    void operator()(SMBCCTX* context) const;
  };

  SmbCredentials credentials_;
  // Declared last: the context points back at this session.
  std::unique_ptr<SMBCCTX, ContextDeleter> context_;
};

// The session held for the share root of the path (any case), or null.
std::shared_ptr<SmbSession> SessionForPath(const std::string& uncPath);

}  // namespace platform::smb
