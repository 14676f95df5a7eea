#pragma once
// Reaches a path on a network share for the browser: a path that cannot be
// read is tried through an SMB session to its share, opened with the given
// user name and password (or as the guest). Made per use on the caller's
// stack; one thread at a time. The password never reaches a log line.

#include <string>

#include "JovLogWriter.h"
#include "common/log/JovLog.h"
#include "platform/com/Result.h"
#include "platform/smb/SmbSessions.h"

class CNetConnector {
 public:
  // A user name of exactly "*" means the guest, without a password.
  CNetConnector(IJovLogWriter* logger, std::wstring userName, std::wstring password);
  ~CNetConnector();
  CNetConnector(const CNetConnector&) = delete;
  CNetConnector& operator=(const CNetConnector&) = delete;

  // S_OK when the path can be read, at once or after connecting its share;
  // E_FAIL when it cannot.
  [[nodiscard]] HRESULT CheckAccess(const std::wstring& path);

 private:
  bool IsReadable(const std::wstring& path) const;
  bool IsAlreadyConnected(const std::wstring& uncPath) const;
  void Connect(const std::wstring& shareRoot);
  SmbCredentials CredentialsFor(const std::wstring& uncPath) const;

  CJovLog log_;
  std::wstring userName_;
  std::wstring password_;
};
