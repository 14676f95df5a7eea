#pragma once
// The first free name for a file written into a folder that may already
// hold it: "<stem><extension>", else "<stem>-0001<extension>" up to
// "<stem>-9999<extension>". Paths go through common/files/FileAccess, so a share
// that is not mounted is asked through its session.

#include <optional>
#include <string>

// The full path of the first free name; nullopt when every number is taken.
std::optional<std::wstring> FirstFreeNumberedName(const std::wstring& folder, const std::wstring& stem,
                                                  const std::wstring& extension);

// A still path's file name split at its last dot: {"ward 3", ".jpg"}.
struct FileNameParts {
  std::wstring stem;
  std::wstring extension;
};
FileNameParts SplitFileName(const std::wstring& path);
