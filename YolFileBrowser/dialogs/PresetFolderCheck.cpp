/*
 * Takes a folder path through several stages: its characters, the change to UNC form, the
 * connection to the share and at last the folder itself. A local or mounted folder is checked with
 * stat, while a share without a mount is asked through the SMB session. Lookup failures meet in
 * one errno value, which the end of CheckPresetFolder turns into the user's message.
 */
#include "YolFileBrowser/dialogs/PresetFolderCheck.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "YolFileBrowser/dialogs/BrowserDialogStrings.h"
#include "common/files/NetworkPaths.h"
#include "common/files/PathNameRules.h"
#include "platform/smb/ShareFiles.h"
#include "platform/smb/SmbSessions.h"
#include "platform/text/Utf.h"

namespace {

// Turns "\\server\share" into "//server/share", the form handed to the SMB functions.
std::string ForwardSlashes(std::wstring_view path) {
  std::string text = platform::WideToUtf8(path);
  for (char& c : text)
    if (c == '\\') c = '/';
  return text;
}

std::wstring SystemMessage(int error) { return platform::Utf8ToWide(std::strerror(error)); }

// A path the session reached is a folder unless the share says otherwise;
// the log names the mode bits a local check would.
FolderCheckResult CheckShareFolder(CJovLog& log, const std::string& sharePath) {
  platform::smb::ShareEntryInfo info;
  const int error = platform::smb::StatSharePath(sharePath, info);
  // info is consulted only when the query succeeded; a failed query still counts as a folder,
  // because the caller has already found the path reachable.
  if (error == 0 && !info.folder) {
    log.Error(L"file attributes is not directory : %d", static_cast<int>(S_IFREG));
    return {false, BrowserDialogString(kDialogStringNotAFolder)};
  }
  log.Info(L"get file attributes ok : %d", static_cast<int>(S_IFDIR));
  return {true, {}};
}

}  // namespace

FolderCheckResult ConnectShare(CJovLog& log, const std::wstring& shareRoot, const std::wstring& userName,
                               const std::wstring& password) {
  const SmbCredentials credentials = SmbCredentialsOf(shareRoot, userName, password);
  if (!userName.empty()) {
    // A fixed row of x fills the password's place, so that neither its text nor its length reaches
    // the log.
    log.Info(L"try connection - hostname : %s, username : %s, password : xxxxxxxx", shareRoot.c_str(),
             userName.c_str());
    const std::wstring fullName = platform::Utf8ToWide(credentials.domain + "\\" + credentials.user);
    log.Info(L"full username : %s", fullName.c_str());
  } else {
    log.Info(L"try connection - hostname : %s, username and password is empty", shareRoot.c_str());
  }
  const int error = smb_sessions::Connect(ForwardSlashes(shareRoot), credentials);
  if (error == 0) {
    log.Info(L"WNetAddConnection2 succeeded : %s", shareRoot.c_str());
    return {true, {}};
  }
  const std::wstring message = SystemMessage(error);
  log.Warn(L"WNetAddConnection2 failed. '%d' : %s", error, message.c_str());
  return {false, message};
}

FolderCheckResult CheckPresetFolder(CJovLog& log, const std::wstring& folder, const std::wstring& userName,
                                    const std::wstring& password, bool connectShares, const MountTable& mounts) {
  log.Info(L"check folder path : %s", folder.c_str());
  if (IsInvalidPathName(folder)) {
    log.Error(L"The path specified contains characters that cannot be used.");
    return {false, BrowserDialogString(kDialogStringInvalidPathCharacters)};
  }
  std::wstring path = folder;
  if (IsRemoteDrivePath(path, mounts)) {
    // Replaces the path before the UNC test below, so that a mapped drive is judged by the share
    // behind it.
    path = GetUncPath(path, mounts);
    log.Info(L"path convert to UNC : %s", path.c_str());
  }

  int error = 0;
  std::wstring local = path;
  if (IsUncPath(path)) {
    log.Info(L"The path specified appears to be a network path");
    if (connectShares) {
      // Only the share root is connected, not the whole path; a failure ends the check with the
      // connection's own message before the folder is looked up.
      const FolderCheckResult connected = ConnectShare(log, std::wstring(ShareRoot(path)), userName, password);
      if (!connected.ok) return connected;
    }
    local = LocalPathOfUnc(path, mounts);
    // A share that is not mounted is read through the session.
    if (local.empty()) {
      const std::string sharePath = ForwardSlashes(path);
      // A share neither mounted nor reachable is treated as not found: ENOENT skips the stat below
      // and leads to the folder-not-found text.
      if (!smb_sessions::Reaches(sharePath, SmbCredentialsOf(path, userName, password)))
        error = ENOENT;
      else
        return CheckShareFolder(log, sharePath);
    }
  } else {
    log.Info(L"The path specified does not appear to be a network path.");
  }
  if (error == 0) {
    struct stat status {};
    // stat follows links, so a link to a folder passes.
    if (::stat(platform::WideToUtf8(local).c_str(), &status) != 0) {
      // Saved at once, since a later library call may change errno.
      error = errno;
    } else {
      if (!S_ISDIR(status.st_mode)) {
        log.Error(L"file attributes is not directory : %d", static_cast<int>(status.st_mode));
        return {false, BrowserDialogString(kDialogStringNotAFolder)};
      }
      log.Info(L"get file attributes ok : %d", static_cast<int>(status.st_mode));
      return {true, {}};
    }
  }
  // ENOENT gets the dialog's own text; other errors, such as EACCES, get the system's.
  const std::wstring message =
      error == ENOENT ? BrowserDialogString(kDialogStringFolderNotFound) : SystemMessage(error);
  log.Error(L"get file attributes failed. err : %d (%s)", error, message.c_str());
  return {false, message};
}
