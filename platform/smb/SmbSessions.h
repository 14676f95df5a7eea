#pragma once
// The SMB sessions this process opened, one per share root, kept for the
// life of the process like the connections of a desktop session. Only the
// sessions made here are ever replaced; nothing is mounted. A session is
// used only by callers that name its credentials: holding a session to a
// server proves nothing about another user's password.
//
// Thread-safe. Looking sessions up and replacing them never waits for a
// server; the calls that reach one server take turns, as its share host
// serves one call at a time, and a server that takes no connection is
// found out before the turn is taken.

#include <string>
#include <vector>

#include "platform/smb/SmbExport.h"

struct PLATFORM_SMB_API SmbCredentials {
  SmbCredentials() = default;
  SmbCredentials(const SmbCredentials&) = default;
  SmbCredentials& operator=(const SmbCredentials&) = default;
  // The password is wiped from memory with the record.
  ~SmbCredentials();

  // Empty for the anonymous (guest) session.
  std::string user;
  std::string domain;
  std::string password;
};

// The credentials a share path's user name stands for: a name without a
// domain ("user") belongs to the path's server ("server\user"); an empty
// name is the guest.
PLATFORM_SMB_API SmbCredentials SmbCredentialsOf(const std::wstring& uncPath, const std::wstring& userName,
                                                 const std::wstring& password);

namespace smb_sessions {

// Opens a session to the share root ("//server/share") and keeps it in
// place of any earlier one of ours to that root; 0 or the errno value.
PLATFORM_SMB_API int Connect(const std::string& shareRoot, const SmbCredentials& credentials);
// The share roots of the sessions to that server (any case) made with the
// credentials.
PLATFORM_SMB_API std::vector<std::string> SharesOnServer(const std::string& server, const SmbCredentials& credentials);
// Whether the UNC path can be reached through a session to its server made
// with the credentials.
PLATFORM_SMB_API bool Reaches(const std::string& uncPath, const SmbCredentials& credentials);
// Drops our session to the share root when it was made with the
// credentials; any other session stays.
PLATFORM_SMB_API void Close(const std::string& shareRoot, const SmbCredentials& credentials);
// Drops every session (for tests that need a fresh process state).
PLATFORM_SMB_API void CloseAll();

}  // namespace smb_sessions
