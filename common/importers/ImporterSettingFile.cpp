/*
 * Loads and saves an importer's XML settings and finds the element that holds its values. A loaded
 * document is taken only when it passes the layout check; otherwise a default is built in memory,
 * and the disk stays untouched until the save call. The default is made to pass that same check,
 * so either way the result has a "setting" element to look up.
 */
#include "common/importers/ImporterSettingFile.h"

#include <memory>
#include <string>

#include "common/log/JovLog.h"

namespace {

constexpr char kRoot[] = "sov6browser";

// Goes by position: a comment node between declaration and root already fails the check. The
// root's version and namespace are not compared.
bool HasSettingLayout(const tinyxml2::XMLDocument& document) {
  // The first node is the declaration, the second the root.
  const tinyxml2::XMLNode* first = document.FirstChild();
  const tinyxml2::XMLNode* second = first ? first->NextSibling() : nullptr;
  const tinyxml2::XMLElement* root = second ? second->ToElement() : nullptr;
  return first && first->ToDeclaration() && root && std::string(root->Name()) == kRoot &&
         root->FirstChildElement("setting");
}

XmlDocumentHolder MakeDefaultDocument(const char* settingNamespace) {
  auto document = std::make_shared<tinyxml2::XMLDocument>();
  document->InsertEndChild(document->NewDeclaration());
  tinyxml2::XMLElement* root = document->NewElement(kRoot);
  root->SetAttribute((std::string("xmlns:") + kRoot).c_str(), settingNamespace);
  root->SetAttribute("version", "1.00");
  document->InsertEndChild(root);
  root->InsertNewChildElement("setting");
  return document;
}

}  // namespace

XmlDocumentHolder LoadImporterSettingDocument(IJovLogWriter* log, std::wstring_view path,
                                              const char* settingNamespace) {
  const std::wstring text(path);
  CJovLog(log).Info(L"load setting : %s", text.c_str());
  XmlDocumentHolder loaded;
  // The holder is tested before the layout check because that check takes a reference.
  if (SUCCEEDED(XmlDocLoadFromFile(log, loaded, path)) && loaded && HasSettingLayout(*loaded)) return loaded;
  return MakeDefaultDocument(settingNamespace);
}

void SaveImporterSettingDocument(IJovLogWriter* log, const XmlDocumentHolder& document, std::wstring_view path) {
  const std::wstring text(path);
  CJovLog(log).Info(L"save setting : %s", text.c_str());
  if (!path.empty()) (void)XmlDocSaveToFile(log, document, path);  // a failed save is logged there
}

tinyxml2::XMLElement* ImporterSettingElement(tinyxml2::XMLDocument& document) {
  tinyxml2::XMLElement* root = document.FirstChildElement(kRoot);
  return root ? root->FirstChildElement("setting") : nullptr;
}
