/*
 * Turns a caller's sequence of open, start, text and end calls into UTF-8 XML through libxml2's
 * text writer, whose output comes back through WriteToFile to the descriptor given to Open. The
 * writing calls convert wide text, after checking values and texts for characters XML cannot hold,
 * and pass libxml2's result through Check. Failures gather in one shared field, so Flush can
 * report trouble that an earlier call met. A stack of element names runs beside libxml2's own
 * nesting and serves only to say where refused text was given.
 */
#include "platform/xml/XmlWriter.h"

#include <libxml/xmlwriter.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/text/Utf.h"
#include "platform/win/ErrnoResult.h"
#include "platform/xml/XmlLibrary.h"

namespace platform::xml {
namespace {

// A byte of a file name that is not UTF-8 is written as U+FFFD, as
// WideToUtf8 writes it.
bool IsXmlCharacter(wchar_t c) {
  const auto code = static_cast<std::uint32_t>(c);
  // Surrogates (0xD800 to 0xDFFF) fall between the ranges; a tab (0x9) passes, a vertical tab
  // (0xB) does not.
  return IsCarriedNameByte(c) || code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
         (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

bool IsXmlText(std::wstring_view text) {
  for (wchar_t c : text) {
    if (!IsXmlCharacter(c)) return false;
  }
  return true;
}

// The pointer lives no longer than the string. Passing a temporary works because it lasts until
// the end of the full expression, which includes the libxml2 call.
const xmlChar* Bytes(const std::string& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); }

struct OutputBufferCloser {
  void operator()(xmlOutputBuffer* output) const { xmlOutputBufferClose(output); }
};

}  // namespace

void XmlWriter::WriterDeleter::operator()(_xmlTextWriter* writer) const {
  // Freeing the writer also frees its output buffer; the file stays open.
  xmlFreeTextWriter(writer);
}

XmlWriter::XmlWriter() = default;

XmlWriter::~XmlWriter() {
  // Freed first, while the other members still exist: closing the buffer can push remaining bytes
  // through WriteToFile, so the caller's descriptor must still be open here.
  writer_.reset();
  // libxml2 keeps a copy of the last error per thread; a library that is
  // unloaded with it would leak the copy.
  if (messages_) xmlResetLastError();
}

int XmlWriter::WriteToFile(void* context, const char* bytes, int length) {
  auto* self = static_cast<XmlWriter*>(context);
  int done = 0;
  while (done < length) {
    // A write may take only part: with 4096 bytes of which 1000 were taken, the next round offers
    // the other 3096.
    const ssize_t written = ::write(self->file_, bytes + done, static_cast<std::size_t>(length - done));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // Keeps the system's own error, which Check then returns in place of a plain E_FAIL. A write
      // of zero bytes sets no errno, so it counts as EIO.
      if (SUCCEEDED(self->failure_)) self->failure_ = HResultFromErrno(written < 0 ? errno : EIO);
      return -1;
    }
    done += static_cast<int>(written);
  }
  return length;
}

HRESULT XmlWriter::Check(int libraryResult) {
  if (libraryResult < 0 && SUCCEEDED(failure_)) failure_ = E_FAIL;
  // libxml2 returns byte counts on success, so zero and positive results both become S_OK.
  return libraryResult < 0 ? (FAILED(failure_) ? failure_ : E_FAIL) : S_OK;
}

HRESULT XmlWriter::CheckText(std::wstring_view text, std::wstring_view element, std::wstring_view attribute) {
  if (IsXmlText(text)) return S_OK;
  // Only the first refused place is kept.
  if (refusedPlace_.empty()) {
    refusedPlace_ = L"element \"" + std::wstring(element) + L"\"";
    if (!attribute.empty()) refusedPlace_ += L", attribute \"" + std::wstring(attribute) + L"\"";
  }
  return failure_ = XML_E_INVALID_CHARACTER;
}

std::wstring_view XmlWriter::CurrentElement() const {
  return openElements_.empty() ? std::wstring_view() : std::wstring_view(openElements_.back());
}

HRESULT XmlWriter::Open(int file) {
  if (writer_ || file < 0) return E_UNEXPECTED;
  InitializeXmlLibrary();
  messages_ = std::make_unique<XmlThreadMessages>();
  file_ = file;
  std::unique_ptr<xmlOutputBuffer, OutputBufferCloser> output(
      xmlOutputBufferCreateIO(WriteToFile, nullptr, this, nullptr));
  if (!output) return E_OUTOFMEMORY;
  static constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
  // Written before the text writer exists, so that the mark precedes the XML declaration; 3 leaves
  // out the terminating zero.
  xmlOutputBufferWrite(output.get(), 3, kByteOrderMark);
  writer_.reset(xmlNewTextWriter(output.get()));
  if (!writer_) return E_OUTOFMEMORY;
  // The writer owns the buffer now.
  (void)output.release();
  if (FAILED(Check(xmlTextWriterSetIndent(writer_.get(), 1)))) return failure_;
  return Check(xmlTextWriterSetIndentString(writer_.get(), reinterpret_cast<const xmlChar*>("  ")));
}

HRESULT XmlWriter::WriteStartDocument() {
  if (!writer_) return E_UNEXPECTED;
  return Check(xmlTextWriterStartDocument(writer_.get(), "1.0", "UTF-8", nullptr));
}

HRESULT XmlWriter::WriteStartElement(std::wstring_view name) {
  if (!writer_) return E_UNEXPECTED;
  const HRESULT hr = Check(xmlTextWriterStartElement(writer_.get(), Bytes(WideToUtf8(name))));
  // Pushed only on success, to stay level with libxml2's open elements.
  if (SUCCEEDED(hr)) openElements_.emplace_back(name);
  return hr;
}

HRESULT XmlWriter::WriteAttributeString(std::wstring_view name, std::wstring_view value) {
  if (!writer_) return E_UNEXPECTED;
  if (const HRESULT hr = CheckText(value, CurrentElement(), name); FAILED(hr)) return hr;
  return Check(xmlTextWriterWriteAttribute(writer_.get(), Bytes(WideToUtf8(name)), Bytes(WideToUtf8(value))));
}

HRESULT XmlWriter::WriteElementString(std::wstring_view name, std::wstring_view text) {
  if (!writer_) return E_UNEXPECTED;
  if (const HRESULT hr = CheckText(text, name, {}); FAILED(hr)) return hr;
  return Check(xmlTextWriterWriteElement(writer_.get(), Bytes(WideToUtf8(name)), Bytes(WideToUtf8(text))));
}

HRESULT XmlWriter::WriteString(std::wstring_view text) {
  if (!writer_) return E_UNEXPECTED;
  if (const HRESULT hr = CheckText(text, CurrentElement(), {}); FAILED(hr)) return hr;
  return Check(xmlTextWriterWriteString(writer_.get(), Bytes(WideToUtf8(text))));
}

HRESULT XmlWriter::WriteEndElement() {
  if (!writer_) return E_UNEXPECTED;
  const HRESULT hr = Check(xmlTextWriterEndElement(writer_.get()));
  if (SUCCEEDED(hr) && !openElements_.empty()) openElements_.pop_back();
  return hr;
}

HRESULT XmlWriter::WriteEndDocument() {
  if (!writer_) return E_UNEXPECTED;
  const HRESULT hr = Check(xmlTextWriterEndDocument(writer_.get()));
  openElements_.clear();
  return hr;
}

HRESULT XmlWriter::Flush() {
  if (!writer_) return E_UNEXPECTED;
  const HRESULT flushed = Check(xmlTextWriterFlush(writer_.get()));
  // A run that failed earlier stays failed even when this flush succeeds.
  return FAILED(failure_) ? failure_ : flushed;
}

}  // namespace platform::xml
