/*
 * Copies dropped pictures into the manager's still folder under free names and adds a user marker
 * for each copy. A file that fails at a step is logged and skipped, and the rest go on. The main
 * window is told once, after the last file.
 */
#include "JovFilePlayer/lists/still/StillDropFiles.h"

#include <filesystem>
#include <system_error>

#include "JovFilePlayer/lists/still/StillPictureFile.h"
#include "common/log/JovLog.h"
#include "platform/text/Format.h"
#include "platform/text/Path.h"
#include "platform/ui/MainWindow.h"
#include "platform/ui/MessageBridge.h"

namespace {

constexpr std::size_t kNamePartLimit = 255;

// A name that cannot be looked up counts as taken.
bool Exists(const std::filesystem::path& path) {
  // symlink_status does not follow links, so a link whose target is gone still counts as taken.
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
}

}  // namespace

std::wstring FreeStillCopyPath(const std::wstring& folder, const std::wstring& name, const std::wstring& extension) {
  const std::filesystem::path base = platform::PathFromWide(folder);
  for (INT number = 0; number <= 9999; ++number) {
    // For "a" and ".png" the names tried are a.png, a-0001.png, a-0002.png and so on to
    // a-9999.png; when all are taken the result is empty.
    const std::wstring file =
        number == 0 ? name + extension : platform::FormatWide(L"%s-%04d%s", name.c_str(), number, extension.c_str());
    const std::filesystem::path candidate = base / platform::PathFromWide(file);
    if (!Exists(candidate)) return platform::WideFromPath(candidate);
  }
  return {};
}

INT AddStillDropFiles(IJovLogWriter* log, IJovMarkerManager* markers, const std::vector<std::wstring>& paths) {
  const CJovLog logger(log);
  logger.Info(L"AddDropFiles() count : %d", static_cast<INT>(paths.size()));
  if (!markers) return 0;
  INT added = 0;
  for (const std::wstring& source : paths) {
    // The picture is read before anything is copied, so files that are not readable pictures do
    // not land in the still folder.
    if (ReadStillPicture(source).isNull()) {
      logger.Error(L"image file couldn't be open. file : %s", source.c_str());
      continue;
    }
    const std::filesystem::path sourcePath = platform::PathFromWide(source);
    const std::wstring name = platform::WideFromPath(sourcePath.stem()).substr(0, kNamePartLimit);
    const std::wstring extension = platform::WideFromPath(sourcePath.extension()).substr(0, kNamePartLimit);
    const std::wstring target = FreeStillCopyPath(markers->GetStillFolder(), name, extension);
    if (target.empty()) {
      logger.Error(L"copy file naming over flow. file : %s", source.c_str());
      continue;
    }
    std::error_code error;
    // The error is not looked at here, since without the folder the copy below fails and reports
    // it.
    std::filesystem::create_directories(platform::PathFromWide(target).parent_path(), error);
    // With copy_options::none an existing target is an error and is not overwritten, which covers
    // a file that appeared after the name was found free.
    if (!std::filesystem::copy_file(sourcePath, platform::PathFromWide(target), std::filesystem::copy_options::none,
                                    error)) {
      logger.Error(L"file copy failed. error code : %d, file : %s", error.value(), source.c_str());
      continue;
    }
    logger.Info(L"file copy succeeded. src : %s, dst : %s", source.c_str(), target.c_str());
    if (SUCCEEDED(markers->AddMarker(JOV_MARKER_TYPE_USER, 0, 0, -1, target.c_str(), kMarkerDetailDropped, -1)))
      ++added;
  }
  // Posted even when nothing was added; the 1 sets it apart from the 0 sent after a deletion.
  if (const HWND main = platform::ui::MainWindow()) platform::ui::PostMessage(main, WM_MARKER_LIST_CHANGED, 1, 0);
  return added;
}
