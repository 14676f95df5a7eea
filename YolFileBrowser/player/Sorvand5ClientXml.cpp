/*
 * Makes the root and child elements of the exchange files and reads them back leniently. Writers
 * start from NewSorvand5ClientDocument and append children below the root it hands out; readers
 * get the root from Sorvand5ClientRoot, then match child names without regard to case and take
 * numbers through ParseNumber, which gives 0 instead of an error.
 */
#include "YolFileBrowser/player/Sorvand5ClientXml.h"

#include <strings.h>

#include <charconv>
#include <cstring>

#include "common/xml/XmlText.h"

namespace {

constexpr const char* kRootName = "sov5client";
constexpr const char* kNamespaceHost = "http://www.zarvo.com";

// Trims blanks at both ends and drops a leading plus, which from_chars does not accept. The whole
// rest must be the number: " +42 " gives 42, while "12abc" stops before the end and gives 0, as
// does 3000000000 read as INT. A caller cannot tell such a 0 from a written one.
template <typename Number>
Number ParseNumber(const tinyxml2::XMLElement* element) {
  const char* text = element ? element->GetText() : nullptr;
  if (!text) return 0;
  while (*text == ' ' || *text == '\t' || *text == '\r' || *text == '\n') ++text;
  const char* end = text + std::strlen(text);
  while (end > text && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r' || end[-1] == '\n')) --end;
  if (text < end && *text == '+') ++text;
  Number value = 0;
  const auto [stop, error] = std::from_chars(text, end, value);
  if (error != std::errc() || stop != end) return 0;
  return value;
}

}  // namespace

// The element given through root belongs to the document, so the caller must keep the returned
// holder for as long as it uses root.
XmlDocumentHolder NewSorvand5ClientDocument(const char* namespacePath, tinyxml2::XMLElement** root) {
  auto document = std::make_shared<tinyxml2::XMLDocument>();
  document->InsertEndChild(document->NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
  tinyxml2::XMLElement* element = document->NewElement(kRootName);
  element->SetAttribute("xmlns:sov5client", (std::string(kNamespaceHost) + namespacePath).c_str());
  element->SetAttribute("version", "1.00");
  document->InsertEndChild(element);
  *root = element;
  return document;
}

tinyxml2::XMLElement* Sorvand5ClientRoot(tinyxml2::XMLDocument& document) {
  tinyxml2::XMLNode* first = document.FirstChild();
  tinyxml2::XMLNode* next = first ? first->NextSibling() : nullptr;
  tinyxml2::XMLElement* root = next ? next->ToElement() : nullptr;
  if (!root || std::strcmp(root->Name(), kRootName) != 0) return nullptr;
  return root;
}

bool ElementNameIs(const tinyxml2::XMLElement* element, const char* name) {
  return strcasecmp(element->Name(), name) == 0;
}

INT ElementInt(const tinyxml2::XMLElement* element) { return ParseNumber<INT>(element); }

LONGLONG ElementInt64(const tinyxml2::XMLElement* element) { return ParseNumber<LONGLONG>(element); }

std::wstring ElementWideText(const tinyxml2::XMLElement* element, size_t maxLength) {
  std::wstring text = Utf8ToWide(element->GetText());
  if (text.size() > maxLength) text.resize(maxLength);
  return text;
}

void AppendTextElement(tinyxml2::XMLElement* parent, const char* name, const std::string& text) {
  tinyxml2::XMLElement* child = parent->InsertNewChildElement(name);
  child->SetText(text.c_str());
}

void AppendIntElement(tinyxml2::XMLElement* parent, const char* name, LONGLONG value) {
  AppendTextElement(parent, name, std::to_string(value));
}
