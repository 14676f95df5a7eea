#pragma once
// The share session an export opened to check its fixed destination with
// the preset's account: the export writes through it, and it closes when
// the export lets go of it, so that the account does not stay connected for
// the rest of the session. A session that was there before is left alone.

#include <string>

#include "platform/smb/SmbSessions.h"

class ExportShareSession {
 public:
  ExportShareSession() = default;
  ExportShareSession(std::string shareRoot, SmbCredentials credentials);
  ~ExportShareSession();
  ExportShareSession(ExportShareSession&& other) noexcept;
  ExportShareSession& operator=(ExportShareSession&& other) noexcept;
  ExportShareSession(const ExportShareSession&) = delete;
  ExportShareSession& operator=(const ExportShareSession&) = delete;

  bool IsHeld() const { return !shareRoot_.empty(); }

 private:
  void Close();

  std::string shareRoot_;
  SmbCredentials credentials_;
};
