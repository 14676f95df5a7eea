/*
 * Keeps one number in an XML document held in memory, and both the getter and the setter reach it
 * through ValueElement. Changes stay in memory until the destructor saves the document. Load
 * replaces the whole document, so it must come before any change that is to last.
 */
#include "YolImHaldenContent/CImSetting.h"

#include <cstdlib>
#include <string>

#include "common/importers/ImporterSettingFile.h"

namespace {

constexpr char kNamespace[] = "http://schemas.zarvo.invalid/sov6browser/YolImHaldenContent/Setting";
constexpr char kValueName[] = "isUseRecordingTotalDuration";

tinyxml2::XMLElement* ChildOrNew(tinyxml2::XMLElement* parent, const char* name) {
  tinyxml2::XMLElement* child = parent->FirstChildElement(name);
  return child ? child : parent->InsertNewChildElement(name);
}

}  // namespace

CImSetting::CImSetting(IJovLogWriter* log, std::wstring path)
    : log_(log), path_(std::move(path)), document_(std::make_shared<tinyxml2::XMLDocument>()) {}

CImSetting::~CImSetting() { SaveImporterSettingDocument(log_.Get(), document_, path_); }

void CImSetting::Load() { document_ = LoadImporterSettingDocument(log_.Get(), path_, kNamespace); }

// Creates what is missing on the way, so even a read can change the document that is saved later.
// Null comes back only when the document has no setting element.
tinyxml2::XMLElement* CImSetting::ValueElement() {
  tinyxml2::XMLElement* setting = ImporterSettingElement(*document_);
  if (!setting) return nullptr;
  tinyxml2::XMLElement* general = ChildOrNew(setting, "general");
  tinyxml2::XMLElement* value = general->FirstChildElement(kValueName);
  if (!value) {
    value = general->InsertNewChildElement(kValueName);
    value->SetText("1");
  }
  return value;
}

INT CImSetting::IsUseRecordingTotalDuration() {
  const tinyxml2::XMLElement* value = ValueElement();
  const tinyxml2::XMLNode* text = value ? value->FirstChild() : nullptr;
  // An element that is empty or starts with something other than text reads as 0, not as the
  // default 1.
  if (!text || !text->ToText()) return 0;
  return static_cast<INT>(std::strtol(text->Value(), nullptr, 10));
}

void CImSetting::SetUseRecordingTotalDuration(INT value) {
  if (tinyxml2::XMLElement* element = ValueElement()) element->SetText(std::to_string(value).c_str());
}
