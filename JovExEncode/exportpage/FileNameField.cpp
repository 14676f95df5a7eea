/*
 * Makes a title usable as a file name and swaps the extension of a name already entered.
 */
#include "JovExEncode/exportpage/FileNameField.h"

std::wstring ExportFileTitle(std::wstring_view title) {
  std::wstring kept;
  for (wchar_t c : title)
    if (std::wstring_view(L"*?/\\:").find(c) == std::wstring_view::npos) kept += c;
  return kept.empty() ? L"Untitled" : kept;
}

std::wstring FileNameWithExtension(std::wstring_view field, std::wstring_view title, std::wstring_view ext) {
  std::wstring extension(ext);
  if (extension.empty() || extension.front() != L'.') extension.insert(0, L".");
  if (field.empty()) return std::wstring(title) + extension;
  std::wstring name(field);
  const size_t dot = name.rfind(L'.');
  // Only the text from the last dot on is replaced: "a.b.ts" with "mp4" becomes "a.b.mp4".
  if (dot != std::wstring::npos) name.erase(dot);
  return name + extension;
}
