#include "common/SmbSessions.h"

#include <libsmbclient.h>
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "common/NetworkPaths.h"
#include "common/SmbServerProbe.h"
#include "platform/text/Utf.h"

namespace {

constexpr int kTimeoutMs = 15000;

// UNC paths carry no port; builds other than Release let tests name the
// port of a private server.
uint16_t SmbPort() {
#ifdef VYRA_TEST_SETTINGS
  if (const char* text = std::getenv("VYRA_TEST_SMB_PORT")) {
    const long port = std::strtol(text, nullptr, 10);
    if (port > 0 && port < 65536) return static_cast<uint16_t>(port);
  }
#endif
  return 0;
}

bool SameCredentials(const SmbCredentials& a, const SmbCredentials& b) {
  // Account and domain names are not case-sensitive; passwords are.
  return strcasecmp(a.user.c_str(), b.user.c_str()) == 0 && strcasecmp(a.domain.c_str(), b.domain.c_str()) == 0 &&
         a.password == b.password;
}

// "smb://server/share/..." with every byte outside the plain ones escaped,
// so that a name holding '%', '@', ';' or '?' means only itself.
std::string Url(const std::string& uncPath) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "smb:";
  for (const char c : uncPath) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '/') {
      url.push_back('/');
    } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr("-._~$", c)) {
      url.push_back(c);
    } else {
      url.push_back('%');
      url.push_back(kHex[byte >> 4]);
      url.push_back(kHex[byte & 15]);
    }
  }
  return url;
}

// libsmbclient keeps one process-wide stack of temporary allocations (its
// talloc stack frame), and the hooks that made it per-thread are gone from
// the library: two threads inside it at once corrupt it, whatever context
// each uses. Every call into the library holds this lock; the registry of
// sessions has its own, which is never held while the network is waited
// for, so bookkeeping never waits for a server.
std::mutex& LibraryLock() {
  static std::mutex* lock = new std::mutex();
  return *lock;
}

struct ContextDeleter {
  void operator()(SMBCCTX* context) const {
    std::lock_guard<std::mutex> held(LibraryLock());
    smbc_free_context(context, 1);
  }
};
using Context = std::unique_ptr<SMBCCTX, ContextDeleter>;

// The credentials of one share root that were accepted, with the
// connection made with them.
class Session {
 public:
  explicit Session(const SmbCredentials& credentials) : credentials_(credentials) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const SmbCredentials& Credentials() const { return credentials_; }

  // 0 when the share root can be listed with the credentials.
  int Open(const std::string& shareRoot) {
    std::lock_guard<std::mutex> held(LibraryLock());
    context_.reset(smbc_new_context());
    if (!context_) return ENOMEM;
    SMBCCTX* context = context_.get();
    smbc_setOptionUserData(context, this);
    smbc_setFunctionAuthDataWithContext(context, &Session::Authenticate);
    smbc_setOptionUseKerberos(context, 0);
    smbc_setOptionUseCCache(context, 0);
    // A refused user must not quietly become the guest.
    smbc_setOptionNoAutoAnonymousLogin(context, credentials_.user.empty() ? 0 : 1);
    smbc_setTimeout(context, kTimeoutMs);
    if (const uint16_t port = SmbPort()) smbc_setPort(context, port);
    if (!smbc_init_context(context)) {
      const int error = errno != 0 ? errno : EIO;
      smbc_free_context(context_.release(), 1);
      return error;
    }
    SMBCFILE* folder = smbc_getFunctionOpendir(context)(context, Url(shareRoot).c_str());
    if (!folder) return errno != 0 ? errno : EACCES;
    smbc_getFunctionClosedir(context)(context, folder);
    return 0;
  }

  bool Reaches(const std::string& uncPath) {
    std::lock_guard<std::mutex> held(LibraryLock());
    struct stat status {};
    return smbc_getFunctionStat(context_.get())(context_.get(), Url(uncPath).c_str(), &status) == 0;
  }

 private:
  static void Authenticate(SMBCCTX* context, const char*, const char*, char* workgroup, int workgroupSize, char* user,
                           int userSize, char* password, int passwordSize) {
    const auto* self = static_cast<const Session*>(smbc_getOptionUserData(context));
    Copy(self->credentials_.domain, workgroup, workgroupSize);
    Copy(self->credentials_.user, user, userSize);
    Copy(self->credentials_.password, password, passwordSize);
  }

