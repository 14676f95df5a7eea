#include "YolFileBrowser/settings/CBrowserSetting.h"

#include <algorithm>
#include <cctype>
#include <new>
#include <utility>

#include "YolFileBrowser/settings/CAesCryptString.h"
#include "YolFileBrowser/settings/SettingsPath.h"
#include "platform/text/Format.h"

using tinyxml2::XMLElement;

namespace {

constexpr RECT kDefaultWindowRect{10, 10, 1010, 710};
constexpr INT kDvdVideoButtonFeature = 12;
constexpr INT kLiveButtonFeature = 13;
constexpr const char* kContentPackageImporter = "a6748fa3-ea03-4543-ada4-eb25bfe3951e";
// The length of this array is both the number of entries GetDispItems returns and the least number
// SetDispItems writes.
constexpr std::array<INT, 4> kDefaultDispItems{0, 2, -1, -1};

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    // tolower is undefined for negative values, which a plain char can hold, hence the casts.
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

bool IsLabel(INT index) { return index >= 0 && index < CBrowserSetting::kLabelCount; }

// The UI thread's work goes on without the value when memory runs out.
template <typename Body>
void IgnoringFailure(Body body) noexcept {
  // The body returns nothing, so a caller sets its result to the default outside the lambda; a
  // body that throws leaves whatever it had assigned by then.
  try {
    body();
  } catch (...) {
  }
}

}  // namespace

CBrowserSetting::CBrowserSetting(IJovLogWriter* log, IYolProductBrowserSetting* product,
                                 IJovPlayerSetting* playerSetting, MonitorSource monitors)
    : product_(product),
      playerSetting_(playerSetting),
      monitorSource_(std::move(monitors)),
      document_(log, "fernhill", "http://schemas.zarvo.invalid/Fernhill/Setting") {
  // Indices start at 0 but titles at 1: index 0 is "Label 1" and index 4 is "Label 5".
  for (INT i = 0; i < kLabelCount; ++i) labelTitles_[static_cast<size_t>(i)] = platform::FormatWide(L"Label %d", i + 1);
}

CBrowserSetting::~CBrowserSetting() {
  // On the way out; a failed save is logged there.
  if (!document_.Path().empty()) (void)document_.Save();
}

INT CBrowserSetting::Load() {
  const HRESULT made = CreateAesCryptString(cipher_.ReleaseAndGetAddressOf());
  // Loading goes on without a cipher. cipher_ then stays null, and the password code tests for
  // that before it uses it.
  if (FAILED(made)) document_.Log().Error(L"password cipher unavailable : 0x%08X", static_cast<DWORD>(made));
  const std::wstring path =
      product_ ? JoinSettingsPath(product_->GetDataFolder(), product_->GetSettingsFileName()) : std::wstring();
  // Collected before the path check, so that GetWindowRect has its monitors even when there is no
  // settings file.
  monitors_ = CollectMonitors(monitorSource_);
  if (path.empty()) {
    document_.Log().Error(L"setting file has no path");
    return 0;
  }
  document_.Load(path);
  return 0;
}

RECT CBrowserSetting::GetWindowRect(const char* section) {
  // With a single work area of 0, 0 to 1920, 1040, a stored corner of 2500, 100 lies outside, as
  // after a second screen was unplugged, and the default 1000 by 700 window is returned. The
  // stored numbers are not overwritten here.
  const RECT stored = document_.ReadRect(section, kDefaultWindowRect);
  return UsableWindowRect(monitors_, stored, kDefaultWindowRect);
}

// A setting that cannot be written keeps the value before.
void CBrowserSetting::SetWindowRect(const char* section, const RECT& rect) { (void)document_.WriteRect(section, rect); }

// Without a product object no feature counts as enabled.
bool CBrowserSetting::FeatureEnabled(INT id) const { return product_ && product_->IsFeatureEnabled(id) != FALSE; }

INT CBrowserSetting::GetDvdVideoButtonEnable() {
  return FeatureEnabled(kDvdVideoButtonFeature) ? document_.ReadInt("targetButton", "dvdVideoButtonEnable", 0) : 0;
}

