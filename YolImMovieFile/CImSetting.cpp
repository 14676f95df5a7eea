#include "YolImMovieFile/CImSetting.h"

#include <string>

namespace {

constexpr char kRoot[] = "sov6browser";
constexpr char kNamespace[] = "http://schemas.zarvo.invalid/sov6browser/YolImMovieFile/Setting";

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
