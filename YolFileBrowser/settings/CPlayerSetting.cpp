/*
 * Makes the player's settings object, loads and saves its document, and answers the settings that
 * need more than a plain read. CreatePlayerSetting runs Load on the new object before the caller
 * gets it, and the destructor saves on the way out. The getters here read through document_ and
 * then adjust the result: product_ supplies the folders and feature switches, and monitors_ the
 * screens a window rectangle is checked against. Text getters return pointers into strings the
 * object owns.
 */
#include "YolFileBrowser/settings/CPlayerSetting.h"

#include "YolFileBrowser/settings/SettingsPath.h"
#include "platform/com/Boundary.h"

using tinyxml2::XMLElement;

namespace {

// RECT holds edges, not sizes: this is a window at 10, 10 that is 810 - 10 = 800 wide and 610 - 10
// = 600 high.
constexpr RECT kDefaultWindowRect{10, 10, 810, 610};
// These numbers go to IsPlayerFeatureEnabled. The fourth values in the key table go to
// IsPlayerSubFeatureEnabled, so this 7 has nothing to do with the 7 of chapterMarkOriginalOnly.
constexpr INT kProxyFeature = 7;
constexpr INT kStillFormatsFeature = 35;
constexpr INT kMoreStillFormatsFeature = 36;
constexpr const char* kDisplayTimecodeModeKey = "displayTimecodeMode";
constexpr const char* kStillFileFormatTypeKey = "stillFileFormatType";

const char* TimelineButtonList(BOOL mainList) {
  return mainList ? "conditionTLButtonList" : "conditionTLButtonListStill";
}

}  // namespace

HRESULT CreatePlayerSetting(IJovPlayerSetting** out, IJovLogWriter* log, IJovProductPlayerSetting* product,
                            const MonitorSource& monitors) {
  if (!out) return E_POINTER;
  if (!product) return E_FAIL;
  return platform::CreateComObject<CPlayerSetting>(
      out, [&](CPlayerSetting& setting) { return setting.Load(monitors); }, log, product);
}

CPlayerSetting::CPlayerSetting(IJovLogWriter* log, IJovProductPlayerSetting* product)
    : document_(log, "sov5client", "http://schemas.zarvo.invalid/sov5client/Setting"), product_(product) {}

// The path test skips the save when no file was set, as after a Load that returned E_FAIL before
// it reached the document.
CPlayerSetting::~CPlayerSetting() {
  // On the way out; a failed save is logged there.
  if (!document_.Path().empty()) (void)document_.Save();
}

HRESULT CPlayerSetting::Load(const MonitorSource& monitors) {
  const std::wstring path = JoinSettingsPath(product_->GetDataFolder(), product_->GetPlayerSettingsFileName());
  workingFolder_ = JoinSettingsPath(product_->GetDataFolder(), L"work");
  if (path.empty() || workingFolder_.empty()) return E_FAIL;
  // The monitors are collected once. A screen attached later does not count for ReadWindowRect
  // until Load runs again.
  monitors_ = CollectMonitors(monitors);
  document_.Load(path);
  return S_OK;
}

HRESULT CPlayerSetting::Save() noexcept { return document_.Save(); }

INT CPlayerSetting::DefaultOn(INT id) const noexcept { return product_->IsPlayerSubFeatureEnabled(id) ? 1 : 0; }

bool CPlayerSetting::ProxyKeysOffered() const noexcept {
  return product_->IsPlayerFeatureEnabled(kProxyFeature) != FALSE;
}

RECT CPlayerSetting::ReadWindowRect(const char* section) noexcept {
  const RECT stored = document_.ReadRect(section, kDefaultWindowRect);
  return UsableWindowRect(monitors_, stored, kDefaultWindowRect);
}

HRESULT CPlayerSetting::WriteWindowRect(const char* section, const RECT* rect) noexcept {
  if (!rect) return E_POINTER;
  return document_.WriteRect(section, *rect);
}

LPCWSTR CPlayerSetting::ReadTextInto(std::wstring& cache, const char* key, std::wstring_view defaultValue) noexcept {
  // The swap needs no memory, so the cache changes as a whole or not at all. A pointer returned
  // earlier for the same cache must not be used after this.
  if (auto text = document_.ReadText("general", key, defaultValue)) cache.swap(*text);
  return cache.c_str();
}

