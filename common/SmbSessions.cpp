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

class Session {
 public:
  explicit Session(const SmbCredentials& credentials) : credentials_(credentials) {}
  ~Session() {
    if (context_) smbc_free_context(context_, 1);
    explicit_bzero(credentials_.password.data(), credentials_.password.size());
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  int Open(const std::string& shareRoot) {
    context_ = smbc_new_context();
    if (!context_) return ENOMEM;
    smbc_setOptionUserData(context_, this);
    smbc_setFunctionAuthDataWithContext(context_, &Session::Authenticate);
    smbc_setOptionUseKerberos(context_, 0);
    smbc_setOptionUseCCache(context_, 0);
    // A refused user must not quietly become the guest.
    smbc_setOptionNoAutoAnonymousLogin(context_, credentials_.user.empty() ? 0 : 1);
    smbc_setTimeout(context_, kTimeoutMs);
    if (const uint16_t port = SmbPort()) smbc_setPort(context_, port);
    if (!smbc_init_context(context_)) {
      const int error = errno != 0 ? errno : EIO;
      smbc_free_context(context_, 1);
      context_ = nullptr;
      return error;
    }
    SMBCFILE* folder = smbc_getFunctionOpendir(context_)(context_, Url(shareRoot).c_str());
    if (!folder) return errno != 0 ? errno : EACCES;
    smbc_getFunctionClosedir(context_)(context_, folder);
    return 0;
  }

  bool Reaches(const std::string& uncPath) {
    struct stat status {};
    return smbc_getFunctionStat(context_)(context_, Url(uncPath).c_str(), &status) == 0;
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

  // "smb://server/share/..." with every byte outside the plain ones escaped,
  // so that a name holding '%', '@', ';' or '?' means only itself.
  static std::string Url(const std::string& uncPath) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "smb:";
    for (const char c : uncPath) {
      const auto byte = static_cast<unsigned char>(c);
      if (c == '\\' || c == '/') {
        url.push_back('/');
      } else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 std::strchr("-._~$", c)) {
        url.push_back(c);
      } else {
        url.push_back('%');
        url.push_back(kHex[byte >> 4]);
        url.push_back(kHex[byte & 15]);
      }
    }
    return url;
  }

  SmbCredentials credentials_;
  SMBCCTX* context_ = nullptr;
};

struct Sessions {
  std::mutex lock;
  // Keyed by the share root with forward slashes, as first connected.
  std::map<std::string, std::unique_ptr<Session>> byShare;
};

Sessions& AllSessions() {
  static Sessions* sessions = new Sessions();
  return *sessions;
}

std::string ServerOf(const std::string& uncPath) {
  return platform::WideToUtf8(ServerName(platform::Utf8ToWide(uncPath)));
}

}  // namespace

namespace smb_sessions {

int Connect(const std::string& shareRoot, const SmbCredentials& credentials) {
  auto session = std::make_unique<Session>(credentials);
  Sessions& sessions = AllSessions();
  std::lock_guard<std::mutex> held(sessions.lock);
  sessions.byShare.erase(shareRoot);
  if (const int error = session->Open(shareRoot)) return error;
  sessions.byShare.emplace(shareRoot, std::move(session));
  return 0;
}

std::vector<std::string> SharesOnServer(const std::string& server) {
  Sessions& sessions = AllSessions();
  std::lock_guard<std::mutex> held(sessions.lock);
  std::vector<std::string> shares;
  for (const auto& [share, session] : sessions.byShare)
    if (strcasecmp(ServerOf(share).c_str(), server.c_str()) == 0) shares.push_back(share);
  return shares;
}

bool Reaches(const std::string& uncPath) {
  const std::string server = ServerOf(uncPath);
  Sessions& sessions = AllSessions();
  std::lock_guard<std::mutex> held(sessions.lock);
  for (const auto& [share, session] : sessions.byShare)
    if (strcasecmp(ServerOf(share).c_str(), server.c_str()) == 0 && session->Reaches(uncPath)) return true;
  return false;
}

void CloseAll() {
  Sessions& sessions = AllSessions();
  std::lock_guard<std::mutex> held(sessions.lock);
  sessions.byShare.clear();
}

}  // namespace smb_sessions
