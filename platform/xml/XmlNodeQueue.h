#pragma once
// Turns the events of libxml2's push parser into the nodes a pull reader
// reports, and queues each node once it is complete: a start tag with its
// attributes once its ">" has been seen, a text once markup follows it
// (consecutive pieces of one text become one node), so that whatever the
// parser read before an error or a cut in the file can still be reported.
// Entities are not replaced: the parser refuses any but XML's own five.

#include <libxml/parser.h>

#include <deque>
#include <string>
#include <vector>

#include "platform/xml/XmlNode.h"

namespace platform::xml {

class XmlNodeQueue {
 public:
  // The callbacks to make the parser with, this queue being its user data.
  static xmlSAXHandler Callbacks();
  void Attach(xmlParserCtxtPtr parser) { parser_ = parser; }

  [[nodiscard]] bool Pop(XmlNode& node);

  // After the parser's last event: a text that was still open is queued
  // when markup followed it, and dropped when the input broke off inside it.
  void Finish();

  // What stopped the parser besides an error of its own: a document type
  // declaration (XML_E_DTD_REFUSED), a text too long (XML_E_TEXT_TOO_LONG)
  // or memory running out (E_OUTOFMEMORY); S_OK when nothing did.
  [[nodiscard]] HRESULT Refusal() const { return refusal_; }
  // Where the refusal, or else the parser's first fatal error, happened.
  XmlPosition StopPosition() const { return stop_; }

 private:
  static void OnStartElement(void* self, const xmlChar* name, const xmlChar* prefix, const xmlChar* uri,
                             int namespaceCount, const xmlChar** namespaces, int attributeCount, int defaultedCount,
                             const xmlChar** attributes);
  static void OnEndElement(void* self, const xmlChar* name, const xmlChar* prefix, const xmlChar* uri);
  static void OnCharacters(void* self, const xmlChar* bytes, int length);
  static void OnCData(void* self, const xmlChar* bytes, int length);
  static void OnComment(void* self, const xmlChar* text);
  static void OnInstruction(void* self, const xmlChar* target, const xmlChar* data);
  static void OnDocumentType(void* self, const xmlChar* name, const xmlChar* publicId, const xmlChar* systemId);
  static void OnError(void* self, xmlErrorPtr error);

  template <typename Work>
  static void Guarded(void* self, Work&& work) noexcept;

  void AddElement(const xmlChar* name, int namespaceCount, const xmlChar** namespaces, int attributeCount,
                  const xmlChar** attributes);
  void AddEndElement(const xmlChar* name);
  void AddText(XmlNodeType type, const xmlChar* bytes, int length);
  void FlushText();
  void Push(XmlNode node);
  void Refuse(HRESULT refusal);

  xmlParserCtxtPtr parser_ = nullptr;
  std::deque<XmlNode> nodes_;
  // Whether each open element closed itself, innermost last.
  std::vector<bool> openElements_;
  // The text being gathered, in UTF-8, and whether markup came right after
  // its last piece.
  XmlNodeType textType_ = XmlNodeType::Text;
  std::string text_;
  bool textClosed_ = false;
  HRESULT refusal_ = S_OK;
  bool stopKnown_ = false;
  XmlPosition stop_;
};

}  // namespace platform::xml
