#pragma once
// The nodes of an XML file as the pull reader reports them, and the ways
// reading can fail.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/Result.h"

namespace platform::xml {

enum class XmlNodeType {
  Element,
  EndElement,
  Text,
  CData,
  Whitespace,  // text made of white space alone
  Other,       // comments, processing instructions
};

struct XmlNode {
  XmlNodeType type = XmlNodeType::Other;
  std::wstring name;   // of a start or end tag
  std::wstring value;  // of a text
  bool empty = false;  // a start tag that closes itself ("<a/>") and so has no end tag
  // Namespace declarations first, then the attributes, in document order.
  std::vector<std::pair<std::wstring, std::wstring>> attributes;
};

struct XmlPosition {
  int line = 0;
  int column = 0;
};

// The longest text the reader takes, in UTF-8 bytes, as libxml2's own tree
// builder without its "huge" option.
inline constexpr std::size_t kMostTextBytes = 10'000'000;

// Read failures, in the range Windows uses for XML errors.
inline constexpr HRESULT XML_E_MALFORMED = static_cast<HRESULT>(0xC00CEE01);
inline constexpr HRESULT XML_E_DTD_REFUSED = static_cast<HRESULT>(0xC00CEE02);
inline constexpr HRESULT XML_E_TOO_MANY_ATTRIBUTES = static_cast<HRESULT>(0xC00CEE04);
inline constexpr HRESULT XML_E_TEXT_TOO_LONG = static_cast<HRESULT>(0xC00CEE05);

// Whether a failure is about the document's text (one of the codes above),
// as against the file that could not be read.
inline constexpr bool IsXmlDocumentFailure(HRESULT failure) {
  return (static_cast<unsigned>(failure) & 0xFFFFFF00u) == 0xC00CEE00u;
}

}  // namespace platform::xml
