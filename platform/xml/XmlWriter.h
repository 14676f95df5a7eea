#pragma once
// An XML writer over libxml2, the stand-in for XmlLite's IXmlWriter: UTF-8
// with a byte-order mark, indented, text escaped. Every call reports its
// failure, and Flush reports the first failure of the whole run, so a caller
// can tell a complete file from a broken one.
//
// Threads: a writer is used only by the thread that opened it; writers of
// different files may run on different threads at once.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/Result.h"

struct _xmlTextWriter;

namespace platform::xml {

class XmlThreadMessages;

// Text that XML 1.0 cannot carry (control characters, U+FFFE, U+FFFF).
inline constexpr HRESULT XML_E_INVALID_CHARACTER = static_cast<HRESULT>(0xC00CEE03);

class XmlWriter {
 public:
  XmlWriter();
  ~XmlWriter();
  XmlWriter(const XmlWriter&) = delete;
  XmlWriter& operator=(const XmlWriter&) = delete;

  // Writes to a file descriptor that the caller keeps open and closes.
  [[nodiscard]] HRESULT Open(int file);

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
  [[nodiscard]] HRESULT Flush();

  // Where the first text XML cannot carry was given: the element, and
  // the attribute when it was an attribute's value ("element \"note\"",
  // "element \"unit\", attribute \"name\""); empty when none was. It never
  // holds the text itself.
  const std::wstring& RefusedPlace() const { return refusedPlace_; }

 private:
  struct WriterDeleter {
    void operator()(_xmlTextWriter* writer) const;
  };

  static int WriteToFile(void* self, const char* bytes, int length);
  [[nodiscard]] HRESULT Check(int libraryResult);
  // XML_E_INVALID_CHARACTER, noting where, unless the text can be written.
  [[nodiscard]] HRESULT CheckText(std::wstring_view text, std::wstring_view element, std::wstring_view attribute);
  std::wstring_view CurrentElement() const;

  std::unique_ptr<XmlThreadMessages> messages_;
  std::unique_ptr<_xmlTextWriter, WriterDeleter> writer_;
  int file_ = -1;
  HRESULT failure_ = S_OK;
  std::vector<std::wstring> openElements_;
  std::wstring refusedPlace_;
};

}  // namespace platform::xml
