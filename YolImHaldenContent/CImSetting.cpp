#include "YolImHaldenContent/CImSetting.h"

#include <cstdlib>
#include <string>

namespace {

constexpr char kRoot[] = "sov6browser";
constexpr char kNamespace[] = "http://schemas.zarvo.invalid/sov6browser/YolImHaldenContent/Setting";
constexpr char kValueName[] = "isUseRecordingTotalDuration";

tinyxml2::XMLElement* ChildOrNew(tinyxml2::XMLElement* parent, const char* name) {
  tinyxml2::XMLElement* child = parent->FirstChildElement(name);
  return child ? child : parent->InsertNewChildElement(name);
}

}  // namespace

CImSetting::CImSetting(IJovLogWriter* log, std::wstring path)
    : log_(log), path_(std::move(path)), document_(std::make_shared<tinyxml2::XMLDocument>()) {}

CImSetting::~CImSetting() {
  log_.Info(L"save setting : %s", path_.c_str());
  if (!path_.empty()) XmlDocSaveToFile(log_.Get(), document_, path_);
}

void CImSetting::Load() {
  log_.Info(L"load setting : %s", path_.c_str());
  XmlDocumentHolder loaded;
  if (SUCCEEDED(XmlDocLoadFromFile(log_.Get(), loaded, path_)) && loaded) {
    // The first node is the declaration, the second the root.
    const tinyxml2::XMLNode* first = loaded->FirstChild();
    const tinyxml2::XMLNode* second = first ? first->NextSibling() : nullptr;
    const tinyxml2::XMLElement* root = second ? second->ToElement() : nullptr;
    if (first && first->ToDeclaration() && root && std::string(root->Name()) == kRoot &&
        root->FirstChildElement("setting")) {
      document_ = loaded;
      return;
    }
  }
  MakeDefaultDocument();
}

void CImSetting::MakeDefaultDocument() {
  auto document = std::make_shared<tinyxml2::XMLDocument>();
  document->InsertEndChild(document->NewDeclaration());
  tinyxml2::XMLElement* root = document->NewElement(kRoot);
  root->SetAttribute((std::string("xmlns:") + kRoot).c_str(), kNamespace);
  root->SetAttribute("version", "1.00");
  document->InsertEndChild(root);
  root->InsertNewChildElement("setting");
  document_ = document;
}

tinyxml2::XMLElement* CImSetting::ValueElement() {
  tinyxml2::XMLElement* root = document_->FirstChildElement(kRoot);
  tinyxml2::XMLElement* setting = root ? root->FirstChildElement("setting") : nullptr;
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
  if (!text || !text->ToText()) return 0;
  return static_cast<INT>(std::strtol(text->Value(), nullptr, 10));
}

void CImSetting::SetUseRecordingTotalDuration(INT value) {
  if (tinyxml2::XMLElement* element = ValueElement()) element->SetText(std::to_string(value).c_str());
}
