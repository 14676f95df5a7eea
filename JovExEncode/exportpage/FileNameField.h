#pragma once
// The file-name field's texts: the export title made fit for a file name,
// and the field given the selected preset's extension.

#include <string>
#include <string_view>

// The title without wildcards and path separators; "Untitled" when nothing
// is left.
std::wstring ExportFileTitle(std::wstring_view title);

// The field with its extension replaced by ext (a "." put in front when ext
// has none); an empty field becomes the title with ext.
std::wstring FileNameWithExtension(std::wstring_view field, std::wstring_view title, std::wstring_view ext);
