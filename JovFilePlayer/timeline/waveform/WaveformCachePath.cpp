#include "JovFilePlayer/timeline/waveform/WaveformCachePath.h"

#include <chrono>

#include "JovFilePlayer/services/fileutil/CHashSHA256.h"
#include "JovFilePlayer/services/fileutil/FolderCleanup.h"
#include "JovFilePlayer/services/fileutil/PrivateFolders.h"
#include "common/log/JovLog.h"
#include "platform/text/Format.h"
#include "platform/text/Utf.h"

namespace {

std::wstring JoinPath(const std::wstring& folder, const std::wstring& name) {
  if (!folder.empty() && folder.back() == L'/') return folder + name;
  return folder + L"/" + name;
}

// The movie path without its file name; a root keeps its separator.
std::wstring FolderOf(const std::wstring& path) {
  const std::size_t slash = path.rfind(L'/');
  if (slash == std::wstring::npos) return std::wstring();
  return path.substr(0, slash == 0 ? 1 : slash);
}

// Folder names differ by letter case here, so the path is hashed as it is:
// folding it would give two folders one key.
std::wstring FolderKey(IJovLogWriter* log, const std::wstring& folder) {
  const std::vector<std::uint8_t> bytes = platform::WideToUtf16LeBytes(folder);
  CHashSHA256 hash(log);
  hash.HashData(bytes.data(), static_cast<ULONG>(bytes.size()));
  const std::vector<BYTE> digest = hash.GetDigest();
  std::wstring key;
  for (std::size_t i = 0; i < 8 && i < digest.size(); ++i) key += platform::FormatWide(L"%02x", unsigned{digest[i]});
  return key;
}

// Empty without an absolute data folder: the folder would be the root's or
// the working folder's.
std::wstring SharedCacheFolder(IJovProductPlayerSetting* product) {
  const wchar_t* data = product ? product->GetDataFolder() : nullptr;
  if (!data || data[0] != L'/') return std::wstring();
  return JoinPath(data, L"WaveformCache");
}

}  // namespace

std::wstring MakeWaveformCachePath(IJovLogWriter* log, const std::wstring& moviePath, IJovProductPlayerSetting* product,
                                   IJovPlayerSetting* setting) {
  const std::size_t slash = moviePath.rfind(L'/');
  const std::wstring name = (slash == std::wstring::npos ? moviePath : moviePath.substr(slash + 1)) + L".ylfc";
  if (setting && setting->GetWaveformFileDestType() != 0) return JoinPath(FolderOf(moviePath), name);

  const std::wstring shared = SharedCacheFolder(product);
  if (shared.empty()) return shared;
  const std::wstring folder = JoinPath(shared, FolderKey(log, FolderOf(moviePath)));
  const int error = CreatePrivateFolderChain(folder);
  if (error != 0) CJovLog(log).Warn(L"SHCreateDirectoryEx failed : %d (%s)", error, folder.c_str());
  return JoinPath(folder, name);
}

void DeleteOldWaveformCaches(IJovLogWriter* log, IJovProductPlayerSetting* product, IJovPlayerSetting* setting) {
  INT days = 30;
  LONGLONG timeout = 1000;
  // Fails only for a null pointer; the defaults stand.
  if (setting) (void)setting->GetOldWaveformCacheFileDeleteSetting(&days, &timeout);
  const std::wstring folder = SharedCacheFolder(product);
  if (folder.empty()) return;
  const auto start = std::chrono::steady_clock::now();
  DeleteOldFiles(log, folder, days, timeout > 0 ? static_cast<ULONGLONG>(timeout) : 0);
  RemoveEmptyFolders(folder);
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  CJovLog(log).Info(L"delete old waveform cache elapsed time %dms", static_cast<int>(elapsed.count()));
}