LPCWSTR CPlayerSetting::GetWorkingFolder() noexcept {
  // The fallback is the text held now: the work folder from Load at first, later the last text
  // read. It is a view of the string being replaced, which works because ReadText has finished
  // before the swap.
  return ReadTextInto(workingFolder_, "workingFolder", workingFolder_);
}

LPCWSTR CPlayerSetting::GetFixedDestFolderAppName() noexcept {
  return ReadTextInto(fixedDestFolderAppName_, "fixedDestFolderAppName", L"Client");
}

HRESULT CPlayerSetting::SetDisplayTimecodeMode(INT value) noexcept {
  return document_.WriteInt("general", kDisplayTimecodeModeKey, value);
}

INT CPlayerSetting::GetDisplayTimecodeMode() noexcept {
  // ReadInt alone cannot tell a missing key from a stored 0, so the key is looked for first.
  if (document_.HasKey("general", kDisplayTimecodeModeKey))
    return document_.ReadInt("general", kDisplayTimecodeModeKey, 0);
  // A file of an older version keeps the mode as a relative flag; reading
  // the mode with that default stores it.
  const INT relative = document_.ReadInt("general", "displayTcRelative", 1);
  // The flag is inverted: a stored displayTcRelative of 0 gives mode 1; 1, or no flag at all,
  // gives mode 0.
  return document_.ReadInt("general", kDisplayTimecodeModeKey, relative == 0 ? 1 : 0);
}

HRESULT CPlayerSetting::SetStillFileFormatType(INT value) noexcept {
  return document_.WriteInt("general", kStillFileFormatTypeKey, value);
}

INT CPlayerSetting::GetStillFileFormatType() noexcept {
  const bool formats = product_->IsPlayerFeatureEnabled(kStillFormatsFeature) != FALSE;
  const bool moreFormats = product_->IsPlayerFeatureEnabled(kMoreStillFormatsFeature) != FALSE;
  // The result is fitted to the features at each call and the fitted number is not written back.
  // With neither feature, a stored 8 becomes 7 and then 1; with just the second feature it stays
  // at 7; with both it is returned as 8.
  INT format = document_.ReadInt("general", kStillFileFormatTypeKey, formats ? 5 : 1);
  if (!formats) {
    if (format == 5) format = 2;
    if (format == 6) format = 3;
    if (format == 8) format = 7;
  }
  // This must follow the block above, which can turn 8 into 7.
  if (!moreFormats && (format == 7 || format == 8)) format = 1;
  return format;
}

HRESULT CPlayerSetting::SetConditionTLButtonList(BOOL mainList, const CONDITION_TLBUTTON_LIST& list) noexcept {
  return platform::GuardResult([&] {
    XMLElement* buttons = CSettingDocument::Child(document_.Setting(), TimelineButtonList(mainList));
    // Without this a second call would add its buttons behind the old ones. An empty list leaves
    // an empty element.
    buttons->DeleteChildren();
    for (const auto& entry : list) {
      if (!entry) continue;
      XMLElement* button = buttons->InsertNewChildElement("conditionTLButton");
      CSettingDocument::SetChildText(button, "controlID", std::to_string(entry->controlId));
      CSettingDocument::SetChildInt(button, "show", entry->show);
    }
    return S_OK;
  });
}

HRESULT CPlayerSetting::GetConditionTLButtonList(BOOL mainList, CONDITION_TLBUTTON_LIST& list) noexcept {
  return platform::GuardResult([&] {
    XMLElement* buttons = CSettingDocument::Child(document_.Setting(), TimelineButtonList(mainList));
    for (XMLElement* button = buttons->FirstChildElement("conditionTLButton"); button;
         button = button->NextSiblingElement("conditionTLButton")) {
      // A missing controlID reads as 0, and 0 marks an entry to be dropped; a missing show reads
      // as 1.
      const UINT controlId = CSettingDocument::ChildUnsigned(button, "controlID", 0);
      const INT show = CSettingDocument::ChildInt(button, "show", 1);
      if (controlId != 0) list.push_back(std::make_shared<CONDITION_TLBUTTON>(CONDITION_TLBUTTON{controlId, show}));
    }
    return S_OK;
  });
}

HRESULT CPlayerSetting::ReadCleanUpSetting(const char* daysKey, const char* timeoutKey, INT* days,
                                           LONGLONG* timeout) noexcept {
  // Both pointers are checked before either is written, so a failed call changes nothing.
  if (!days || !timeout) return E_POINTER;
  *days = document_.ReadInt("general", daysKey, 30);
  *timeout = document_.ReadInt("general", timeoutKey, 1000);
  return S_OK;
}
