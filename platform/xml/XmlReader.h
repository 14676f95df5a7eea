#pragma once
// A pull reader for XML files over libxml2, the stand-in for XmlLite's
// IXmlReader. It is safe for files from anywhere: a document type
// declaration ends the reading with an error, no entity is expanded,
// nothing is fetched from the network, and a start tag with more attributes
// than the caller allows is refused before the parser spends work on it.
// Every node the parser completed before an error or a cut in the file is
// reported before the failure. A failure is logged with the file and the
// position, never with the text of the file.
//
// Threads: a reader is used only by the thread that opened it; readers of
// different files may run on different threads at once.

#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "platform/xml/XmlAttributeLimit.h"
#include "platform/xml/XmlNode.h"

struct _xmlParserCtxt;

namespace platform::xml {

class XmlNodeQueue;
class XmlThreadMessages;

class XmlReader {
 public:
  static constexpr std::size_t kAnyNumberOfAttributes = std::numeric_limits<std::size_t>::max();

  XmlReader();
  ~XmlReader();
  XmlReader(const XmlReader&) = delete;
  XmlReader& operator=(const XmlReader&) = delete;

  // Opens the file read-only as UTF-8 (a byte-order mark is skipped; a
  // declared encoding is not looked at). E_FAIL when it cannot be opened.
  [[nodiscard]] HRESULT Open(const std::wstring& path, std::size_t mostAttributes = kAnyNumberOfAttributes);
  // Reads from an open descriptor, which the reader then owns and closes;
  // name stands for it in the log.
  [[nodiscard]] HRESULT Open(int descriptor, const std::wstring& name,
                             std::size_t mostAttributes = kAnyNumberOfAttributes);

  // Pulls the next node: S_OK with its type, S_FALSE at the end of the
  // input, or the failure once every node before it was pulled:
  // XML_E_MALFORMED, XML_E_DTD_REFUSED, XML_E_TOO_MANY_ATTRIBUTES,
  // XML_E_TEXT_TOO_LONG, or the error of reading the file. After a failure
  // every further call fails the same way. Memory running out throws
  // std::bad_alloc, also when it ran out inside the parser's callbacks.
  [[nodiscard]] HRESULT Read(XmlNodeType* type);

  // The local name of the current element, end tag or attribute.
  std::wstring LocalName() const;
  // The value of the current attribute or text node.
  std::wstring Value() const;
  // Of the current start tag.
  bool IsEmptyElement() const { return node_.type == XmlNodeType::Element && node_.empty; }

  // S_OK when the current start tag has one more attribute, S_FALSE when not
  // (the position then stays where it was).
  [[nodiscard]] HRESULT MoveToFirstAttribute();
  HRESULT MoveToNextAttribute();

 private:
  struct ParserDeleter {
    void operator()(_xmlParserCtxt* parser) const;
  };

  void Close();
  // Hands the next block of the file to the parser.
  void Feed();
  void Fail(HRESULT failure, std::optional<XmlPosition> position);

  std::wstring path_;
  int file_ = -1;
  bool started_ = false;
  bool finished_ = false;
  HRESULT failure_ = S_OK;
  std::optional<XmlAttributeLimit> limit_;
  std::unique_ptr<XmlNodeQueue> queue_;
  std::unique_ptr<_xmlParserCtxt, ParserDeleter> parser_;
  std::unique_ptr<XmlThreadMessages> messages_;
  XmlNode node_;
  std::optional<std::size_t> attribute_;
};

}  // namespace platform::xml
