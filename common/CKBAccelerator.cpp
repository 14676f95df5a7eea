/*
 * Keeps the keyboard shortcuts as a list of records that starts as copies of the defaults and
 * takes its keys and modifiers from an XML file. Construction only sets the defaults; the file
 * counts once Load is called. Menu texts and key texts come from a map by command that is derived
 * from the records, so code that changes a record's key, modifiers or command must rebuild the map
 * before the texts are read again.
 */
#include "common/CKBAccelerator.h"

#include <QAction>
#include <QMenu>
#include <cstdlib>
#include <cwctype>

#include "common/KeyNames.h"
#include "common/XmlDocFile.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"

namespace {

constexpr char kNamespace[] = "http://www.zarvo.example/sov5client/KBAccelerator";

// A record of its own, so that a later change of its key does not reach the list it was copied
// from.
std::shared_ptr<_JOV_KB_ACCEL_SETTING> CopyOf(const _JOV_KB_ACCEL_SETTING& record) {
  return std::make_shared<_JOV_KB_ACCEL_SETTING>(record);
}

// The loop ends with the shorter name, and the last comparison holds only if both ended there:
// "key" against "keys" compares the terminator with 's' and fails. The casts keep bytes above 127
// from becoming negative.
bool SameNameIgnoringCase(const char* name, const char* expected) {
  for (; *name && *expected; ++name, ++expected) {
    if (std::towlower(static_cast<unsigned char>(*name)) != std::towlower(static_cast<unsigned char>(*expected))) {
      return false;
    }
  }
  return *name == *expected;
}

// Missing text, or text that does not begin with a number, gives 0, so an empty modifier field
// counts as off.
int DecimalText(const tinyxml2::XMLElement& element) {
  const char* text = element.GetText();
  return text ? static_cast<int>(std::strtol(text, nullptr, 10)) : 0;
}

}  // namespace

// Only works out the path, a null data folder counting as an empty one. The file is not read here.
HRESULT CreateKBAccelerator(IJovKBAccelerator** out, IJovProductPlayerSetting* product, IJovLogWriter* log,
                            const std::wstring& fileName, const JOV_KB_ACCEL_SETTING_LIST& defaults) {
  if (!out || !product) return E_POINTER;
  const wchar_t* dataFolder = product->GetDataFolder();
  const std::wstring path =
      platform::WideFromPath(platform::PathFromWide(dataFolder ? dataFolder : L"") / platform::PathFromWide(fileName));
  return platform::CreateComObject<CKBAccelerator>(out, platform::NoInit{}, product, log, path, defaults);
}

CKBAccelerator::CKBAccelerator(IJovProductPlayerSetting* product, IJovLogWriter* log, std::wstring path,
                               JOV_KB_ACCEL_SETTING_LIST defaults)
    : product_(product), log_(log), path_(std::move(path)), defaults_(std::move(defaults)) {
  ResetToDefault();
}

// Starting from the defaults keeps keys of an earlier load from surviving when the file no longer
// lists them. The result of LoadXml is dropped, so without a readable file the defaults stay and
// the answer is still S_OK. Names and texts are derived again because LoadXml changes keys after
// the reset has derived them.
HRESULT CKBAccelerator::Load() {
  ResetToDefault();
  LoadXml();
  RefreshKeyNames();
  RebuildShortcutTextMap();
  return S_OK;
}

HRESULT CKBAccelerator::LoadXml() {
  log_.Info(L"CKBAccelerator::LoadXml(%s)", path_.c_str());
  XmlDocumentHolder document;
  const HRESULT loaded = XmlDocLoadFromFile(log_.Get(), document, path_);
  if (FAILED(loaded)) return loaded;
  // The declaration comes first; the root is the node after it.
  const tinyxml2::XMLNode* first = document->FirstChild();
  const tinyxml2::XMLElement* root = first && first->NextSibling() ? first->NextSibling()->ToElement() : nullptr;
  const tinyxml2::XMLElement* accelerator =
      root && std::string_view(root->Name()) == "sov5client" ? root->FirstChildElement("kbAccelerator") : nullptr;
  if (!accelerator) {
    log_.Warn(L"KBAccelerator file holds no shortcut list, the defaults stay");
    return E_FAIL;
  }
  const tinyxml2::XMLElement* itemList = accelerator->FirstChildElement("itemList");
  // A file without an item list is valid and changes nothing.
  if (!itemList) return S_OK;
  for (const tinyxml2::XMLElement* item = itemList->FirstChildElement("item"); item;
       item = item->NextSiblingElement()) {
    INT id = -1;
    // Each item starts without modifiers, so one that the file leaves out is off even if the
    // default had it. Key 83 with ctrl 1 becomes the virtual key S with FCONTROL added to the two
    // starting flags.
    ACCEL accel{FVIRTKEY | FNOINVERT, 0, 0};
    for (const tinyxml2::XMLElement* field = item->FirstChildElement(); field; field = field->NextSiblingElement()) {
      const char* name = field->Name();
      const int value = DecimalText(*field);
      if (SameNameIgnoringCase(name, "ID"))
        id = value;
      else if (SameNameIgnoringCase(name, "key"))
        accel.key = static_cast<WORD>(value);
      else if (SameNameIgnoringCase(name, "shift") && value)
        accel.fVirt |= FSHIFT;
      else if (SameNameIgnoringCase(name, "ctrl") && value)
        accel.fVirt |= FCONTROL;
      else if (SameNameIgnoringCase(name, "alt") && value)
        accel.fVirt |= FALT;
    }
    if (id == -1) {
      log_.Warn(L"KBAccelerator ID is not set");
      continue;
    }
    bool matched = false;
    for (const auto& record : current_) {
      if (record->id != id) continue;
      // Only the key and its flags are taken. Save also writes cmd and category, but these always
      // stay as the defaults have them.
      record->accel.fVirt = accel.fVirt;
      record->accel.key = accel.key;
      matched = true;
      break;
    }
    if (!matched) log_.Warn(L"unknown KBAccelerator ID item found : %d.", id);
  }
  return S_OK;
}

