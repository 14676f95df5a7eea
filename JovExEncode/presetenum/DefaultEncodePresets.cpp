#include "JovExEncode/presetenum/DefaultEncodePresets.h"

#include <sys/stat.h>

#include <system_error>
#include <vector>

#include "JovExEncode/presetenum/PresetFolder.h"
#include "common/files/ChunkedFileCopy.h"
#include "platform/win/ErrnoResult.h"

HRESULT PlaceDefaultEncodePresets(const std::filesystem::path& shipped, const std::filesystem::path& presets) {
  struct stat existing {};
  // lstat does not follow links, so even a link with a missing target counts as existing, as does
  // an empty folder, and is left alone.
  if (::lstat(presets.c_str(), &existing) == 0) return S_FALSE;

  std::error_code error;
  // The list is completed before the folder is created; if the shipped folder cannot be read, no
  // empty preset folder is left behind to block a later call.
  std::vector<std::filesystem::path> files;
  for (std::filesystem::directory_iterator listing(shipped, error), end; !error && listing != end;
       listing.increment(error))
    if (std::error_code ignored; IsPresetFileName(listing->path()) && listing->is_regular_file(ignored))
      files.push_back(listing->path());
  if (error) return platform::HResultFromErrno(error.value());

  std::filesystem::create_directories(presets, error);
  if (error) return platform::HResultFromErrno(error.value());
  for (const auto& file : files) {
    // Never over a file of the user's, even one made since the check above.
    const int failure = CopyFileInChunks(file, presets / file.filename(), ChunkedCopyOptions{},
                                         [](std::uint64_t, std::uint64_t) { return true; });
    if (failure != 0 && failure != EEXIST) return platform::HResultFromErrno(failure);
  }
  return S_OK;
}
