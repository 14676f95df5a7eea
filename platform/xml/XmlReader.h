#pragma once
// A pull reader for XML files over libxml2, the stand-in for XmlLite's
// IXmlReader. It is safe for files from anywhere: a document type
// declaration ends the reading with an error, no entity is expanded and
// nothing is fetched from the network.

#include <string>

#include "platform/com/Result.h"

struct _xmlTextReader;

namespace platform::xml {

enum class XmlNodeType {
  Element,
  EndElement,
  Text,
  CData,
  Whitespace,  // text made of white space alone
  Other,       // comments, processing instructions
};

// Read failures, in the range Windows uses for XML errors.
inline constexpr HRESULT XML_E_MALFORMED = static_cast<HRESULT>(0xC00CEE01);
inline constexpr HRESULT XML_E_DTD_REFUSED = static_cast<HRESULT>(0xC00CEE02);

class XmlReader {
 public:
  XmlReader() = default;
  ~XmlReader();
  XmlReader(const XmlReader&) = delete;
  XmlReader& operator=(const XmlReader&) = delete;

  // Opens the file read-only. E_FAIL when it cannot be opened.
  HRESULT Open(const std::wstring& path);

  // Pulls the next node: S_OK with its type, S_FALSE at the end of the
  // input, XML_E_MALFORMED or XML_E_DTD_REFUSED; after a failure every
  // further call fails the same way. The reader looks ahead, so the last
  // node before a break in the input may not be reported.
  HRESULT Read(XmlNodeType* type);

  // The local name of the current element, end tag or attribute.
  std::wstring LocalName() const;
  // The value of the current attribute or text node.
  std::wstring Value() const;
  // Of the current start tag; ask before moving to its attributes.
  bool IsEmptyElement() const;

  // S_OK when the current start tag has one more attribute, S_FALSE when not.
  HRESULT MoveToFirstAttribute();
  HRESULT MoveToNextAttribute();

 private:
  void Close();

  _xmlTextReader* reader_ = nullptr;
  int file_ = -1;
  HRESULT failure_ = S_OK;
};

}  // namespace platform::xml
