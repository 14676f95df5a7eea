#pragma once
// Fills an empty content document from a clip record: the content element,
// channels with their movies, chapters as marks of the first channel, and
// the comment, medical and DICOM blocks, protected with the parser's
// key-text mode. The first failure of the document to take a value or an
// element, after the rest was written.

#include <string>

#include "PaxContentParser.h"
#include "YolClipInfo.h"

struct ClipContentOptions {
  // Movie and still paths as the clip gives them, or their file names alone.
  bool fullPath = false;
  // Written into every channel when the user name is not empty.
  std::wstring userName;
  std::wstring password;
};

[[nodiscard]] HRESULT BuildClipContent(IYolClipInfo& clip, const ClipContentOptions& options,
                                       IPaxContentParser& document);

// The file name of a path, after its last '/' or '\'.
std::wstring FileNameOf(const std::wstring& path);
