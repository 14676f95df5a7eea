/*
 * Builds button definitions from the XML of one file. ParseFile loads it and finds the root
 * element, ParseButtons walks the "button" siblings, and ParseButton fills a new object through
 * its setter interface and appends it once all setters have succeeded. The list is only appended
 * to, so a caller can gather several files in one list.
 */
#include "YolFileBrowser/panels/CCustomButtonParser.h"

#include <cctype>
#include <limits>

#include "YolFileBrowser/panels/CCustomButton.h"
#include "common/xml/XmlDocFile.h"
#include "platform/text/Utf.h"

namespace {

const tinyxml2::XMLElement* FirstChild(const tinyxml2::XMLElement& parent, const char* name) {
  return parent.FirstChildElement(name);
}

// GetText gives null for an element without text, so a missing and an empty element both read as
// empty text.
std::wstring TextOf(const tinyxml2::XMLElement& parent, const char* name) {
  const tinyxml2::XMLElement* element = FirstChild(parent, name);
  const char* text = element ? element->GetText() : nullptr;
  return text ? platform::Utf8ToWide(text) : std::wstring();
}

// The elements taken as they stand, an absent one as empty text.
struct TextField {
  const char* element;
  HRESULT (ICustomButtonInfoSetter::*set)(LPCWSTR);
};
// ParseButton runs the setters in this order and stops at the first failure. Another plain text
// element needs only a row here.
constexpr TextField kTextFields[] = {
    {"normalImage", &ICustomButtonInfoSetter::SetNormalImage},
    {"selectImage", &ICustomButtonInfoSetter::SetSelectImage},
    {"overImage", &ICustomButtonInfoSetter::SetOverImage},
    {"disableImage", &ICustomButtonInfoSetter::SetDisableImage},
    {"title", &ICustomButtonInfoSetter::SetTitle},
    {"comment", &ICustomButtonInfoSetter::SetComment},
    {"targetPath", &ICustomButtonInfoSetter::SetTargetPath},
    {"targetOption", &ICustomButtonInfoSetter::SetTargetOption},
};

}  // namespace

int ParseTopOffset(const char* text) {
  if (!text) return 0;
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  if (!std::isdigit(static_cast<unsigned char>(*text))) return 0;
  long long value = 0;
  for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
    value = value * 10 + (*text - '0');
    // Checked after each digit, so value stays far below the long long limit. One above the int
    // maximum is let through because -2147483648 is a valid int.
    if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1) return 0;
  }
  value = negative ? -value : value;
  // Catches 2147483648 without a minus, which the loop let pass.
  if (value > std::numeric_limits<int>::max()) return 0;
  return static_cast<int>(value);
}

CCustomButtonParser::CCustomButtonParser(std::filesystem::path programFolder, IJovLogWriter* log)
    : programFolder_(std::move(programFolder)), log_(log) {}

HRESULT CCustomButtonParser::ParseFile(LPCWSTR path, CustomButtonList& list) const {
  if (!path) return E_FAIL;
  XmlDocumentHolder document;
  if (const HRESULT hr = XmlDocLoadFromFile(log_.Get(), document, path); FAILED(hr)) return hr;
  const tinyxml2::XMLElement* customButton = document->FirstChildElement("customButton");
  if (!customButton) return E_FAIL;
  return ParseButtons(*customButton, list);
}

HRESULT CCustomButtonParser::ParseButtons(const tinyxml2::XMLElement& customButton, CustomButtonList& list) const {
  int count = 0;
  for (const tinyxml2::XMLElement* button = customButton.FirstChildElement("button"); button;
       button = button->NextSiblingElement("button")) {
    // The 1025th element ends the walk with a warning; the result is still S_OK and the 1024
    // before it stay listed.
    if (++count > kMaxButtonsPerFile) {
      log_.Warn(L"custom button file holds more than %d buttons; the rest are ignored", kMaxButtonsPerFile);
      break;
    }
    if (const HRESULT hr = ParseButton(*button, list); FAILED(hr)) return hr;
  }
  return S_OK;
}

HRESULT CCustomButtonParser::ParseButton(const tinyxml2::XMLElement& button, CustomButtonList& list) const {
  platform::ComPtr<ICustomButtonInfo> info;
  if (const HRESULT hr = CreateCustomButton(info.ReleaseAndGetAddressOf(), programFolder_); FAILED(hr)) return hr;
  // The setter is a second interface of the same object, so what it stores is what info later
  // returns.
  platform::ComPtr<ICustomButtonInfoSetter> setter;
  if (const HRESULT hr = info.As(setter); FAILED(hr)) return hr;

  HRESULT hr = S_OK;
  // Set only when the element is present, so the object's own default stands otherwise. The text
  // fields below differ: they are set to empty text when absent.
  if (FirstChild(button, "layout")) hr = setter->SetLayout(TextOf(button, "layout").c_str());
  if (const tinyxml2::XMLElement* offset = FirstChild(button, "topOffset"); offset && SUCCEEDED(hr))
    hr = setter->SetTopOffset(ParseTopOffset(offset->GetText()));
  for (const TextField& field : kTextFields)
    if (SUCCEEDED(hr)) hr = (setter.Get()->*field.set)(TextOf(button, field.element).c_str());
  // A button that did not take every field is not listed half made.
  if (FAILED(hr)) return hr;
  list.push_back(std::move(info));
  return S_OK;
}
