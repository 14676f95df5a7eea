/*
 * Makes a uniquely named private folder for one export's annotation picture, removes it on
 * destruction, and builds the dated path of the picture.
 */
#include "JovFilePlayer/content/inouttab/AnnotationPngFolder.h"

#include <stdlib.h>

#include <vector>

#include "JovFilePlayer/services/fileutil/FolderCleanup.h"
#include "JovFilePlayer/services/fileutil/PrivateFolders.h"
#include "common/time/LocalTimeNow.h"
#include "platform/text/Format.h"
#include "platform/text/Path.h"

CAnnotationPngFolder::~CAnnotationPngFolder() {
  // path_ is set only when Create succeeds, so a failed Create leaves nothing to delete here.
  if (!path_.empty()) DeleteFolderTree(path_);
}

bool CAnnotationPngFolder::Create(const std::wstring& parent) {
  if (parent.empty() || CreatePrivateFolderChain(parent) != 0) return false;
  const std::string pattern = (platform::PathFromWide(parent) / "Plon6_AnnoPng.XXXXXX").string();
  // mkdtemp overwrites the six X characters in place, so it needs a writable, null-terminated copy
  // of the pattern.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) return false;
  path_ = platform::WideFromPath(std::filesystem::path(name.data()));
  return true;
}

// Only composes the path, creating nothing: 5 March 2024, 09:07:02 gives
// folder/20240305/090702.png.
std::wstring AnnotationPngPath(const std::wstring& folder) {
  const SYSTEMTIME now = LocalTimeNow();
  const std::wstring day = platform::FormatWide(L"%04d%02d%02d", int{now.wYear}, int{now.wMonth}, int{now.wDay});
  const std::wstring file =
      platform::FormatWide(L"%02d%02d%02d.png", int{now.wHour}, int{now.wMinute}, int{now.wSecond});
  return platform::WideFromPath(platform::PathFromWide(folder) / platform::PathFromWide(day) /
                                platform::PathFromWide(file));
}