  static void Copy(const std::string& text, char* buffer, int size) {
    if (size <= 0) return;
    const size_t length = std::min(text.size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
  }

  SmbCredentials credentials_;
  // Declared last: the context points back at this session.
  Context context_;
};

struct Sessions {
  std::mutex lock;
  // Keyed by the share root with forward slashes, as first connected. A
  // caller working through a session keeps it alive after a replacement.
  std::map<std::string, std::shared_ptr<Session>> byShare;
};

Sessions& AllSessions() {
  static Sessions* sessions = new Sessions();
  return *sessions;
}

std::string ServerOf(const std::string& uncPath) {
  return platform::WideToUtf8(ServerName(platform::Utf8ToWide(uncPath)));
}

// The sessions to the server made with the credentials, with their share roots.
std::vector<std::pair<std::string, std::shared_ptr<Session>>> SessionsOf(const std::string& server,
                                                                         const SmbCredentials& credentials) {
  Sessions& sessions = AllSessions();
  std::lock_guard<std::mutex> held(sessions.lock);
  std::vector<std::pair<std::string, std::shared_ptr<Session>>> found;
  for (const auto& [share, session] : sessions.byShare)
    if (strcasecmp(ServerOf(share).c_str(), server.c_str()) == 0 &&
        SameCredentials(session->Credentials(), credentials))
      found.emplace_back(share, session);
  return found;
}

}  // namespace

SmbCredentials::~SmbCredentials() { explicit_bzero(password.data(), password.size()); }

SmbCredentials SmbCredentialsOf(const std::wstring& uncPath, const std::wstring& userName,
                                const std::wstring& password) {
  SmbCredentials credentials;
  if (userName.empty()) return credentials;
  std::wstring fullName = userName;
  if (fullName.find(L'\\') == std::wstring::npos) fullName = ServerName(uncPath) + L"\\" + fullName;
  const size_t backslash = fullName.find(L'\\');
  credentials.domain = platform::WideToUtf8(fullName.substr(0, backslash));
  credentials.user = platform::WideToUtf8(fullName.substr(backslash + 1));
  credentials.password = platform::WideToUtf8(password);
  return credentials;
}

namespace smb_sessions {

// Sessions leave the registry under its lock and end after it: ending one
// is a call into the library, which may be waiting for a server.
int Connect(const std::string& shareRoot, const SmbCredentials& credentials) {
  Sessions& sessions = AllSessions();
  std::shared_ptr<Session> session;
  {
    std::lock_guard<std::mutex> held(sessions.lock);
    if (const auto found = sessions.byShare.find(shareRoot); found != sessions.byShare.end()) {
      session = std::move(found->second);
      sessions.byShare.erase(found);
    }
  }
  if (const int error = ProbeSmbServer(ServerOf(shareRoot), SmbPort(), kTimeoutMs)) return error;
  session = std::make_shared<Session>(credentials);
  if (const int error = session->Open(shareRoot)) return error;
  std::lock_guard<std::mutex> held(sessions.lock);
  std::swap(sessions.byShare[shareRoot], session);
  return 0;
}

std::vector<std::string> SharesOnServer(const std::string& server, const SmbCredentials& credentials) {
  std::vector<std::string> shares;
  for (const auto& [share, session] : SessionsOf(server, credentials)) shares.push_back(share);
  return shares;
}

bool Reaches(const std::string& uncPath, const SmbCredentials& credentials) {
  const std::string server = ServerOf(uncPath);
  const auto found = SessionsOf(server, credentials);
  if (found.empty() || ProbeSmbServer(server, SmbPort(), kTimeoutMs) != 0) return false;
  for (const auto& [share, session] : found)
    if (session->Reaches(uncPath)) return true;
  return false;
}

void CloseAll() {
  Sessions& sessions = AllSessions();
  std::map<std::string, std::shared_ptr<Session>> closing;
  std::lock_guard<std::mutex> held(sessions.lock);
  closing.swap(sessions.byShare);
}

}  // namespace smb_sessions
