#include "common/exporters/CExSetting.h"

#include <new>
#include <utility>

#include "common/exporters/UserMediaFolders.h"
#include "common/xml/XmlText.h"
#include "platform/text/Utf.h"

using tinyxml2::XMLElement;

namespace {

constexpr wchar_t kDefaultEncodePreset[] = L"{59694DE6-0407-48B9-9BCD-A61EDC69EE30}";

template <typename Body>
HRESULT Guarded(Body body) noexcept {
  try {
    body();
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

}  // namespace

const ExSettingKind kEncodeExSetting{"http://schemas.zarvo.invalid/sov5client/JovExEncode/Setting", UserVideosFolder};
const ExSettingKind kProxyStillExSetting{"http://schemas.zarvo.invalid/sov5client/JovExProxyStill/Setting",
                                         UserPicturesFolder};
const ExSettingKind kCopyExSetting{"http://schemas.zarvo.invalid/sov5client/JovExCopy/Setting", UserPicturesFolder};

CExSetting::CExSetting(IJovLogWriter* log, std::wstring path, const ExSettingKind& kind)
    : path_(std::move(path)), kind_(kind), document_(log, "sov5client", kind.namespaceUrl) {}

CExSetting::~CExSetting() { (void)Save(); }  // on the way out; the document logs a failed save

void CExSetting::Load() noexcept {
  document_.Load(path_);
  loaded_ = true;
}

HRESULT CExSetting::Save() noexcept {
  // A document never loaded would replace the file with an empty one.
  if (!loaded_) return E_UNEXPECTED;
  return document_.Save();
}

XMLElement* CExSetting::GetGeneral() noexcept {
  XMLElement* general = nullptr;
  Guarded([&] { general = document_.Section("general"); });
  return general;
}

INT CExSetting::GetInt(XMLElement* parent, const char* name, INT defaultValue) noexcept {
  INT value = defaultValue;
  if (parent) Guarded([&] { value = CSettingDocument::ChildInt(parent, name, defaultValue); });
  return value;
}

std::wstring CExSetting::GetText(XMLElement* parent, const char* name, std::wstring_view defaultValue) noexcept {
  std::wstring value;
  const HRESULT hr = Guarded([&] {
    value = parent ? Utf8StringToWide(CSettingDocument::ChildText(parent, name, platform::WideToUtf8(defaultValue)))
                   : std::wstring(defaultValue);
  });
  return SUCCEEDED(hr) ? value : std::wstring();
}

HRESULT CExSetting::SetInt(XMLElement* parent, const char* name, INT value) noexcept {
  if (!parent) return E_POINTER;
  return Guarded([&] { CSettingDocument::SetChildInt(parent, name, value); });
}

HRESULT CExSetting::SetText(XMLElement* parent, const char* name, std::wstring_view value) noexcept {
  if (!parent) return E_POINTER;
  return Guarded([&] { CSettingDocument::SetChildText(parent, name, platform::WideToUtf8(value)); });
}

std::wstring CExSetting::GetLastEncodePreset() noexcept {
  return GetText(GetGeneral(), "lastEncodePreset", kDefaultEncodePreset);
}

std::wstring CExSetting::GetDestFolder() noexcept {
  XMLElement* general = GetGeneral();
  // The desktop is asked only when the element is missing.
  if (general && general->FirstChildElement("destFolder")) return GetText(general, "destFolder", L"");
  std::wstring folder;
  Guarded([&] { folder = kind_.defaultDestFolder(); });
  return GetText(general, "destFolder", folder);
}

HRESULT CExSetting::SetDestFolder(std::wstring_view folder) noexcept {
  return SetText(GetGeneral(), "destFolder", folder);
}

std::wstring CExSetting::GetLastFixedDestFolderPresetName() noexcept {
  return GetText(GetGeneral(), "lastFixedDestFolderPresetName", L"");
}

XMLElement* CExSetting::GetPresetList() noexcept {
  XMLElement* general = GetGeneral();
  XMLElement* list = nullptr;
  if (general) Guarded([&] { list = CSettingDocument::Child(general, "presetList"); });
  return list;
}

HRESULT CExSetting::ReadPresets(std::vector<ExPresetRow>& rows) noexcept {
  XMLElement* list = GetPresetList();
  if (!list) return E_OUTOFMEMORY;
  return Guarded([&] {
    for (XMLElement* preset = list->FirstChildElement("preset"); preset;
         preset = preset->NextSiblingElement("preset")) {
      ExPresetRow row;
      row.presetName = Utf8StringToWide(CSettingDocument::ChildText(preset, "presetName", ""));
      row.fileName = Utf8StringToWide(CSettingDocument::ChildText(preset, "fileName", ""));
      row.enable = CSettingDocument::ChildInt(preset, "enable", 1);
      rows.push_back(std::move(row));
    }
  });
}

HRESULT CExSetting::AddPreset(XMLElement* presetList, const ExPresetRow& row) noexcept {
  if (!presetList) return E_POINTER;
  return Guarded([&] {
    XMLElement* preset = presetList->InsertNewChildElement("preset");
    preset->InsertNewChildElement("presetName")->SetText(platform::WideToUtf8(row.presetName).c_str());
    preset->InsertNewChildElement("fileName")->SetText(platform::WideToUtf8(row.fileName).c_str());
    preset->InsertNewChildElement("enable")->SetText(row.enable);
  });
}

std::wstring ExporterSettingPath(IJovProductPlayerSetting* product, std::wstring_view libraryName) {
  const wchar_t* folder = product ? product->GetDataFolder() : nullptr;
  if (!folder || !*folder || libraryName.empty()) return {};
  std::wstring path(folder);
  if (path.back() != L'/') path += L'/';
  return path + L"Exporter/" + std::wstring(libraryName) + L".xml";
}

std::shared_ptr<CExSetting> CreateExSetting(IJovLogWriter* log, std::wstring path, const ExSettingKind& kind) noexcept {
  try {
    auto setting = std::make_shared<CExSetting>(log, std::move(path), kind);
    setting->Load();
    return setting;
  } catch (...) {
    return nullptr;
  }
}