void CBrowserSetting::SetDvdVideoButtonEnable(INT value) {
  (void)document_.WriteInt("targetButton", "dvdVideoButtonEnable", value);
}

INT CBrowserSetting::GetLiveButtonEnable() {
  return FeatureEnabled(kLiveButtonFeature) ? document_.ReadInt("targetButton", "liveButtonEnable", 1) : 0;
}

void CBrowserSetting::SetLiveButtonEnable(INT value) {
  (void)document_.WriteInt("targetButton", "liveButtonEnable", value);
}

// Starts from the defaults and overwrites them from the front, so a list holding the single entry
// 5 reads as 5, 2, -1, -1. Entries after the fourth are ignored.
std::vector<INT> CBrowserSetting::GetDispItems(const char* name) {
  std::vector<INT> items(kDefaultDispItems.begin(), kDefaultDispItems.end());
  IgnoringFailure([&] {
    XMLElement* list = CSettingDocument::Child(document_.Section("view"), name);
    // The result is not needed; the call is there to give the list its clsid element when it has
    // none.
    CSettingDocument::ChildText(list, "clsid", GuidToSettingText(GUID_NULL));
    size_t next = 0;
    for (const XMLElement* item = list->FirstChildElement("itemIndex"); item && next < items.size();
         item = item->NextSiblingElement("itemIndex"))
      items[next++] = CSettingDocument::ElementInt(item);
  });
  return items;
}

// Rebuilds the whole list, since old entries left in place would come before the new ones when
// read. For example, {3, 7} is written as 3, 7, -1, -1.
void CBrowserSetting::SetDispItems(const char* name, const std::vector<INT>& items) {
  IgnoringFailure([&] {
    XMLElement* list = CSettingDocument::Child(document_.Section("view"), name);
    list->DeleteChildren();
    CSettingDocument::SetChildText(list, "clsid", GuidToSettingText(GUID_NULL));
    for (size_t i = 0; i < std::max(items.size(), kDefaultDispItems.size()); ++i)
      list->InsertNewChildElement("itemIndex")->SetText(std::to_string(i < items.size() ? items[i] : -1).c_str());
  });
}

std::vector<INT> CBrowserSetting::GetIconViewDispItems() { return GetDispItems("iconViewDispItem"); }

void CBrowserSetting::SetIconViewDispItems(const std::vector<INT>& items) { SetDispItems("iconViewDispItem", items); }

std::vector<INT> CBrowserSetting::GetCalendarDateViewDispItems() { return GetDispItems("calendarDateViewDispItem"); }

void CBrowserSetting::SetCalendarDateViewDispItems(const std::vector<INT>& items) {
  SetDispItems("calendarDateViewDispItem", items);
}

INT CBrowserSetting::GetSortType() {
  INT type = 0;
  IgnoringFailure([&] {
    XMLElement* sort = CSettingDocument::Child(document_.Section("view"), "sortType");
    CSettingDocument::ChildText(sort, "clsid", GuidToSettingText(GUID_NULL));
    type = CSettingDocument::ChildInt(sort, "type", 0);
  });
  return type;
}

// Clears and refills only the sortType element; the other keys of the view section stay as they
// are.
void CBrowserSetting::SetSortType(INT type) {
  IgnoringFailure([&] {
    XMLElement* sort = CSettingDocument::Child(document_.Section("view"), "sortType");
    sort->DeleteChildren();
    CSettingDocument::SetChildText(sort, "clsid", GuidToSettingText(GUID_NULL));
    CSettingDocument::SetChildInt(sort, "type", type);
  });
}

// The returned pointer leads into the cache, so each text key needs a cache of its own: with a
// shared one, reading the destination folder would invalidate a catalog name the caller still
// holds.
LPCWSTR CBrowserSetting::ReadTextInto(std::wstring& cache, const char* section, const char* key) {
  if (auto text = document_.ReadText(section, key, L"")) cache.swap(*text);
  return cache.c_str();
}

void CBrowserSetting::GetLastCatalog(GUID* storeClassId, LPCWSTR* name) {
  if (storeClassId) *storeClassId = document_.ReadGuid("catalog", "catalogInfoManagerClsId");
  if (name) *name = ReadTextInto(lastCatalogName_, "catalog", "catalogName");
}

