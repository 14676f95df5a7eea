/*
 * Keeps the keyboard shortcuts in a working list, current_, which starts as a copy of defaults_,
 * takes changes from an XML file or from SetSettings, and is written out by Save. Load resets the
 * list, lets LoadXml and ReadItem overwrite keys and modifiers, then refreshes the key names and
 * shortcutTexts_, the map by command that UpdateMenuText and GetKeyText read. Whatever changes a
 * key has to rebuild that map. fileLeftAlone_ carries a failed read over to Save, so that a file
 * which could be neither read nor moved aside is not overwritten.
 */
#include "common/ui/CKBAccelerator.h"

#include <QAction>
#include <QMenu>
#include <algorithm>
#include <cstdlib>
#include <cwctype>

#include "common/files/RefusedFile.h"
#include "common/ui/KeyNames.h"
#include "common/xml/XmlDocFile.h"
#include "platform/com/Boundary.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"

namespace {

constexpr char kNamespace[] = "http://www.zarvo.example/sov5client/KBAccelerator";

// The lists hold shared pointers, so copying a list alone would leave both sides editing the same
// records.
std::shared_ptr<_JOV_KB_ACCEL_SETTING> CopyOf(const _JOV_KB_ACCEL_SETTING& record) {
  return std::make_shared<_JOV_KB_ACCEL_SETTING>(record);
}

bool SameNameIgnoringCase(const char* name, const char* expected) {
  for (; *name && *expected; ++name, ++expected) {
    if (std::towlower(static_cast<unsigned char>(*name)) != std::towlower(static_cast<unsigned char>(*expected))) {
      return false;
    }
  }
  return *name == *expected;
}

// Virtual-key codes run from 1 to 0xFE; 0 marks an unassigned entry.
constexpr LONGLONG kHighestVirtualKey = 0xFE;

// The leading decimal number of the element's text, 0 without one; numbers
// beyond 64 bits read as the nearest 64-bit value, which no range admits.
LONGLONG DecimalText(const tinyxml2::XMLElement& element) {
  const char* text = element.GetText();
  return text ? std::strtoll(text, nullptr, 10) : 0;
}

}  // namespace

HRESULT CreateKBAccelerator(IJovKBAccelerator** out, IJovProductPlayerSetting* product, IJovLogWriter* log,
                            const std::wstring& fileName, const JOV_KB_ACCEL_SETTING_LIST& defaults) {
  if (!out || !product) return E_POINTER;
  const wchar_t* dataFolder = product->GetDataFolder();
  const std::wstring path =
      platform::WideFromPath(platform::PathFromWide(dataFolder ? dataFolder : L"") / platform::PathFromWide(fileName));
  return platform::CreateComObject<CKBAccelerator>(out, platform::NoInit{}, product, log, path, defaults);
}

std::shared_ptr<_JOV_KB_ACCEL_SETTING> MakeDefaultKBAccelSetting(INT id, const ACCEL& accel, INT category,
                                                                 const std::wstring& commandText) {
  auto record = std::make_shared<_JOV_KB_ACCEL_SETTING>();
  record->id = id;
  record->accel = accel;
  record->category = category;
  record->keyName = GetKeyName(accel.key);
  // Standard commands carry "\n" where others carry "\r\n"; a text with
  // neither is both the name and the description.
  const std::size_t split = commandText.find(L'\n');
  if (split == std::wstring::npos) {
    record->commandName = commandText;
    record->commandDescription = commandText;
  } else {
    // For Open\r\nOpens a file, \n is at 5 and \r at 4, so the name is the first 4 characters and
    // the description starts at 6.
    const bool crlf = split > 0 && commandText[split - 1] == L'\r';
    record->commandName = commandText.substr(0, crlf ? split - 1 : split);
    record->commandDescription = commandText.substr(split + 1);
  }
  return record;
}

CKBAccelerator::CKBAccelerator(IJovProductPlayerSetting* product, IJovLogWriter* log, std::wstring path,
                               JOV_KB_ACCEL_SETTING_LIST defaults)
    : product_(product), log_(log), path_(std::move(path)), defaults_(std::move(defaults)) {
  // Fills current_ and the map at once, so the object answers with the defaults even before Load.
  ResetToDefault();
}

