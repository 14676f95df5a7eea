#pragma once
// The folders the exporter keeps its work files in, below the product's
// temp folder: made private to the user, files named apart from those
// already there, and whole trees removed without ever following a link or
// leaving the temp folder.

#include <string>
#include <string_view>

#include "platform/win/Types.h"

// Makes the folder and its missing parents (0700); 0 when it was made or
// was there already, else the errno of the first step that failed.
int MakeWorkFolder(const std::wstring& folder);
// Whether the path names a folder (a link to one counts).
bool IsFolder(const std::wstring& path);

// folder/stem + extension, or folder/stem-0001 + extension and so on when
// that name is taken; empty when 9999 numbered names are taken as well.
std::wstring UniqueWorkFilePath(const std::wstring& folder, std::wstring_view stem, std::wstring_view extension);

// Removes folder with everything in it. folder must lie below root (the
// product's temp folder); no link is followed on the way down from root nor
// inside the tree, where a link is removed as itself. The first entry that
// cannot be removed stops the walk, leaving the rest. TRUE when the folder
// itself was removed.
BOOL DeleteFolderTree(const std::wstring& root, const std::wstring& folder);
