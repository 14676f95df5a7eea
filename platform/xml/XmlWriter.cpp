#include "platform/xml/XmlWriter.h"

#include <libxml/xmlwriter.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/text/Utf.h"

namespace platform::xml {
namespace {

bool IsXmlCharacter(wchar_t c) {
  const auto code = static_cast<std::uint32_t>(c);
  return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
         (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

bool IsXmlText(std::wstring_view text) {
  for (wchar_t c : text) {
    if (!IsXmlCharacter(c)) return false;
  }
  return true;
}

const xmlChar* Bytes(const std::string& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); }

}  // namespace

XmlWriter::~XmlWriter() {
  // Freeing the writer also frees its output buffer; the file stays open.
  if (writer_) xmlFreeTextWriter(writer_);
}

int XmlWriter::WriteToFile(void* context, const char* bytes, int length) {
  auto* self = static_cast<XmlWriter*>(context);
  int done = 0;
  while (done < length) {
    const ssize_t written = ::write(self->file_, bytes + done, static_cast<std::size_t>(length - done));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (SUCCEEDED(self->failure_)) self->failure_ = HRESULT_FROM_WIN32(written < 0 ? errno : EIO);
      return -1;
    }
    done += static_cast<int>(written);
  }
  return length;
}

HRESULT XmlWriter::Check(int libraryResult) {
  if (libraryResult < 0 && SUCCEEDED(failure_)) failure_ = E_FAIL;
  return libraryResult < 0 ? (FAILED(failure_) ? failure_ : E_FAIL) : S_OK;
}

HRESULT XmlWriter::Open(int file) {
  if (writer_ || file < 0) return E_UNEXPECTED;
  file_ = file;
  xmlOutputBufferPtr output = xmlOutputBufferCreateIO(WriteToFile, nullptr, this, nullptr);
  if (!output) return E_OUTOFMEMORY;
  static constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
  xmlOutputBufferWrite(output, 3, kByteOrderMark);
  writer_ = xmlNewTextWriter(output);
  if (!writer_) {
    xmlOutputBufferClose(output);
    return E_OUTOFMEMORY;
  }
  if (FAILED(Check(xmlTextWriterSetIndent(writer_, 1)))) return failure_;
  return Check(xmlTextWriterSetIndentString(writer_, reinterpret_cast<const xmlChar*>("  ")));
}

HRESULT XmlWriter::WriteStartDocument() {
  if (!writer_) return E_UNEXPECTED;
  return Check(xmlTextWriterStartDocument(writer_, "1.0", "UTF-8", nullptr));
}

HRESULT XmlWriter::WriteStartElement(std::wstring_view name) {
  if (!writer_) return E_UNEXPECTED;
  return Check(xmlTextWriterStartElement(writer_, Bytes(WideToUtf8(name))));
}

HRESULT XmlWriter::WriteAttributeString(std::wstring_view name, std::wstring_view value) {
  if (!writer_) return E_UNEXPECTED;
  if (!IsXmlText(value)) return failure_ = XML_E_INVALID_CHARACTER;
  return Check(xmlTextWriterWriteAttribute(writer_, Bytes(WideToUtf8(name)), Bytes(WideToUtf8(value))));
}

HRESULT XmlWriter::WriteElementString(std::wstring_view name, std::wstring_view text) {
  if (!writer_) return E_UNEXPECTED;
  if (!IsXmlText(text)) return failure_ = XML_E_INVALID_CHARACTER;
  return Check(xmlTextWriterWriteElement(writer_, Bytes(WideToUtf8(name)), Bytes(WideToUtf8(text))));
}

HRESULT XmlWriter::WriteString(std::wstring_view text) {
  if (!writer_) return E_UNEXPECTED;
  if (!IsXmlText(text)) return failure_ = XML_E_INVALID_CHARACTER;
  return Check(xmlTextWriterWriteString(writer_, Bytes(WideToUtf8(text))));
}

HRESULT XmlWriter::WriteEndElement() {
  if (!writer_) return E_UNEXPECTED;
  return Check(xmlTextWriterEndElement(writer_));
}

HRESULT XmlWriter::WriteEndDocument() {
  if (!writer_) return E_UNEXPECTED;
  return Check(xmlTextWriterEndDocument(writer_));
}

HRESULT XmlWriter::Flush() {
  if (!writer_) return E_UNEXPECTED;
  const HRESULT flushed = Check(xmlTextWriterFlush(writer_));
  return FAILED(failure_) ? failure_ : flushed;
}

}  // namespace platform::xml
