/*
 * Builds the preset folder's path from the product's setting and counts the files in a folder
 * whose names pass the preset name test.
 */
#include "JovExEncode/presetenum/PresetFolder.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "platform/text/Path.h"

namespace {

constexpr char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::filesystem::path EncodePresetFolder(IJovProductPlayerSetting& product) {
  const wchar_t* dataFolder = product.GetDataFolder();
  return platform::PathFromWide(dataFolder ? dataFolder : L"") / kEncodePresetFolderName;
}

bool IsPresetFileName(const std::filesystem::path& path) {
  const std::string extension = path.extension().string();
  // The length test comes first because std::equal reads as many characters of ".xml" as the
  // extension has.
  return extension.size() == 4 &&
         std::equal(extension.begin(), extension.end(), ".xml", [](char a, char b) { return LowerAscii(a) == b; });
}

std::size_t CountPresetFiles(const std::filesystem::path& folder) {
  std::size_t count = 0;
  std::error_code error;
  // A folder that cannot be opened leaves the count at 0; a failure midway ends the loop with the
  // files counted so far.
  for (std::filesystem::directory_iterator listing(folder, error), end; !error && listing != end;
       listing.increment(error)) {
    std::error_code ignored;
    if (IsPresetFileName(listing->path()) && !listing->is_directory(ignored)) ++count;
  }
  return count;
}
