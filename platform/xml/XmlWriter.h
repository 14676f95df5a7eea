#pragma once
// An XML writer over libxml2, the stand-in for XmlLite's IXmlWriter: UTF-8
// with a byte-order mark, indented, text escaped. Every call reports its
// failure, and Flush reports the first failure of the whole run, so a caller
// can tell a complete file from a broken one.

#include <string_view>

#include "platform/com/Result.h"

struct _xmlTextWriter;

namespace platform::xml {

// Text that XML 1.0 cannot carry (control characters, U+FFFE, U+FFFF).
inline constexpr HRESULT XML_E_INVALID_CHARACTER = static_cast<HRESULT>(0xC00CEE03);

class XmlWriter {
 public:
  XmlWriter() = default;
  ~XmlWriter();
  XmlWriter(const XmlWriter&) = delete;
  XmlWriter& operator=(const XmlWriter&) = delete;

  // Writes to a file descriptor that the caller keeps open and closes.
  HRESULT Open(int file);

  // Version 1.0, encoding UTF-8, no standalone part.
  HRESULT WriteStartDocument();
  HRESULT WriteStartElement(std::wstring_view name);
  HRESULT WriteAttributeString(std::wstring_view name, std::wstring_view value);
  // A whole element holding one text.
  HRESULT WriteElementString(std::wstring_view name, std::wstring_view text);
  HRESULT WriteString(std::wstring_view text);
  HRESULT WriteEndElement();
  // Closes every open element.
  HRESULT WriteEndDocument();
  // Hands everything to the file; the first failure of the run, if any.
  HRESULT Flush();

 private:
  static int WriteToFile(void* self, const char* bytes, int length);
  HRESULT Check(int libraryResult);

  _xmlTextWriter* writer_ = nullptr;
  int file_ = -1;
  HRESULT failure_ = S_OK;
};

}  // namespace platform::xml
