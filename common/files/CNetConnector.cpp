#include "common/files/CNetConnector.h"

#include <sys/stat.h>

#include <cstring>

#include "common/files/NetworkPaths.h"
#include "platform/smb/SmbSessions.h"
#include "platform/text/Utf.h"

namespace {

std::string ForwardSlashes(std::wstring_view path) {
  std::string text = platform::WideToUtf8(path);
  for (char& c : text)
    if (c == '\\') c = '/';
  return text;
}

}  // namespace

CNetConnector::CNetConnector(IJovLogWriter* logger, std::wstring userName, std::wstring password)
    : log_(logger), userName_(std::move(userName)), password_(std::move(password)) {
  if (userName_ == L"*") {
    log_.Info(L"Username is '*', treated the same as empty username");
    userName_.clear();
    password_.clear();
  }
}

CNetConnector::~CNetConnector() { explicit_bzero(password_.data(), password_.size() * sizeof(wchar_t)); }

HRESULT CNetConnector::CheckAccess(const std::wstring& path) {
  log_.Info(L"CNetConnector::CheckAccess(%s)", path.c_str());
  if (IsReadable(path)) return S_OK;
  std::wstring uncPath = path;
  if (IsRemoteDrivePath(path)) {
    uncPath = GetUncPath(path);
    log_.Info(L"path convert to UNC : %s", uncPath.c_str());
  }
  if (!IsUncPath(uncPath)) {
    log_.Error(L"path is not network path : %s", uncPath.c_str());
    return E_FAIL;
  }
  if (IsAlreadyConnected(uncPath)) {
    log_.Info(L"Already connected to : %s", uncPath.c_str());
  } else {
    Connect(std::wstring(ShareRoot(uncPath)));
  }
  // Connecting is not reaching: a refused login, a missing share or file
  // must not pass for access.
  if (smb_sessions::Reaches(ForwardSlashes(uncPath), CredentialsFor(uncPath))) return S_OK;
  log_.Warn(L"path is not reachable : %s", uncPath.c_str());
  return E_FAIL;
}

bool CNetConnector::IsReadable(const std::wstring& path) const {
  std::wstring local = path;
  if (IsUncPath(path)) {
    local = LocalPathOfUnc(path);
    if (local.empty()) return smb_sessions::Reaches(ForwardSlashes(path), CredentialsFor(path));
  }
  struct stat status {};
  if (::stat(platform::WideToUtf8(local).c_str(), &status) != 0) return false;
  log_.Info(L"get file attributes succeeded : %d", static_cast<int>(status.st_mode));
  return true;
}

bool CNetConnector::IsAlreadyConnected(const std::wstring& uncPath) const {
  log_.Info(L"Check if already connected using WNetEnum : %s", uncPath.c_str());
  const std::wstring server = ServerPath(uncPath);
  if (server.empty()) {
    log_.Info(L"Not a UNC path or invalid path format");
    return false;
  }
  log_.Info(L"Extracted server path : %s", server.c_str());
  // Only a session of these credentials counts: another user's session
  // says nothing about this user's password.
  const std::vector<std::string> shares =
      smb_sessions::SharesOnServer(platform::WideToUtf8(ServerName(uncPath)), CredentialsFor(uncPath));
  if (shares.empty()) {
    log_.Info(L"Enumeration completed. No matching connection found.");
    return false;
  }
  const std::wstring remote = platform::Utf8ToWide(shares.front());
  log_.Info(L"Server connection found: %s (via %s)", server.c_str(), remote.c_str());
  return true;
}

SmbCredentials CNetConnector::CredentialsFor(const std::wstring& uncPath) const {
  return SmbCredentialsOf(uncPath, userName_, password_);
}

void CNetConnector::Connect(const std::wstring& shareRoot) {
  const SmbCredentials credentials = CredentialsFor(shareRoot);
  if (!userName_.empty()) {
    log_.Info(L"try connection - hostname : %s, username : %s, password : %s", shareRoot.c_str(), userName_.c_str(),
              L"********");
    const std::wstring fullName = platform::Utf8ToWide(credentials.domain + "\\" + credentials.user);
    log_.Info(L"full username : %s", fullName.c_str());
  }
  const int error = smb_sessions::Connect(ForwardSlashes(shareRoot), credentials);
  if (error == 0) {
    log_.Info(L"WNetAddConnection2 succeeded : %s", shareRoot.c_str());
    return;
  }
  char text[256] = {};
  const std::wstring message = platform::Utf8ToWide(strerror_r(error, text, sizeof text));
  log_.Warn(L"WNetAddConnection2 failed. '%d' : %s", error, message.c_str());
}
