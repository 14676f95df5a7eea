/*
 * Formats the counter in the chosen style and inserts it before the extension, or appends it when
 * the file name has none.
 */
#include "ZemMuxer/mp4split/SplitFileName.h"

#include "platform/text/Format.h"

std::wstring SplitFileName(const std::wstring& path, std::uint32_t style, std::uint32_t n) {
  const auto number = static_cast<int>(n);
  std::wstring suffix;
  switch (style) {
    case 1:
      suffix = platform::FormatWide(L"-%02d", number);
      break;
    case 2:
      suffix = platform::FormatWide(L"_%d", number);
      break;
    case 3:
      suffix = platform::FormatWide(L"_(%d)", number);
      break;
    case 4:
      suffix = platform::FormatWide(L"_%03d", number);
      break;
    case 5:
      suffix = platform::FormatWide(L"_(%03d)", number);
      break;
    default:
      suffix = platform::FormatWide(L"(%d)", number);
  }
  const std::size_t folderEnd = path.find_last_of(L"/\\");
  const std::size_t dot = path.rfind(L'.');
  // A dot inside a folder name is no extension: with style 0 and n 1, "a.b/movie" becomes
  // "a.b/movie(1)", while "a.b/movie.mp4" becomes "a.b/movie(1).mp4".
  if (dot == std::wstring::npos || (folderEnd != std::wstring::npos && dot < folderEnd)) return path + suffix;
  return path.substr(0, dot) + suffix + path.substr(dot);
}
