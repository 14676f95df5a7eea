#pragma once
// The check of a preset's search folder before the preset dialog accepts it
// (and its "Connect" test): usable characters, a mapped network drive taken
// in its UNC form, a share connected with the given account first, and then
// a folder that exists. No log line holds the password.

#include <string>

#include "common/files/MountTable.h"
#include "common/log/JovLog.h"

struct FolderCheckResult {
  bool ok;
  // Why not, for the user; may be empty.
  std::wstring error;
};

// connectShares: a UNC folder's share is connected with the account first.
// A folder on a mounted share is checked in its UNC form.
FolderCheckResult CheckPresetFolder(CJovLog& log, const std::wstring& folder, const std::wstring& userName,
                                    const std::wstring& password, bool connectShares, const MountTable& mounts);

// Connects the share root ("//server/share") with the account; a user name
// without a domain is taken as the server's own account ("server\user").
FolderCheckResult ConnectShare(CJovLog& log, const std::wstring& shareRoot, const std::wstring& userName,
                               const std::wstring& password);