HRESULT CKBAccelerator::Load() noexcept try {
  ResetToDefault();
  // A file that cannot be read is logged there, and the defaults stay.
  (void)LoadXml();
  // ReadItem changes accel alone; the names and menu texts still describe the defaults until these
  // two calls.
  RefreshKeyNames();
  RebuildShortcutTextMap();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CKBAccelerator::LoadXml() {
  log_.Info(L"CKBAccelerator::LoadXml(%s)", path_.c_str());
  // Each load decides anew whether Save may write.
  fileLeftAlone_ = false;
  XmlDocumentHolder document;
  const HRESULT loaded = XmlDocLoadFromFile(log_.Get(), document, path_);
  // E_FAIL goes on to the refused-file path below, which tries to move the file aside; any other
  // failure leaves it in place and blocks saving.
  if (FAILED(loaded) && loaded != E_FAIL) {
    log_.Error(L"KBAccelerator file cannot be read, the defaults stay and it is not saved over : %s", path_.c_str());
    fileLeftAlone_ = true;
    return loaded;
  }
  const tinyxml2::XMLElement* root = SUCCEEDED(loaded) ? document->RootElement() : nullptr;
  const tinyxml2::XMLElement* accelerator =
      root && std::string_view(root->Name()) == "sov5client" ? root->FirstChildElement("kbAccelerator") : nullptr;
  if (!accelerator) {
    if (SUCCEEDED(loaded)) log_.Warn(L"KBAccelerator file holds no shortcut list, the defaults stay");
    KeepRefusedFile();
    return E_FAIL;
  }
  const tinyxml2::XMLElement* itemList = accelerator->FirstChildElement("itemList");
  if (!itemList) return S_OK;
  for (const tinyxml2::XMLElement* item = itemList->FirstChildElement("item"); item;
       item = item->NextSiblingElement()) {
    ReadItem(*item);
  }
  return S_OK;
}

// Applies one item to the record with the same ID. The cmd and category elements that Save writes
// are not read, so both keep their default values. Key 0 is accepted and leaves the entry
// unassigned.
void CKBAccelerator::ReadItem(const tinyxml2::XMLElement& item) {
  LONGLONG id = -1;
  LONGLONG key = 0;
  // Modifiers start cleared, not from the default: an item with ctrl 1 and no shift element loses
  // a default Shift. Values are gathered first and applied after the loop, so the order of the
  // elements does not matter.
  BYTE modifiers = FVIRTKEY | FNOINVERT;
  for (const tinyxml2::XMLElement* field = item.FirstChildElement(); field; field = field->NextSiblingElement()) {
    const char* name = field->Name();
    const LONGLONG value = DecimalText(*field);
    if (SameNameIgnoringCase(name, "ID"))
      id = value;
    else if (SameNameIgnoringCase(name, "key"))
      key = value;
    else if (SameNameIgnoringCase(name, "shift") && value)
      modifiers |= FSHIFT;
    else if (SameNameIgnoringCase(name, "ctrl") && value)
      modifiers |= FCONTROL;
    else if (SameNameIgnoringCase(name, "alt") && value)
      modifiers |= FALT;
  }
  // Stands for an item without an ID element; an ID whose text is no number reads as 0 and goes on
  // to the lookup.
  if (id == -1) {
    log_.Warn(L"KBAccelerator ID is not set");
    return;
  }
  const auto found =
      std::find_if(current_.begin(), current_.end(), [id](const auto& record) { return record->id == id; });
  if (found == current_.end()) {
    log_.Warn(L"unknown KBAccelerator ID item found : %I64d.", id);
    return;
  }
  // The file is outside input: a key no keyboard sends would make an entry
  // that cannot be typed nor shown.
  if (key < 0 || key > kHighestVirtualKey) {
    log_.Warn(L"KBAccelerator key out of range : %I64d (ID %I64d), the default stays", key, id);
    return;
  }
  (*found)->accel.fVirt = modifiers;
  (*found)->accel.key = static_cast<WORD>(key);
}

// Moves the file aside so that a later Save can write to the path. Success with an empty name logs
// nothing; failure sets the flag that makes Save refuse.
void CKBAccelerator::KeepRefusedFile() {
  std::wstring kept;
  if (!MoveRefusedFileAside(path_, kept)) {
    log_.Error(L"KBAccelerator file not accepted and cannot be kept, it is not saved over : %s", path_.c_str());
    fileLeftAlone_ = true;
  } else if (!kept.empty()) {
    log_.Warn(L"KBAccelerator file not accepted, kept as : %s", kept.c_str());
  }
}

HRESULT CKBAccelerator::Save() noexcept try {
  log_.Info(L"CKBAccelerator::SaveXml(%s)", path_.c_str());
  if (fileLeftAlone_) {
    log_.Error(L"KBAccelerator file not saved, it was neither read nor kept : %s", path_.c_str());
    return E_ACCESSDENIED;
  }
  auto document = std::make_shared<tinyxml2::XMLDocument>();
  document->InsertEndChild(document->NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
  tinyxml2::XMLElement* root = document->NewElement("sov5client");
  root->SetAttribute("xmlns:sov5client", kNamespace);
  root->SetAttribute("version", "1.00");
  document->InsertEndChild(root);
  tinyxml2::XMLElement* itemList = root->InsertNewChildElement("kbAccelerator")->InsertNewChildElement("itemList");
  // Every record is written, changed or not. Modifiers go out as 1 or 0, since ReadItem takes any
  // number but 0 as set.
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
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CKBAccelerator::ResetToDefault() noexcept try {
  current_.clear();
  // Copies, because ReadItem writes into the records of current_ and defaults_ must survive for
  // the next reset.
  for (const auto& record : defaults_) current_.push_back(CopyOf(*record));
  RefreshKeyNames();
  RebuildShortcutTextMap();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CKBAccelerator::SetSettings(const JOV_KB_ACCEL_SETTING_LIST& list) noexcept try {
  // Takes over the caller's record pointers, not copies: a later edit through them changes
  // current_, but the menu texts follow only at the next rebuild. Key names are taken as given.
  current_ = list;
  RebuildShortcutTextMap();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CKBAccelerator::GetSettings(JOV_KB_ACCEL_SETTING_LIST& list) noexcept try {
  // The list is the caller's own, but its records are shared with this object.
  list = current_;
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CKBAccelerator::GetAccelerators(UINT categoryMask, std::vector<ACCEL>& accelerators) noexcept try {
  accelerators.clear();
  for (const auto& record : current_) {
    // One common bit is enough: category 2 passes mask 6, category 1 does not.
    if (static_cast<UINT>(record->category) & categoryMask) accelerators.push_back(record->accel);
  }
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CKBAccelerator::UpdateMenuText(QMenu* menu) noexcept try {
  if (!menu) return S_FALSE;
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) continue;
    if (QMenu* sub = action->menu()) {
      UpdateMenuText(sub);
      continue;
    }
    const auto found = shortcutTexts_.find(action->data().toUInt());
    if (found == shortcutTexts_.end()) continue;
    const QString text = action->text();
    // Cuts an earlier shortcut off at the tab, so repeated updates replace it instead of adding
    // another.
    const QString plain = text.left(text.indexOf(u'\t') < 0 ? text.size() : text.indexOf(u'\t'));
    action->setText(plain + u'\t' + QString::fromStdWString(found->second));
  }
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

std::wstring CKBAccelerator::GetKeyText(UINT command) noexcept try {
  const auto found = shortcutTexts_.find(command);
  return found == shortcutTexts_.end() ? std::wstring() : found->second;
} catch (...) {
  return {};
}

HRESULT CKBAccelerator::Clone(IJovKBAccelerator** copy) noexcept try {
  if (!copy) return E_POINTER;
  platform::ComPtr<IJovKBAccelerator> made;
  // The file name alone is passed, because CreateKBAccelerator joins it to the data folder again.
  // The constructor sets the defaults; the current shortcuts come from CopySettingsTo.
  const HRESULT created =
      CreateKBAccelerator(made.ReleaseAndGetAddressOf(), product_.Get(), log_.Get(),
                          platform::WideFromPath(platform::PathFromWide(path_).filename()), defaults_);
  if (FAILED(created)) return created;
  const HRESULT copied = CopySettingsTo(made.Get());
  // The unfinished object is released by made here; the caller's pointer is written only after
  // both steps succeed.
  if (FAILED(copied)) return copied;
  *copy = made.Detach();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CKBAccelerator::CopySettingsTo(IJovKBAccelerator* other) noexcept try {
  if (!other) return E_POINTER;
  JOV_KB_ACCEL_SETTING_LIST copies;
  // SetSettings of this class keeps the pointers it gets, so without copies both objects would
  // edit the same records.
  for (const auto& record : current_) copies.push_back(CopyOf(*record));
  return other->SetSettings(copies);
} catch (...) {
  return platform::ResultOfCurrentException();
}

void CKBAccelerator::RefreshKeyNames() {
  for (const auto& record : current_) record->keyName = GetKeyName(record->accel.key);
}

void CKBAccelerator::RebuildShortcutTextMap() {
  shortcutTexts_.clear();
  for (const auto& record : current_) {
    std::wstring text = FormatShortcutText(record->accel);
    // The first entry stays: of two records with the same command, the earlier one in the list
    // gives the text. Records with an empty text are left out, so a lookup finds nothing for them.
    if (!text.empty()) shortcutTexts_.emplace(record->accel.cmd, std::move(text));
  }
}
