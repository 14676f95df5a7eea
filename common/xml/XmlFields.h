#pragma once
// The field reads and writes of the player's XML files (the in/out and the
// user-marker files). Element names are compared without regard to case:
// other programs write these files too.

#include <string_view>

#include "platform/win/Types.h"

namespace tinyxml2 {
class XMLElement;
}

bool XmlNameIs(const tinyxml2::XMLElement* element, std::string_view name);

// The first child of parent named name; null for a null parent.
tinyxml2::XMLElement* FirstXmlChild(tinyxml2::XMLElement* parent, std::string_view name);

// Whether a number's text may start with "+".
enum class XmlPlusSign { Refused, Accepted };

// Missing or non-numeric text, leading blanks aside, reads as 0.
INT64 ReadXmlNumber(const tinyxml2::XMLElement* element, XmlPlusSign plus);
// 0 as well for a number outside 32 bits.
INT ReadXmlInt32(const tinyxml2::XMLElement* element, XmlPlusSign plus);

void AddXmlNumber(tinyxml2::XMLElement* parent, const char* name, INT64 value);