HRESULT CKBAccelerator::Save() {
  log_.Info(L"CKBAccelerator::SaveXml(%s)", path_.c_str());
  auto document = std::make_shared<tinyxml2::XMLDocument>();
  // The declaration has to come first, because LoadXml takes the second node as the root.
  document->InsertEndChild(document->NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
  tinyxml2::XMLElement* root = document->NewElement("sov5client");
  root->SetAttribute("xmlns:sov5client", kNamespace);
  root->SetAttribute("version", "1.00");
  document->InsertEndChild(root);
  tinyxml2::XMLElement* itemList = root->InsertNewChildElement("kbAccelerator")->InsertNewChildElement("itemList");
  for (const auto& record : current_) {
    tinyxml2::XMLElement* item = itemList->InsertNewChildElement("item");
    item->InsertNewChildElement("ID")->SetText(record->id);
    item->InsertNewChildElement("cmd")->SetText(record->accel.cmd);
    item->InsertNewChildElement("key")->SetText(record->accel.key);
    item->InsertNewChildElement("shift")->SetText((record->accel.fVirt & FSHIFT) ? 1 : 0);
    item->InsertNewChildElement("ctrl")->SetText((record->accel.fVirt & FCONTROL) ? 1 : 0);
    item->InsertNewChildElement("alt")->SetText((record->accel.fVirt & FALT) ? 1 : 0);
    item->InsertNewChildElement("category")->SetText(record->category);
  }
  return XmlDocSaveToFile(log_.Get(), document, path_);
}

HRESULT CKBAccelerator::ResetToDefault() {
  current_.clear();
  for (const auto& record : defaults_) current_.push_back(CopyOf(*record));
  RefreshKeyNames();
  RebuildShortcutTextMap();
  return S_OK;
}

// The list holds shared pointers, so the caller and this object now share the records;
// CopySettingsTo passes copies for that reason. Key names are taken as they come, only the text
// map is rebuilt.
HRESULT CKBAccelerator::SetSettings(const JOV_KB_ACCEL_SETTING_LIST& list) {
  current_ = list;
  RebuildShortcutTextMap();
  return S_OK;
}

// The records are shared, not copied. A key changed through this list shows here at once, but the
// text map follows only with a call such as SetSettings.
HRESULT CKBAccelerator::GetSettings(JOV_KB_ACCEL_SETTING_LIST& list) {
  list = current_;
  return S_OK;
}

// The mask selects by shared bits: mask 3 takes a record of category 2, mask 4 leaves it out, and
// a record of category 0 is never taken.
HRESULT CKBAccelerator::GetAccelerators(UINT categoryMask, std::vector<ACCEL>& accelerators) {
  accelerators.clear();
  for (const auto& record : current_) {
    if (static_cast<UINT>(record->category) & categoryMask) accelerators.push_back(record->accel);
  }
  return S_OK;
}

HRESULT CKBAccelerator::UpdateMenuText(QMenu* menu) {
  if (!menu) return S_FALSE;
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    // An entry that opens a submenu keeps its own text; only the entries inside are updated.
    if (QMenu* sub = action->menu()) {
      UpdateMenuText(sub);
      continue;
    }
    const auto found = shortcutTexts_.find(action->data().toUInt());
    if (found == shortcutTexts_.end()) continue;
    const QString text = action->text();
    // Cutting at the first tab removes an older shortcut, so repeated calls replace it instead of
    // adding another.
    const QString plain = text.left(text.indexOf(u'\t') < 0 ? text.size() : text.indexOf(u'\t'));
    action->setText(plain + u'\t' + QString::fromStdWString(found->second));
  }
  return S_OK;
}

std::wstring CKBAccelerator::GetKeyText(UINT command) {
  const auto found = shortcutTexts_.find(command);
  return found == shortcutTexts_.end() ? std::wstring() : found->second;
}

// The factory puts the data folder in front again, so it gets only the file name. The copy starts
// with the defaults, then receives the current records, and is handed out only if both steps
// succeed.
HRESULT CKBAccelerator::Clone(IJovKBAccelerator** copy) {
  if (!copy) return E_POINTER;
  platform::ComPtr<IJovKBAccelerator> made;
  const HRESULT created =
      CreateKBAccelerator(made.ReleaseAndGetAddressOf(), product_.Get(), log_.Get(),
                          platform::WideFromPath(platform::PathFromWide(path_).filename()), defaults_);
  if (FAILED(created)) return created;
  const HRESULT copied = CopySettingsTo(made.Get());
  if (FAILED(copied)) return copied;
  *copy = made.Detach();
  return S_OK;
}

HRESULT CKBAccelerator::CopySettingsTo(IJovKBAccelerator* other) {
  if (!other) return E_POINTER;
  JOV_KB_ACCEL_SETTING_LIST copies;
  for (const auto& record : current_) copies.push_back(CopyOf(*record));
  return other->SetSettings(copies);
}

void CKBAccelerator::RefreshKeyNames() {
  for (const auto& record : current_) record->keyName = VirtualKeyToText(record->accel.key);
}

void CKBAccelerator::RebuildShortcutTextMap() {
  shortcutTexts_.clear();
  for (const auto& record : current_) {
    std::wstring text = FormatShortcutText(record->accel);
    // emplace keeps the first entry, so when two records share a command, the earlier one gives
    // the text. A record without text is left out and does not block a later one.
    if (!text.empty()) shortcutTexts_.emplace(record->accel.cmd, std::move(text));
  }
}
