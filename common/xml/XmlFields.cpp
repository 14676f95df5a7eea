/*
 * Finds child elements by name, reads their text as integers and writes integers back; reading
 * falls back to 0 instead of reporting an error, so a caller can't tell a stored 0 from absent or
 * unreadable text.
 */
#include "common/xml/XmlFields.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <limits>

#include <tinyxml2.h>

using tinyxml2::XMLElement;

bool XmlNameIs(const XMLElement* element, std::string_view name) {
  const std::string_view own = element->Name();
  // The four-iterator form also compares lengths, so a mere prefix doesn't match. The casts keep
  // bytes above 0x7F from reaching tolower as negative values, which is undefined.
  return std::equal(own.begin(), own.end(), name.begin(), name.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

XMLElement* FirstXmlChild(XMLElement* parent, std::string_view name) {
  if (!parent) return nullptr;
  for (XMLElement* child = parent->FirstChildElement(); child; child = child->NextSiblingElement())
    if (XmlNameIs(child, name)) return child;
  return nullptr;
}

INT64 ReadXmlNumber(const XMLElement* element, XmlPlusSign plus) {
  const char* text = element->GetText();
  if (!text) return 0;
  std::string_view view(text);
  const auto first = view.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return 0;
  view.remove_prefix(first);
  // from_chars takes a minus sign but no plus, so an accepted plus must go first.
  if (plus == XmlPlusSign::Accepted && !view.empty() && view.front() == '+') view.remove_prefix(1);
  INT64 value = 0;
  // Parsing stops at the first character that doesn't fit: "12px" gives 12, while a number beyond
  // 64 bits sets error and becomes 0.
  const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
  return error == std::errc() ? value : 0;
}

INT ReadXmlInt32(const XMLElement* element, XmlPlusSign plus) {
  const INT64 value = ReadXmlNumber(element, plus);
  return value < std::numeric_limits<INT>::min() || value > std::numeric_limits<INT>::max() ? 0
                                                                                            : static_cast<INT>(value);
}

void AddXmlNumber(XMLElement* parent, const char* name, INT64 value) {
  parent->InsertNewChildElement(name)->SetText(static_cast<int64_t>(value));
}
