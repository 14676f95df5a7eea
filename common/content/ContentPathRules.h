#pragma once
// The file paths inside a content description file are relative to the
// file's own folder unless they are absolute. Paths of both forms are
// recognised: "/rec/a.mp4" and "D:\Rec\a.mp4" or "\\server\share\a.mp4" are
// absolute, "media\a.mp4" and "media/a.mp4" relative.

#include <string>

bool IsAbsoluteContentPath(const std::wstring& path);

// The relative path joined to folder with the folder's separator, "." and
// ".." parts resolved (".." never climbs above the folder's root).
std::wstring CombineContentPath(const std::wstring& folder, const std::wstring& relative);

// The path without its last part ("/" for a file in the root); empty when
// the path has no separator.
std::wstring ContentPathFolder(const std::wstring& path);
