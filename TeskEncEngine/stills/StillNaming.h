#pragma once
// The names of numbered stills: the output path's base (the path without
// the extension of its file part) + the frame number in eight digits + the
// extension. An extension with an asterisk ("shot.*") takes the codec's own.

#include <string>

struct StillNaming {
  std::wstring basePath;
  std::wstring extension;
};

StillNaming SplitStillPath(const std::wstring& outputPath, const wchar_t* codecExtension);
std::wstring NumberedStillPath(const StillNaming& naming, int index);
