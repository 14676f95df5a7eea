#include "common/engines/OutputFileNaming.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/log/UrlForLog.h"
#include "platform/text/Format.h"
#include "platform/text/Utf.h"

namespace {

constexpr INT kLastFileNumber = 9999;

// The name is free when creating it exclusively succeeds; EEXIST covers
// files, folders and links of that name alike.
enum class Claim { Taken, Exists, Failed };

Claim ClaimName(const std::wstring& path, int& error) {
  const int file = open(platform::WideToUtf8(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (file >= 0) {
    close(file);
    return Claim::Taken;
  }
  error = errno;
  return error == EEXIST ? Claim::Exists : Claim::Failed;
}

}  // namespace

std::wstring NumberedOutputFilePath(const std::wstring& path, INT fileNumber) {
  const std::size_t nameStart = path.find_last_of(L'/') + 1;
  std::size_t dot = path.find_last_of(L'.');
  if (dot == std::wstring::npos || dot < nameStart) dot = path.size();
  return platform::FormatWide(L"%s-%04d%s", path.substr(0, dot).c_str(), fileNumber, path.substr(dot).c_str());
}

HRESULT MakeOutputFilePath(ITeskLogger* logger, const wchar_t* path, INT overwrite, INT fileNumber,
                           const OutputFileCodes& codes, std::wstring& out) {
  if (!CheckOutputPathArguments(logger, path, fileNumber)) return codes.invalidParameter;
  const std::wstring given = path;
  std::wstring name;
  if (overwrite) {
    name = fileNumber == 0 ? given : NumberedOutputFilePath(given, fileNumber);
  } else {
    for (INT number = fileNumber;; ++number) {
      if (number > kLastFileNumber) {
        if (logger) logger->ErrorLog(L"file naming sequence overflow. %s", PathForLog(given.c_str()).c_str());
        return codes.sequenceFull;
      }
      std::wstring candidate = number == 0 ? given : NumberedOutputFilePath(given, number);
      int error = 0;
      const Claim claim = ClaimName(candidate, error);
      if (claim == Claim::Failed) {
        if (logger)
          logger->ErrorLog(L"CreateFile() failed. err : %d, %s", error, PathForLog(candidate.c_str()).c_str());
        return codes.createFile;
      }
      if (claim == Claim::Taken) {
        name = std::move(candidate);
        break;
      }
    }
  }
  if (logger) logger->InfoLog(L"new output file path : %s", PathForLog(name.c_str()).c_str());
  out = std::move(name);
  return S_OK;
}

HRESULT DeleteOutputFile(ITeskLogger* logger, const wchar_t* path, const OutputFileCodes& codes) {
  if (!CheckOutputPathArguments(logger, path, 0)) return codes.invalidParameter;
  const std::string target = platform::WideToUtf8(path);
  struct stat info {};
  if (lstat(target.c_str(), &info) != 0 && errno == ENOENT) return S_FALSE;
  if (!IsRegularOutputFile(logger, path)) return codes.notRegularFile;
  if (unlink(target.c_str()) != 0) {
    if (logger) logger->ErrorLog(L"file couldn't be deleted. %s", PathForLog(path).c_str());
    return codes.deleteFile;
  }
  return S_OK;
}

HRESULT EnsureOutputFolder(ITeskLogger* logger, const wchar_t* path, const OutputFileCodes& codes) {
  if (!CheckOutputPathArguments(logger, path, 0)) return codes.invalidParameter;
  const std::wstring file = path;
  const std::size_t slash = file.find_last_of(L'/');
  if (slash == std::wstring::npos || slash == 0) return S_OK;
  const std::wstring folder = file.substr(0, slash);
  // Each level from the top: made when missing, refused when it is not a folder.
  for (std::size_t end = folder.find(L'/', 1);; end = folder.find(L'/', end + 1)) {
    const std::wstring level = folder.substr(0, end);
    const std::string name = platform::WideToUtf8(level);
    struct stat info {};
    if (stat(name.c_str(), &info) != 0) {
      if ((mkdir(name.c_str(), 0777) != 0 && errno != EEXIST) || stat(name.c_str(), &info) != 0) {
        if (logger) logger->ErrorLog(L"SHCreateDirectoryEx error - %d, %s", errno, PathForLog(folder.c_str()).c_str());
        return codes.createFolder;
      }
    }
    if (!S_ISDIR(info.st_mode)) {
      if (logger)
        logger->ErrorLog(L"GetFileAttributes() returns %08x, %s", info.st_mode, PathForLog(level.c_str()).c_str());
      return codes.notFolder;
    }
    if (end == std::wstring::npos) return S_OK;
  }
}

bool CheckOutputPathArguments(ITeskLogger* logger, const wchar_t* path, INT fileNumber) {
  if (path && *path && fileNumber >= 0) return true;
  if (logger)
    logger->ErrorLog(L"invalid output file path : %s, file number : %d", PathForLog(path ? path : L"").c_str(),
                     fileNumber);
  return false;
}

bool IsRegularOutputFile(ITeskLogger* logger, const wchar_t* path) {
  struct stat info {};
  if (lstat(platform::WideToUtf8(path).c_str(), &info) == 0 && S_ISREG(info.st_mode)) return true;
  if (logger) logger->ErrorLog(L"output path is not a regular file. %s", PathForLog(path).c_str());
  return false;
}
