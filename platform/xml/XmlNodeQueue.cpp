/*
 * Turns libxml2's SAX callbacks into a queue of nodes that Pop hands out in document order.
 * Callbacks that build nodes go through Guarded to an Add method or Push. Text gathers in text_
 * over several callbacks and becomes a node only when another node or another kind of text
 * follows, or in Finish, which is due after the last parse. Refuse and OnError share stop_, where
 * the first of them to report fixes the position.
 */
#include "platform/xml/XmlNodeQueue.h"

#include <string_view>

#include "platform/com/Boundary.h"
#include "platform/text/Utf.h"

namespace platform::xml {
namespace {

std::wstring Wide(const xmlChar* text) {
  return text ? Utf8ToWide(reinterpret_cast<const char*>(text)) : std::wstring();
}

// With entities left unreplaced, the parser hands an attribute value over
// with every "&" written as "&#38;"; no other reference is left in it.
std::wstring AttributeValue(const xmlChar* begin, const xmlChar* end) {
  // The "&" put into value is not read again, so "&#38;#38;" gives "&#38;" and not a lone "&".
  static constexpr std::string_view kAmpersand = "&#38;";
  const std::string_view raw(reinterpret_cast<const char*>(begin), static_cast<std::size_t>(end - begin));
  std::string value;
  for (std::size_t at = 0; at < raw.size();) {
    if (raw.compare(at, kAmpersand.size(), kAmpersand) == 0) {
      value += '&';
      at += kAmpersand.size();
    } else {
      value += raw[at++];
    }
  }
  return Utf8ToWide(value);
}

bool IsWhitespace(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

}  // namespace

// An exception must not unwind through the parser's C code: running out of
// memory stops the parser instead.
template <typename Work>
void XmlNodeQueue::Guarded(void* self, Work&& work) noexcept {
  // self is the parser's user data and must be this queue.
  XmlNodeQueue& queue = *static_cast<XmlNodeQueue*>(self);
  const HRESULT hr = GuardResult([&] {
    work(queue);
    return S_OK;
  });
  if (FAILED(hr)) queue.Refuse(hr);
}

xmlSAXHandler XmlNodeQueue::Callbacks() {
  xmlSAXHandler handler{};
  // Without this mark libxml2 ignores the namespace-aware element callbacks and serror.
  handler.initialized = XML_SAX2_MAGIC;
  handler.startElementNs = OnStartElement;
  handler.endElementNs = OnEndElement;
  handler.characters = OnCharacters;
  handler.ignorableWhitespace = OnCharacters;
  handler.cdataBlock = OnCData;
  handler.comment = OnComment;
  handler.processingInstruction = OnInstruction;
  handler.internalSubset = OnDocumentType;
  handler.serror = OnError;
  return handler;
}

// False means only that no finished node waits; text still gathering in text_ is not seen here.
bool XmlNodeQueue::Pop(XmlNode& node) {
  if (nodes_.empty()) return false;
  node = std::move(nodes_.front());
  nodes_.pop_front();
  return true;
}

void XmlNodeQueue::Finish() {
  // Text counts as whole only if its end was seen in the input. For input that breaks off,
  // "<a>text<b" still yields "text", but "<a>te" drops "te" rather than passing on half a text.
  if (textClosed_) {
    FlushText();
  } else {
    text_.clear();
  }
}

void XmlNodeQueue::OnStartElement(void* self, const xmlChar* name, const xmlChar*, const xmlChar*, int namespaceCount,
                                  const xmlChar** namespaces, int attributeCount, int, const xmlChar** attributes) {
  Guarded(self,
          [&](XmlNodeQueue& queue) { queue.AddElement(name, namespaceCount, namespaces, attributeCount, attributes); });
}

void XmlNodeQueue::OnEndElement(void* self, const xmlChar* name, const xmlChar*, const xmlChar*) {
  Guarded(self, [&](XmlNodeQueue& queue) { queue.AddEndElement(name); });
}

void XmlNodeQueue::OnCharacters(void* self, const xmlChar* bytes, int length) {
  Guarded(self, [&](XmlNodeQueue& queue) { queue.AddText(XmlNodeType::Text, bytes, length); });
}

void XmlNodeQueue::OnCData(void* self, const xmlChar* bytes, int length) {
  Guarded(self, [&](XmlNodeQueue& queue) { queue.AddText(XmlNodeType::CData, bytes, length); });
}

void XmlNodeQueue::OnComment(void* self, const xmlChar*) {
  Guarded(self, [](XmlNodeQueue& queue) { queue.Push(XmlNode{}); });
}

void XmlNodeQueue::OnInstruction(void* self, const xmlChar*, const xmlChar*) {
  Guarded(self, [](XmlNodeQueue& queue) { queue.Push(XmlNode{}); });
}

void XmlNodeQueue::OnDocumentType(void* self, const xmlChar*, const xmlChar*, const xmlChar*) {
  // libxml2 calls this before it reads the declarations inside the brackets, so the parser stops
  // ahead of them.
  static_cast<XmlNodeQueue*>(self)->Refuse(XML_E_DTD_REFUSED);
}

void XmlNodeQueue::OnError(void* self, xmlErrorPtr error) {
  XmlNodeQueue& queue = *static_cast<XmlNodeQueue*>(self);
  // Warnings and recoverable errors leave the position alone; later fatal errors do not move it.
  if (!error || error->level != XML_ERR_FATAL || queue.stopKnown_) return;
  queue.stopKnown_ = true;
  queue.stop_ = XmlPosition{error->line, error->int2};
}

void XmlNodeQueue::AddElement(const xmlChar* name, int namespaceCount, const xmlChar** namespaces, int attributeCount,
                              const xmlChar** attributes) {
  // The parser reports a start tag before it looks for the tag's end; one
  // that breaks off is followed by an error and is not a node.
  const xmlChar* next = parser_->input->cur;
  // The parser still stands at the end of the tag here, which is the one place where "<a/>" and
  // "<a></a>" differ.
  const bool empty = next[0] == '/' && next[1] == '>';
  if (!empty && next[0] != '>') return;
  XmlNode node;
  node.type = XmlNodeType::Element;
  node.name = Wide(name);
  node.empty = empty;
  for (int i = 0; i < namespaceCount; ++i) {
    // Namespaces come as pairs of prefix and URI; a null prefix is the default declaration.
    const xmlChar* prefix = namespaces[2 * i];
    node.attributes.emplace_back(prefix ? Wide(prefix) : L"xmlns", Wide(namespaces[2 * i + 1]));
  }
  for (int i = 0; i < attributeCount; ++i) {
    // Each attribute takes five pointers: local name, prefix, URI, and the begin and end of the
    // value, which is not null-terminated.
    const xmlChar** attribute = attributes + 5 * i;
    node.attributes.emplace_back(Wide(attribute[0]), AttributeValue(attribute[3], attribute[4]));
  }
  Push(std::move(node));
  // One entry per open element, since the parser reports an end for self-closing tags too. For
  // "<a><b/></a>" the entries are false and true; AddEndElement swallows the end of b and queues
  // that of a.
  openElements_.push_back(empty);
}

void XmlNodeQueue::AddEndElement(const xmlChar* name) {
  if (openElements_.empty()) return;
  const bool empty = openElements_.back();
  openElements_.pop_back();
  if (empty) return;
  XmlNode node;
  node.type = XmlNodeType::EndElement;
  node.name = Wide(name);
  Push(std::move(node));
}

void XmlNodeQueue::AddText(XmlNodeType type, const xmlChar* bytes, int length) {
  if (type != textType_) FlushText();
  textType_ = type;
  // The limit covers the whole gathered run, not one piece; exactly kMostTextBytes still passes.
  if (text_.size() + static_cast<std::size_t>(length) > kMostTextBytes) {
    Refuse(XML_E_TEXT_TOO_LONG);
    return;
  }
  text_.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
  // What follows the piece: a piece handed over from the parser's input is
  // followed by the input after it; a piece the parser copied out (or the
  // text of a reference) ends where the parser stands.
  const xmlParserInputPtr input = parser_->input;
  const xmlChar* after = bytes >= input->base && bytes + length <= input->end ? bytes + length : input->cur;
  // Each piece decides anew: in "ab&amp;cd<", "ab" is followed by "&" and stays open, and only
  // "cd" before "<" closes the text.
  textClosed_ = type == XmlNodeType::Text ? after[0] == '<' : after[0] == ']' && after[1] == ']' && after[2] == '>';
}

void XmlNodeQueue::FlushText() {
  if (text_.empty()) return;
  XmlNode node;
  // White space in a CDATA section stays CData; only plain text becomes Whitespace.
  node.type = textType_ == XmlNodeType::Text && IsWhitespace(text_) ? XmlNodeType::Whitespace : textType_;
  node.value = Utf8ToWide(text_);
  nodes_.push_back(std::move(node));
  text_.clear();
  textClosed_ = false;
}

void XmlNodeQueue::Push(XmlNode node) {
  // Pending text precedes the new node in the document, so it must be queued first. A comment thus
  // splits "a<!--x-->b" into two texts.
  FlushText();
  nodes_.push_back(std::move(node));
}

void XmlNodeQueue::Refuse(HRESULT refusal) {
  // The first refusal is kept. After a fatal error the position remains that of the error, even if
  // a refusal follows.
  if (refusal_ == S_OK) refusal_ = refusal;
  if (!stopKnown_) {
    stopKnown_ = true;
    // Read before xmlStopParser, which gives up the current input.
    stop_ = XmlPosition{parser_->input->line, parser_->input->col};
  }
  xmlStopParser(parser_);
}

}  // namespace platform::xml
