/*
 * Writes a new file beside its target and renames it into place. Open creates the temporary file,
 * the caller writes through Descriptor, and Commit flushes, closes and renames. Until the rename
 * succeeds, temporary_ names a file that Discard removes, whether after an error or from the
 * destructor.
 */
#include "PaxContentParser/CReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

HRESULT LastError() { return HRESULT_FROM_WIN32(static_cast<std::uint32_t>(errno ? errno : EIO)); }

}  // namespace

CReplacingFile::CReplacingFile(std::filesystem::path target) : target_(std::move(target)) {}

CReplacingFile::~CReplacingFile() { Discard(); }

void CReplacingFile::Discard() {
  if (file_ >= 0) ::close(file_);
  file_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

HRESULT CReplacingFile::Open() {
  // A path ending in a slash has no file name and counts as a folder.
  if (target_.filename().empty()) return HRESULT_FROM_WIN32(EISDIR);
  const std::filesystem::path folder = target_.parent_path();
  std::error_code ignored;
  if (!folder.empty()) std::filesystem::create_directories(folder, ignored);

  // The temporary file shares the target's folder because rename cannot cross file systems.
  // mkostemp replaces the six X characters in place, so pattern holds the real name afterwards.
  std::string pattern = (folder / ("." + target_.filename().string() + ".XXXXXX")).string();
  file_ = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (file_ < 0) return LastError();
  temporary_ = pattern;
  if (::fchmod(file_, S_IRUSR | S_IWUSR) != 0) {
    const HRESULT hr = LastError();
    Discard();
    return hr;
  }
  return S_OK;
}

HRESULT CReplacingFile::Commit() {
  if (file_ < 0) return E_UNEXPECTED;
  HRESULT hr = S_OK;
  // The contents must reach the disk before the rename, or a crash could leave the target's name
  // on incomplete data.
  if (::fsync(file_) != 0) hr = LastError();
  if (::close(file_) != 0 && SUCCEEDED(hr)) hr = LastError();
  file_ = -1;
  if (SUCCEEDED(hr) && ::rename(temporary_.c_str(), target_.c_str()) != 0) hr = LastError();
  if (FAILED(hr)) {
    Discard();
    return hr;
  }
  // The temporary name is gone now; clearing it keeps the destructor from unlinking it.
  temporary_.clear();
  // The rename itself reaches the disk with the folder.
  const std::filesystem::path folder = target_.parent_path().empty() ? "." : target_.parent_path();
  const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    ::fsync(directory);
    ::close(directory);
  }
  return S_OK;
}
