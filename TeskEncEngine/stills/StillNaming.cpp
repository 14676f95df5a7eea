/*
 * Cuts an output path into a base and an extension and joins them again around a zero-padded frame
 * number.
 */
#include "TeskEncEngine/stills/StillNaming.h"

#include <cstdio>

StillNaming SplitStillPath(const std::wstring& outputPath, const wchar_t* codecExtension) {
  // A dot in a folder name is not an extension.
  const std::size_t fileStart =
      outputPath.find_last_of(L'/') == std::wstring::npos ? 0 : outputPath.find_last_of(L'/') + 1;
  const std::size_t dot = outputPath.rfind(L'.');
  if (dot == std::wstring::npos || dot < fileStart) return {outputPath, L""};
  std::wstring extension = outputPath.substr(dot);
  if (extension.find(L'*') != std::wstring::npos) extension = codecExtension;
  return {outputPath.substr(0, dot), extension};
}

std::wstring NumberedStillPath(const StillNaming& naming, int index) {
  char digits[16];
  // Frame 7 becomes 00000007; nine or more digits are written whole, and even -2147483648 takes 12
  // of the 16 chars with its terminator.
  std::snprintf(digits, sizeof digits, "%08d", index);
  return naming.basePath + std::wstring(digits, digits + std::char_traits<char>::length(digits)) + naming.extension;
}
