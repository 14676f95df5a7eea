/*
 * Deletes the thumbnail files recorded for a list of clips, then the files of the same names in
 * the browser's thumbnail folder. Both passes put a path through IsRegularFileInside before
 * removing it. Failed deletions are passed over without being reported.
 */
#include "YolFileBrowser/views/ThumbnailFileCleanup.h"

#include <filesystem>

#include "YolCatalogInfoManager.h"
#include "YolClipAdditionalInfo.h"
#include "platform/text/Utf.h"

namespace fs = std::filesystem;

bool IsRegularFileInside(const std::wstring& path, const std::wstring& folder) {
  std::error_code error;
  // canonical needs an existing path, so a missing file ends here as false.
  const fs::path file = fs::canonical(platform::WideToUtf8(path), error);
  if (error) return false;
  const fs::path root = fs::canonical(platform::WideToUtf8(folder), error);
  // symlink_status looks at the path as given, so a link is refused even when its target is a
  // regular file inside the folder.
  if (error || !fs::is_regular_file(fs::symlink_status(platform::WideToUtf8(path), error))) return false;
  auto part = file.begin();
  for (const fs::path& component : root) {
    // Whole components are compared, so /a/thumbs2/x does not count as inside /a/thumbs.
    if (part == file.end() || *part != component) return false;
    ++part;
  }
  return part != file.end();
}

int DeleteThumbnailFiles(const std::vector<platform::ComPtr<IYolClipInfo>>& clips,
                         const std::wstring& browserThumbnailFolder) {
  std::vector<std::wstring> names;
  for (const auto& clip : clips) {
    if (!clip) continue;
    auto* store = static_cast<IYolCatalogInfoManager*>(clip->GetOwner());
    const auto still = store ? platform::QueryAs<IYolSaveStillSetting>(store) : nullptr;
    const auto info = platform::QueryAs<IYolClipAdditionalInfo>(clip.Get());
    wchar_t buffer[1024] = {};
    // Passed by address together with the buffer, so it is set to the full size again for each
    // clip.
    ULONG length = 1024;
    if (!still || !info || FAILED(still->GetThumbnailFolder(buffer, &length))) continue;
    for (LPCWSTR recorded : {info->GetSingleThumbnail(), info->GetMultipleThumbnail()}) {
      if (!recorded || !*recorded) continue;
      const std::wstring path = recorded;
      if (!IsRegularFileInside(path, buffer)) continue;
      std::error_code error;
      fs::remove(platform::WideToUtf8(path), error);
      // The name is kept even if the removal failed, so the browser copy is still tried.
      names.push_back(platform::Utf8ToWide(fs::path(platform::WideToUtf8(path)).filename().string()));
    }
  }
  if (browserThumbnailFolder.empty()) return 0;
  for (const std::wstring& name : names) {
    const std::wstring copy = browserThumbnailFolder + L"/" + name;
    if (!IsRegularFileInside(copy, browserThumbnailFolder)) continue;
    std::error_code error;
    fs::remove(platform::WideToUtf8(copy), error);
  }
  return 0;
}