void CBrowserSetting::SetLastCatalog(REFGUID storeClassId, LPCWSTR name) {
  (void)document_.WriteGuid("catalog", "catalogInfoManagerClsId", storeClassId);
  (void)document_.WriteText("catalog", "catalogName", name ? name : L"");
}

GUID CBrowserSetting::GetLastUseImporter() {
  // The default is given as text, in the form the document stores, and not as a GUID.
  return document_.ReadGuid("catalog", "lastUseImporter", kContentPackageImporter);
}

void CBrowserSetting::SetLastUseImporter(REFGUID importer) {
  (void)document_.WriteGuid("catalog", "lastUseImporter", importer);
}

LPCWSTR CBrowserSetting::GetCopyDlgCatalogName() {
  return ReadTextInto(copyDlgCatalogName_, "copyDlg", "copyDlgCatalogName");
}

void CBrowserSetting::SetCopyDlgCatalogName(LPCWSTR name) {
  (void)document_.WriteText("copyDlg", "copyDlgCatalogName", name ? name : L"");
}

LPCWSTR CBrowserSetting::GetCopyDlgDstFolder() {
  return ReadTextInto(copyDlgDstFolder_, "copyDlg", "copyDlgDstFolder");
}

void CBrowserSetting::SetCopyDlgDstFolder(LPCWSTR folder) {
  (void)document_.WriteText("copyDlg", "copyDlgDstFolder", folder ? folder : L"");
}

