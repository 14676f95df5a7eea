#include "platform/smb/SmbSessions.h"

#include <strings.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/smb/SmbLibrary.h"
#include "platform/smb/SmbServerProbe.h"
#include "platform/smb/SmbSession.h"
#include "platform/text/Utf.h"

namespace {

using platform::smb::SmbSession;

bool SameCredentials(const SmbCredentials& a, const SmbCredentials& b) {
  // Account and domain names are not case-sensitive; passwords are.
  return strcasecmp(a.user.c_str(), b.user.c_str()) == 0 && strcasecmp(a.domain.c_str(), b.domain.c_str()) == 0 &&
         a.password == b.password;
}

// The registry has its own lock, never held while the network is waited
// for, so bookkeeping never waits for a server.
struct Sessions {
  std::mutex lock;
  // Keyed by the share root with forward slashes, as first connected. A
  // caller working through a session keeps it alive after a replacement.
  std::map<std::string, std::shared_ptr<SmbSession>> byShare;
};

Sessions& AllSessions() {
  static Sessions* sessions = new Sessions();
  return *sessions;
}

// The sessions to the server made with the credentials, with their share roots.
std::vector<std::pair<std::string, std::shared_ptr<SmbSession>>> SessionsOf(const std::string& server,
                                                                            const SmbCredentials& credentials) {
  Sessions& sessions = AllSessions();
  std::lock_guard<std::mutex> held(sessions.lock);
  std::vector<std::pair<std::string, std::shared_ptr<SmbSession>>> found;
  for (const auto& [share, session] : sessions.byShare)
    if (strcasecmp(platform::smb::ServerOf(share).c_str(), server.c_str()) == 0 &&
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
  if (fullName.find(L'\\') == std::wstring::npos)
    fullName = platform::Utf8ToWide(platform::smb::ServerOf(platform::WideToUtf8(uncPath))) + L"\\" + fullName;
  const size_t backslash = fullName.find(L'\\');
  credentials.domain = platform::WideToUtf8(fullName.substr(0, backslash));
  credentials.user = platform::WideToUtf8(fullName.substr(backslash + 1));
  credentials.password = platform::WideToUtf8(password);
  return credentials;
}

namespace platform::smb {

// Components that read and write files name no credentials: they go
// through the session this process holds for the share, which was opened
// with the credentials of the preset that named it.
std::shared_ptr<SmbSession> SessionForPath(const std::string& uncPath) {
  const std::string root = ShareRootOf(uncPath);
  if (root.empty()) return nullptr;
  Sessions& sessions = AllSessions();
  std::lock_guard<std::mutex> held(sessions.lock);
  for (const auto& [share, session] : sessions.byShare)
    if (strcasecmp(share.c_str(), root.c_str()) == 0) return session;
  return nullptr;
}

}  // namespace platform::smb

namespace smb_sessions {

// Sessions leave the registry under its lock and end after it: ending one
// is a call into the library, which may be waiting for a server.
int Connect(const std::string& shareRoot, const SmbCredentials& credentials) {
  Sessions& sessions = AllSessions();
  std::shared_ptr<SmbSession> session;
  {
    std::lock_guard<std::mutex> held(sessions.lock);
    if (const auto found = sessions.byShare.find(shareRoot); found != sessions.byShare.end()) {
      session = std::move(found->second);
      sessions.byShare.erase(found);
    }
  }
  const std::string server = platform::smb::ServerOf(shareRoot);
  if (const int error = ProbeSmbServer(server, platform::smb::SmbPort(), platform::smb::SmbTimeoutMs())) return error;
  session = std::make_shared<SmbSession>(shareRoot, credentials);
  if (const int error = session->Open()) return error;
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
  const std::string server = platform::smb::ServerOf(uncPath);
  const auto found = SessionsOf(server, credentials);
  if (found.empty() || ProbeSmbServer(server, platform::smb::SmbPort(), platform::smb::SmbTimeoutMs()) != 0)
    return false;
  for (const auto& [share, session] : found)
    if (session->Reaches(uncPath)) return true;
  return false;
}

void Close(const std::string& shareRoot, const SmbCredentials& credentials) {
  Sessions& sessions = AllSessions();
  std::shared_ptr<SmbSession> closing;
  std::lock_guard<std::mutex> held(sessions.lock);
  const auto found = sessions.byShare.find(shareRoot);
  if (found == sessions.byShare.end() || !SameCredentials(found->second->Credentials(), credentials)) return;
  closing = std::move(found->second);
  sessions.byShare.erase(found);
}

void CloseAll() {
  Sessions& sessions = AllSessions();
  std::map<std::string, std::shared_ptr<SmbSession>> closing;
  std::lock_guard<std::mutex> held(sessions.lock);
  closing.swap(sessions.byShare);
}

}  // namespace smb_sessions
