#pragma once
// The file paths inside a content description file are relative to the
// file's own folder unless they are absolute. A file copied elsewhere keeps
// working when they are made absolute first. Paths of both forms are
// recognised: "/rec/a.mp4" and "D:\Rec\a.mp4" or "\\server\share\a.mp4" are
// absolute, "media\a.mp4" and "media/a.mp4" relative.

#include <string>

#include "PaxContentParser.h"

bool IsAbsoluteContentPath(const std::wstring& path);

// The relative path joined to folder with the folder's separator, "." and
// ".." parts resolved (".." never climbs above the folder's root).
std::wstring CombineContentPath(const std::wstring& folder, const std::wstring& relative);

// Makes every relative thumbnail, mark and movie path of the document
// absolute against the folder of sourcePath. Empty and absolute paths stay.
void MakeContentPathsAbsolute(IPaxContentParser* document, const std::wstring& sourcePath);
