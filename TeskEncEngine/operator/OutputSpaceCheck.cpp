/*
 * Checks the folder of the current output file, then the multiplexer's work folder, and returns
 * the first failure. Both go through one helper that tells a full volume from a missing folder. A
 * path the multiplexer does not give is skipped.
 */
#include "TeskEncEngine/operator/OutputSpaceCheck.h"

#include <cerrno>
#include <system_error>

#include "TeskEncodeResult.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Path.h"

namespace {

constexpr std::uint64_t kLeastFreeBytes = 1ULL << 30;

HRESULT CheckFolder(ITeskLogger* logger, const VolumeProbe& volumes, const std::wstring& file) {
  const std::size_t slash = file.find_last_of(L'/');
  // Keeping the slash turns "/a.mp4" into "/", not an empty string.
  const std::wstring folder = slash == std::wstring::npos ? L"." : file.substr(0, slash + 1);
  const std::filesystem::path path = platform::PathFromWide(folder);
  // Cleared so that the number logged below cannot stem from an earlier call.
  errno = 0;
  const std::optional<std::uint64_t> free = volumes.AvailableBytes(path);
  const int error = errno;
  if (free) {
    if (*free >= kLeastFreeBytes) return S_OK;
    if (logger) logger->ErrorLog(L"Not enough free disk space. - %s", folder.c_str());
    return TESK_E_DISK_FULL;
  }
  // No figure for an existing folder is not an error.
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) return S_OK;
  if (logger) logger->ErrorLog(L"Target folder couldn't be found (err : %d) %s", error, folder.c_str());
  return TESK_E_WRITE_FILE;
}

}  // namespace

HRESULT CheckOutputSpace(ITeskLogger* logger, const VolumeProbe& volumes, ITeskMultiplexer* multiplexer) {
  const wchar_t* current = nullptr;
  if (SUCCEEDED(multiplexer->GetCurrentOutputFilePath(&current)) && current) {
    const HRESULT hr = CheckFolder(logger, volumes, current);
    if (FAILED(hr)) return hr;
  }
  const auto closing = platform::QueryAs<ITeskMultiplexer4>(multiplexer);
  const wchar_t* work = nullptr;
  // The added slash makes CheckFolder test the work folder itself, not its parent.
  if (closing && closing->GetWorkFolderPath(&work) == S_OK && work && *work)
    return CheckFolder(logger, volumes, std::wstring(work) + L"/");
  return S_OK;
}
