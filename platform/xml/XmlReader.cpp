/*
 * Pulls XML nodes out of a file by feeding libxml2's push parser one block at a time. Read first
 * empties the node queue and calls Feed only when nothing is left in it. Feed reads a block, has
 * the attribute limit scan it and passes it to the parser, whose callbacks fill the queue; then it
 * works out whether reading must stop. A failure is kept in failure_ and handed out only once the
 * queue is empty.
 */
#include "platform/xml/XmlReader.h"

#include <fcntl.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string_view>

#include "platform/text/Utf.h"
#include "platform/win/DebugOutput.h"
#include "platform/win/ErrnoResult.h"
#include "platform/xml/XmlLibrary.h"
#include "platform/xml/XmlNodeQueue.h"

namespace platform::xml {
namespace {

constexpr std::size_t kBlockSize = 4096;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

void XmlReader::ParserDeleter::operator()(_xmlParserCtxt* parser) const { xmlFreeParserCtxt(parser); }

XmlReader::XmlReader() = default;

XmlReader::~XmlReader() { Close(); }

// The parser goes first because it holds a plain pointer to the queue as its user data. Each step
// allows for members that are already empty, so a second call changes nothing.
void XmlReader::Close() {
  parser_.reset();
  queue_.reset();
  // libxml2 keeps a copy of the last error per thread; a library that is
  // unloaded with it would leak the copy.
  if (messages_) xmlResetLastError();
  messages_.reset();
  if (file_ >= 0) ::close(file_);
  file_ = -1;
  node_ = XmlNode{};
  attribute_.reset();
}

HRESULT XmlReader::Open(const std::wstring& path, std::size_t mostAttributes) {
  const int descriptor = ::open(WideToUtf8(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    Close();
    return E_FAIL;
  }
  return Open(descriptor, path, mostAttributes);
}

HRESULT XmlReader::Open(int descriptor, const std::wstring& name, std::size_t mostAttributes) {
  Close();
  InitializeXmlLibrary();
  path_ = name;
  started_ = false;
  finished_ = false;
  failure_ = S_OK;
  // From here on the reader owns the descriptor: the failure below closes it through Close.
  file_ = descriptor;
  if (file_ < 0) return E_FAIL;
  messages_ = std::make_unique<XmlThreadMessages>();
  queue_ = std::make_unique<XmlNodeQueue>();
  xmlSAXHandler callbacks = XmlNodeQueue::Callbacks();
  parser_.reset(xmlCreatePushParserCtxt(&callbacks, queue_.get(), nullptr, 0, nullptr));
  if (!parser_) {
    Close();
    return E_FAIL;
  }
  // No XML_PARSE_NOENT, XML_PARSE_DTDLOAD or XML_PARSE_DTDATTR: entities stay
  // unexpanded and no outside subset is read.
  xmlCtxtUseOptions(parser_.get(), XML_PARSE_NONET | XML_PARSE_IGNORE_ENC);
  // Fixing the encoding keeps the parser from guessing another one from the
  // first bytes, so that the attribute count sees the bytes it parses.
  xmlSwitchEncoding(parser_.get(), XML_CHAR_ENCODING_UTF8);
  queue_->Attach(parser_.get());
  limit_.emplace(mostAttributes);
  return S_OK;
}

void XmlReader::Feed() {
  char block[kBlockSize];
  ssize_t count;
  do {
    count = ::read(file_, block, sizeof block);
  } while (count < 0 && errno == EINTR);
  if (count < 0) {
    Fail(HResultFromErrno(errno), std::nullopt);
    return;
  }
  std::string_view bytes(block, static_cast<std::size_t>(count));
  if (!started_) {
    started_ = true;
    if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  }
  // A read of zero bytes is the end of the file. The last argument of 1 tells the parser so, which
  // makes an element still open an error.
  if (count == 0) {
    xmlParseChunk(parser_.get(), nullptr, 0, 1);
    finished_ = true;
  } else {
    const std::size_t allowed = limit_->Scan(bytes);
    xmlParseChunk(parser_.get(), bytes.data(), static_cast<int>(allowed), 0);
  }
  if (queue_->Refusal() == E_OUTOFMEMORY) {
    // As anywhere else in C++ code.
    failure_ = E_OUTOFMEMORY;
    // failure_ is set before the throw, so a caller that catches it and reads on gets
    // E_OUTOFMEMORY once the queue is empty.
    throw std::bad_alloc();
  }
  // The queue's refusal is asked first, so it keeps its own code even if the parser also counts
  // the input as malformed.
  if (FAILED(queue_->Refusal())) {
    Fail(queue_->Refusal(), queue_->StopPosition());
  } else if (!parser_->wellFormed) {
    Fail(XML_E_MALFORMED, queue_->StopPosition());
  } else if (limit_->Exceeded()) {
    Fail(XML_E_TOO_MANY_ATTRIBUTES, limit_->TagPosition());
  } else if (finished_) {
    queue_->Finish();
  }
}

void XmlReader::Fail(HRESULT failure, std::optional<XmlPosition> position) {
  failure_ = failure;
  queue_->Finish();
  if (position) {
    DebugOutput(L"XML file %s: reading stopped at line %d, column %d (0x%08X)", path_.c_str(), position->line,
                position->column, static_cast<unsigned>(failure));
  } else {
    DebugOutput(L"XML file %s: reading stopped (0x%08X)", path_.c_str(), static_cast<unsigned>(failure));
  }
}

HRESULT XmlReader::Read(XmlNodeType* type) {
  if (!parser_) return E_UNEXPECTED;
  if (!type) return E_POINTER;
  // One block may complete no node or many, so feeding goes on until a node, a failure or the end
  // turns up. failure_ is tested before finished_ because a cut file sets both.
  while (!queue_->Pop(node_)) {
    if (FAILED(failure_)) return failure_;
    if (finished_) return S_FALSE;
    Feed();
  }
  attribute_.reset();
  *type = node_.type;
  return S_OK;
}

std::wstring XmlReader::LocalName() const { return attribute_ ? node_.attributes[*attribute_].first : node_.name; }

std::wstring XmlReader::Value() const { return attribute_ ? node_.attributes[*attribute_].second : node_.value; }

HRESULT XmlReader::MoveToFirstAttribute() {
  if (!parser_) return E_UNEXPECTED;
  if (node_.attributes.empty()) return S_FALSE;
  attribute_ = 0;
  return S_OK;
}

HRESULT XmlReader::MoveToNextAttribute() {
  if (!parser_) return E_UNEXPECTED;
  // After Read no attribute is current, so this starts at the first: with two attributes the calls
  // select 0, then 1, then give S_FALSE with 1 still current.
  const std::size_t next = attribute_ ? *attribute_ + 1 : 0;
  if (next >= node_.attributes.size()) return S_FALSE;
  attribute_ = next;
  return S_OK;
}

}  // namespace platform::xml
