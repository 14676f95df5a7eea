#pragma once
// File names inside a content file are outside input: a package written on
// another machine, or by hand, may name anything. These helpers turn them
// into full paths without letting a relative name climb out of the package.

#include <optional>
#include <string>
#include <string_view>

// The folder that holds the content file at path.
std::wstring ContentFolderOf(std::wstring_view contentPath);

// The full path of a file named by a content file in contentFolder: an
// absolute name stays as it is, a relative one is taken in the folder. A
// backslash counts as a separator, as in the files' Windows origin.
// nullopt when a relative name leaves the folder after normalisation.
std::optional<std::wstring> ResolveContentFile(std::wstring_view contentFolder, std::wstring_view name);

// The name of the file of that path without folder and extension.
std::wstring FileStem(std::wstring_view path);
// The name of the file of that path without folder.
std::wstring FileName(std::wstring_view path);
