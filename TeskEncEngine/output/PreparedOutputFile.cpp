/*
 * Readies the path for the next output file without destroying an old one at once.
 * PrepareOutputFile picks the name and renames an existing file aside; later Keep deletes that
 * file, or Restore puts it back. An empty aside_ means nothing was replaced, and both then do
 * nothing.
 */
#include "TeskEncEngine/output/PreparedOutputFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "TeskEncEngine/output/OutputFileNaming.h"
#include "TeskEncodeResult.h"
#include "common/OutputFileNaming.h"
#include "platform/text/Format.h"
#include "platform/text/Utf.h"

namespace {

// ".<name>.<random>.replaced" beside the file; never overwrites anything.
HRESULT MoveAside(ITeskLogger* logger, const std::wstring& path, std::wstring& aside) {
  // Without a slash, npos + 1 wraps to 0 and the whole path is the name.
  const std::size_t nameStart = path.find_last_of(L'/') + 1;
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring candidate = platform::FormatWide(L"%s.%s.%08x.replaced", path.substr(0, nameStart).c_str(),
                                                        path.substr(nameStart).c_str(), random());
    // The kernel refuses a taken name within the rename itself, leaving no gap between a test and
    // the move.
    if (renameat2(AT_FDCWD, platform::WideToUtf8(path).c_str(), AT_FDCWD, platform::WideToUtf8(candidate).c_str(),
                  RENAME_NOREPLACE) == 0) {
      aside = candidate;
      return S_OK;
    }
    // Only a taken name is worth another random number.
    if (errno != EEXIST) break;
  }
  if (logger) logger->ErrorLog(L"file couldn't be deleted. %s", path.c_str());
  return TESK_E_DELETE_FILE;
}

}  // namespace

HRESULT PreparedOutputFile::Keep(ITeskLogger* logger) {
  if (aside_.empty()) return S_OK;
  // A file already gone counts as deleted. On other errors aside_ stays set, so Keep can be called
  // again.
  if (unlink(platform::WideToUtf8(aside_).c_str()) != 0 && errno != ENOENT) {
    if (logger) logger->ErrorLog(L"file couldn't be deleted. %s", aside_.c_str());
    return TESK_E_DELETE_FILE;
  }
  aside_.clear();
  return S_OK;
}

HRESULT PreparedOutputFile::Restore(ITeskLogger* logger) {
  if (aside_.empty()) return S_OK;
  // The rename replaces whatever file now stands at path_.
  if (rename(platform::WideToUtf8(aside_).c_str(), platform::WideToUtf8(path_).c_str()) != 0) {
    if (logger) logger->ErrorLog(L"replaced file couldn't be restored. err : %d, %s", errno, aside_.c_str());
    return TESK_E_WRITE_FILE;
  }
  aside_.clear();
  return S_OK;
}

HRESULT PrepareOutputFile(ITeskLogger* logger, const wchar_t* path, INT overwrite, INT fileNumber,
                          PreparedOutputFile& out) {
  if (!CheckOutputPathArguments(logger, path, fileNumber)) return TESK_E_INVALID_PARAMETER;
  HRESULT hr = EnsureOutputFolder(logger, path);
  if (FAILED(hr)) return hr;
  // Filled locally and moved out at the end, so a failure leaves out untouched.
  PreparedOutputFile prepared;
  hr = MakeOutputFilePath(logger, path, overwrite, fileNumber, prepared.path_);
  if (FAILED(hr)) return hr;
  struct stat info {};
  // Any lstat error but ENOENT counts as something being there, and the check below then decides.
  if (overwrite && (lstat(platform::WideToUtf8(prepared.path_).c_str(), &info) == 0 || errno != ENOENT)) {
    if (!IsRegularOutputFile(logger, prepared.path_.c_str())) return TESK_E_INVALID_PATH;
    hr = MoveAside(logger, prepared.path_, prepared.aside_);
    if (FAILED(hr)) return hr;
  }
  if (logger) logger->InfoLog(L"output path : %s", prepared.path_.c_str());
  out = std::move(prepared);
  return S_OK;
}