HRESULT CBrowserSetting::GetNetworkShareAccount(std::wstring& folder, std::wstring& userName,
                                                std::wstring& password) try {
  std::wstring storedFolder = ReadNetworkShareText("networkSettingFolder");
  std::wstring storedUserName = ReadNetworkShareText("networkFolderUserName");
  std::optional<std::wstring> storedPassword = DecipherStoredPassword();
  folder = std::move(storedFolder);
  userName = std::move(storedUserName);
  password = storedPassword ? std::move(*storedPassword) : std::wstring();
  return S_OK;
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

std::wstring CBrowserSetting::ReadNetworkShareText(const char* key) {
  std::optional<std::wstring> text = document_.ReadText("networkShare", key, L"");
  if (!text) throw std::bad_alloc();
  return std::move(*text);
}

std::optional<std::wstring> CBrowserSetting::DecipherStoredPassword() {
  const std::wstring stored = ReadNetworkShareText("networkFolderPassword");
  if (stored.empty()) return std::wstring();
  std::optional<std::wstring> password = cipher_ ? cipher_->Decipher(stored.c_str()) : std::nullopt;
  if (!password && !passwordFailureLogged_) {
    document_.Log().Error(L"network share password cannot be deciphered; the stored text is kept");
    passwordFailureLogged_ = true;
  }
  return password;
}

HRESULT CBrowserSetting::SetNetworkShareAccount(LPCWSTR folder, LPCWSTR userName, LPCWSTR password) try {
  // Made before anything is written: a password that finds no memory as it
  // is enciphered fails the call with the account as it was.
  std::optional<std::wstring> enciphered;
  // The empty password that an undecipherable one read as is no new password.
  if ((password && *password) || DecipherStoredPassword())
    enciphered = cipher_ ? cipher_->Encipher(password).value_or(std::wstring()) : std::wstring();
  const HRESULT written[] = {
      document_.WriteText("networkShare", "networkSettingFolder", folder ? folder : L""),
      document_.WriteText("networkShare", "networkFolderUserName", userName ? userName : L""),
      enciphered ? document_.WriteText("networkShare", "networkFolderPassword", *enciphered) : S_OK};
  for (const HRESULT hr : written)
    if (FAILED(hr)) return hr;
  return S_OK;
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

XMLElement* CBrowserSetting::FindMedicalInfoMaskEntry(INT column) {
  // Looks the section up directly instead of through Section, so that a mere lookup does not
  // create it. Entries without a columnIndex are passed over, and of two for the same column the
  // first counts.
  XMLElement* masks = document_.Setting()->FirstChildElement("medicalInfoMask");
  for (XMLElement* entry = masks ? masks->FirstChildElement("medicalInfoMaskIndex") : nullptr; entry;
       entry = entry->NextSiblingElement("medicalInfoMaskIndex")) {
    const XMLElement* index = entry->FirstChildElement("columnIndex");
    if (index && CSettingDocument::ElementInt(index) == column) return entry;
  }
  return nullptr;
}

INT CBrowserSetting::GetMedicalInfoMask(INT column) noexcept {
  INT masked = 0;
  IgnoringFailure([&] {
    if (XMLElement* entry = FindMedicalInfoMaskEntry(column)) masked = CSettingDocument::ChildInt(entry, "isMask", 0);
  });
  return masked;
}

// Changes the column's entry in place and adds one only when the lookup finds none, which keeps it
// to one entry per column.
void CBrowserSetting::SetMedicalInfoMask(INT column, INT masked) {
  IgnoringFailure([&] {
    XMLElement* entry = FindMedicalInfoMaskEntry(column);
    if (!entry) {
      entry = document_.Section("medicalInfoMask")->InsertNewChildElement("medicalInfoMaskIndex");
      CSettingDocument::SetChildInt(entry, "columnIndex", column);
    }
    CSettingDocument::SetChildInt(entry, "isMask", masked);
  });
}

// The entries lie side by side directly under the root, without a section around them, so the
// search steps through siblings of the same name.
XMLElement* CBrowserSetting::FindFinderEntry(REFGUID item) {
  const std::string text = GuidToSettingText(item);
  for (XMLElement* entry = document_.Setting()->FirstChildElement("finderCollapsed"); entry;
       entry = entry->NextSiblingElement("finderCollapsed")) {
    const XMLElement* guid = entry->FirstChildElement("guid");
    const char* stored = guid ? guid->GetText() : nullptr;
    if (stored && SameTextIgnoringCase(stored, text)) return entry;
  }
  return nullptr;
}

HRESULT CBrowserSetting::GetFinderCollapsed(REFGUID item, INT* collapsed) {
  if (!collapsed) return E_POINTER;
  *collapsed = 0;
  HRESULT hr = S_FALSE;
  IgnoringFailure([&] {
    if (XMLElement* entry = FindFinderEntry(item)) {
      *collapsed = CSettingDocument::ChildInt(entry, "collapsed", 0);
      // Set after the value has been read, so an exception on the way is reported as S_FALSE, like
      // a missing entry.
      hr = S_OK;
    }
  });
  return hr;
}

void CBrowserSetting::SetFinderCollapsed(REFGUID item, INT collapsed) {
  IgnoringFailure([&] {
    XMLElement* entry = FindFinderEntry(item);
    if (!entry) {
      // The guid is written with the new entry because FindFinderEntry recognises entries by it;
      // without it the next call would add another.
      entry = document_.Setting()->InsertNewChildElement("finderCollapsed");
      CSettingDocument::SetChildText(entry, "guid", GuidToSettingText(item));
    }
    CSettingDocument::SetChildInt(entry, "collapsed", collapsed);
  });
}

// The range check comes before the cast, which would turn a negative index into a huge one. The
// pointer holds until this label's title is set again or the object goes.
LPCWSTR CBrowserSetting::GetLabelTitle(INT index) const {
  return IsLabel(index) ? labelTitles_[static_cast<size_t>(index)].c_str() : L"";
}

void CBrowserSetting::SetLabelTitle(INT index, LPCWSTR title) {
  // If memory runs out during the assignment, the label keeps its former title.
  if (IsLabel(index)) IgnoringFailure([&] { labelTitles_[static_cast<size_t>(index)] = title ? title : L""; });
}

COLORREF CBrowserSetting::GetLabelColor(INT index) const {
  return IsLabel(index) ? labelColors_[static_cast<size_t>(index)] : 0;
}

void CBrowserSetting::SetLabelColor(INT index, COLORREF color) {
  if (IsLabel(index)) labelColors_[static_cast<size_t>(index)] = color;
}

void CBrowserSetting::SetIdleLogout(INT enabled, INT seconds) {
  idleLogoutEnabled_ = enabled;
  idleLogoutSeconds_ = seconds;
}
