#pragma once
// What the in/out and user-marker exchange files share: the document with
// its "sov5client" root, the check of a loaded root, and the tolerant reading
// of child elements (names without regard to case, numbers that do not
// parse read as 0).

#include <string>

#include <tinyxml2.h>

#include "common/xml/XmlDocFile.h"
#include "platform/win/Types.h"

// A new document holding the declaration and the root element, whose
// namespace URL ends in the given path.
XmlDocumentHolder NewSorvand5ClientDocument(const char* namespacePath, tinyxml2::XMLElement** root);

// The root of a loaded exchange file: the node right after the document's
// first node, when it is an element named exactly "sov5client"; else null.
tinyxml2::XMLElement* Sorvand5ClientRoot(tinyxml2::XMLDocument& document);

bool ElementNameIs(const tinyxml2::XMLElement* element, const char* name);

// The element's text as a decimal number; 0 without text, for a text that
// is not a whole number, or for one out of range.
INT ElementInt(const tinyxml2::XMLElement* element);
LONGLONG ElementInt64(const tinyxml2::XMLElement* element);

// The element's text converted to wide text, cut to maxLength characters.
std::wstring ElementWideText(const tinyxml2::XMLElement* element, size_t maxLength);

// Appends <name>text</name> to parent.
void AppendTextElement(tinyxml2::XMLElement* parent, const char* name, const std::string& text);
void AppendIntElement(tinyxml2::XMLElement* parent, const char* name, LONGLONG value);
