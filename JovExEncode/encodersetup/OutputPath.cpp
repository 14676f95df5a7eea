/*
 * Checks a job's destination by trying it out: it reads the path, makes a missing folder, asks for
 * the free space, then creates and deletes a probe file. The first failure is logged and returned.
 * A folder made on the way stays even when a later step fails, and the caller's path and flag are
 * written only on success.
 */
#include "JovExEncode/encodersetup/OutputPath.h"

#include <fcntl.h>
#include <unistd.h>

#include <system_error>

#include "TeskEncodeResult.h"
#include "platform/text/Path.h"

namespace {

// Creates and removes "<path>.xxxxxxxxtmp": a folder that takes it takes the output.
bool CanCreateFileBeside(const std::filesystem::path& output) {
  std::filesystem::path probe = output;
  // Added to the whole name, so movie.mp4 is tried as movie.mp4.xxxxxxxxtmp and O_TRUNC does not
  // touch an existing output.
  probe += ".xxxxxxxxtmp";
  const int file = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (file < 0) return false;
  ::close(file);
  ::unlink(probe.c_str());
  return true;
}

}  // namespace

HRESULT GetOutputPath(ITeskDBRegisterJobInfo* job, ITeskLogger* logger, const VolumeProbe& volume, std::wstring* path,
                      INT* overwrite) {
  LPCWSTR destination = nullptr;
  INT overwriteFlag = 0;
  HRESULT hr = job ? job->GetDestination(&destination, &overwriteFlag) : E_POINTER;
  if (SUCCEEDED(hr) && (!destination || !*destination)) hr = TESK_E_INVALID_PATH;
  if (FAILED(hr)) {
    if (logger) logger->ErrorLog(L"dest folder not set");
    return hr;
  }

  const std::filesystem::path output = platform::PathFromWide(destination);
  const std::filesystem::path folder = output.parent_path();
  const std::wstring folderText = platform::WideFromPath(folder);
  std::error_code error;
  // A bare file name has an empty parent: no folder is made, and the space check asks about "."
  // instead.
  if (!folder.empty() && !std::filesystem::is_directory(folder, error)) {
    error.clear();
    std::filesystem::create_directories(folder, error);
    if (error) {
      if (logger) {
        logger->ErrorLog(L"cannot create dest folder : %s", folderText.c_str());
        logger->ErrorLog(L"SHCreateDirectoryEx() err %d", error.value());
      }
      return TESK_E_CREATE_FILE;
    }
  }

  const auto available = volume.AvailableBytes(folder.empty() ? std::filesystem::path(".") : folder);
  // An unknown amount does not refuse the job, and exactly 104857600 free bytes pass.
  if (available && *available < kEncodeMinimumFreeBytes) {
    if (logger) logger->ErrorLog(L"No free disk space available. : %s", folderText.c_str());
    return TESK_E_DISK_FULL;
  }

  if (!CanCreateFileBeside(output)) {
    if (logger) logger->ErrorLog(L"cannot create dummy test file");
    return TESK_E_CREATE_FILE;
  }
  if (path) *path = destination;
  if (overwrite) *overwrite = overwriteFlag;
  return S_OK;
}
