/*
 * Removes old regular files that lie directly in "TempHDX". Subfolders stay, and a file that
 * cannot be examined or removed is passed over without failing the call.
 */
#include "YolFileBrowser/TempContentFiles.h"

#include <chrono>
#include <filesystem>

#include "platform/text/Utf.h"

HRESULT DeleteOldTempContentFiles(int days, const std::wstring& temporaryFolder) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(platform::WideToUtf8(temporaryFolder)) / "TempHDX";
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) return E_FAIL;
  const auto now = fs::file_time_type::clock::now();
  for (const fs::directory_entry& entry : entries) {
    if (!entry.is_regular_file(error)) continue;
    const auto written = entry.last_write_time(error);
    if (error) continue;
    // Part days are dropped: with days = 2, a file 47 hours old stays.
    if (std::chrono::floor<std::chrono::days>(now - written).count() >= days) fs::remove(entry.path(), error);
  }
  return S_OK;
}
