#include "platform/xml/XmlReader.h"

#include <fcntl.h>
#include <libxml/xmlreader.h>
#include <unistd.h>

#include "platform/text/Utf.h"

namespace platform::xml {
namespace {

// Messages of the parser are not for the user; a failed Read says enough.
void IgnoreMessage(void*, const char*, xmlParserSeverities, xmlTextReaderLocatorPtr) {}

std::wstring ToWide(const xmlChar* text) {
  return text ? Utf8ToWide(reinterpret_cast<const char*>(text)) : std::wstring();
}

XmlNodeType TypeOf(int libraryType) {
  switch (libraryType) {
    case XML_READER_TYPE_ELEMENT:
      return XmlNodeType::Element;
    case XML_READER_TYPE_END_ELEMENT:
      return XmlNodeType::EndElement;
    case XML_READER_TYPE_TEXT:
      return XmlNodeType::Text;
    case XML_READER_TYPE_CDATA:
      return XmlNodeType::CData;
    case XML_READER_TYPE_WHITESPACE:
    case XML_READER_TYPE_SIGNIFICANT_WHITESPACE:
      return XmlNodeType::Whitespace;
    default:
      return XmlNodeType::Other;
  }
}

}  // namespace

XmlReader::~XmlReader() { Close(); }

void XmlReader::Close() {
  if (reader_) xmlFreeTextReader(reader_);
  reader_ = nullptr;
  // libxml2 keeps a copy of the last error per thread; a library that is
  // unloaded with it would leak the copy.
  xmlResetLastError();
  if (file_ >= 0) ::close(file_);
  file_ = -1;
}

HRESULT XmlReader::Open(const std::wstring& path) {
  Close();
  failure_ = S_OK;
  file_ = ::open(WideToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (file_ < 0) return E_FAIL;
  // No XML_PARSE_NOENT, XML_PARSE_DTDLOAD or XML_PARSE_DTDATTR: entities stay
  // unexpanded and no outside subset is read.
  reader_ = xmlReaderForFd(file_, nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  if (!reader_) {
    Close();
    return E_FAIL;
  }
  xmlTextReaderSetErrorHandler(reader_, IgnoreMessage, nullptr);
  return S_OK;
}

HRESULT XmlReader::Read(XmlNodeType* type) {
  if (!reader_) return E_UNEXPECTED;
  if (FAILED(failure_)) return failure_;
  const int result = xmlTextReaderRead(reader_);
  if (result == 0) return S_FALSE;
  if (result < 0) return failure_ = XML_E_MALFORMED;
  const int libraryType = xmlTextReaderNodeType(reader_);
  if (libraryType == XML_READER_TYPE_DOCUMENT_TYPE) return failure_ = XML_E_DTD_REFUSED;
  *type = TypeOf(libraryType);
  return S_OK;
}

std::wstring XmlReader::LocalName() const { return reader_ ? ToWide(xmlTextReaderConstLocalName(reader_)) : L""; }

std::wstring XmlReader::Value() const { return reader_ ? ToWide(xmlTextReaderConstValue(reader_)) : L""; }

bool XmlReader::IsEmptyElement() const { return reader_ && xmlTextReaderIsEmptyElement(reader_) == 1; }

HRESULT XmlReader::MoveToFirstAttribute() {
  if (!reader_) return E_UNEXPECTED;
  const int result = xmlTextReaderMoveToFirstAttribute(reader_);
  return result == 1 ? S_OK : result == 0 ? S_FALSE : XML_E_MALFORMED;
}

HRESULT XmlReader::MoveToNextAttribute() {
  if (!reader_) return E_UNEXPECTED;
  const int result = xmlTextReaderMoveToNextAttribute(reader_);
  return result == 1 ? S_OK : result == 0 ? S_FALSE : XML_E_MALFORMED;
}

}  // namespace platform::xml
