#pragma once
// The SMB sessions this process opened, one per share root, kept for the
// life of the process like the connections of a desktop session. Only the
// sessions made here are ever replaced; nothing is mounted. Thread-safe.

#include <string>
#include <vector>

struct SmbCredentials {
  // Empty for the anonymous (guest) session.
  std::string user;
  std::string domain;
  std::string password;
};

namespace smb_sessions {

// Opens a session to the share root ("//server/share") and keeps it in
// place of any earlier one of ours to that root; 0 or the errno value.
int Connect(const std::string& shareRoot, const SmbCredentials& credentials);
// The share roots of the sessions to that server (any case).
std::vector<std::string> SharesOnServer(const std::string& server);
// Whether the UNC path can be reached through a session to its server.
bool Reaches(const std::string& uncPath);
// Drops every session (for tests that need a fresh process state).
void CloseAll();

}  // namespace smb_sessions
