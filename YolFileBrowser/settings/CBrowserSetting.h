#pragma once
// The browser's own settings: "BrowserSettings.xml" in the product's data
// folder (root "fernhill"), read once by Load and written back when the
// object goes. Every key is reached through its accessor, which creates the
// key with its default when it is missing. Beside the document the object
// keeps values that live only in memory: the five colour labels (loaded and
// stored by the label store), the idle-logout setting and the monitor list
// that the saved window position is checked against. The network password
// is stored enciphered (CAesCryptString.h) and never written in clear.
//
// Threads: the UI thread only; the object has no lock.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "JovPlayerSetting.h"
#include "YolFileBrowser/settings/CAesCryptString.h"
#include "YolFileBrowser/settings/IntSettingKey.h"
#include "YolFileBrowser/settings/MonitorList.h"
#include "YolProductSetting.h"
#include "common/xml/CSettingDocument.h"
#include "platform/com/ComPtr.h"

using COLORREF = DWORD;  // 0x00BBGGRR

class CBrowserSetting {
 public:
  static constexpr INT kLabelCount = 5;

  // Takes a reference on each argument that is not null. monitors gives the
  // monitor list when Load runs.
  CBrowserSetting(IJovLogWriter* log, IYolProductBrowserSetting* product, IJovPlayerSetting* playerSetting,
                  MonitorSource monitors = ScreenMonitors);
  // Saves the file.
  ~CBrowserSetting();
  CBrowserSetting(const CBrowserSetting&) = delete;
  CBrowserSetting& operator=(const CBrowserSetting&) = delete;

  // Makes the password cipher and reads the file; a missing, malformed or
  // foreign file gives the defaults. Returns 0.
  INT Load();

  // "left", "top", "right", "bottom" of section ("mainWindow"); a rectangle
  // whose top-left corner lies on no monitor's work area reads as
  // 10, 10, 1010, 710 (the file keeps it).
  RECT GetWindowRect(const char* section);
  void SetWindowRect(const char* section, const RECT& rect);

  // "mainWindow"
  INT GetMaximize();
  void SetMaximize(INT value);
  INT GetStatusBarShow();
  void SetStatusBarShow(INT value);
  INT GetCatalogPanelShow();
  void SetCatalogPanelShow(INT value);
  INT GetTargetPanelShow();
  void SetTargetPanelShow(INT value);
  INT GetClipPropShow();
  void SetClipPropShow(INT value);
  INT GetClipPropHeight();
  void SetClipPropHeight(INT value);
  INT GetMaxClipInfoEntry();
  void SetMaxClipInfoEntry(INT value);
  INT GetDisplayClipInfoTooltip();
  void SetDisplayClipInfoTooltip(INT value);
  INT GetCalendarMonthMoveTo();
  void SetCalendarMonthMoveTo(INT value);
  INT GetCalReportGroupType();
  void SetCalReportGroupType(INT value);
  // "view"
  INT GetClipViewType();
  void SetClipViewType(INT value);
  INT GetStartupClipViewType();
  void SetStartupClipViewType(INT value);
  INT GetClipThumbnailType();
  void SetClipThumbnailType(INT value);
  INT GetThumbnailSizePercentage();
  void SetThumbnailSizePercentage(INT value);
  INT GetMaxClipThumbnailCacheCount();
  void SetMaxClipThumbnailCacheCount(INT value);
  INT GetThumbnailStartTime();
  void SetThumbnailStartTime(INT value);
  INT GetMaxReadFileCountForThumbnail();
  void SetMaxReadFileCountForThumbnail(INT value);
  INT GetClipTypeFilter();
  void SetClipTypeFilter(INT value);
  INT GetDisplayNewIconBadge();
  void SetDisplayNewIconBadge(INT value);
  INT GetDisplayNewIconBadgePeriod();
  void SetDisplayNewIconBadgePeriod(INT value);
  INT GetDisplayClipIconBadge();
  void SetDisplayClipIconBadge(INT value);
  INT GetDblClickType();
  void SetDblClickType(INT value);
  // "catalog"
  INT GetIsEnableNetworkDirectoryWatch();
  void SetIsEnableNetworkDirectoryWatch(INT value);
  INT GetNetworkDirectoryWatchPeriod();
  void SetNetworkDirectoryWatchPeriod(INT value);
  INT GetIsEnableDirectoryWatch();
  void SetIsEnableDirectoryWatch(INT value);
  INT GetDirectoryWatchPeriod();
  void SetDirectoryWatchPeriod(INT value);
  INT GetKeepCondition();
  void SetKeepCondition(INT value);
  INT GetCheckNoCatalog();
  void SetCheckNoCatalog(INT value);
  // "copyDlg"
  INT GetCopyDlgAction();
  void SetCopyDlgAction(INT value);
  INT GetCopyDlgNewCatalog();
  void SetCopyDlgNewCatalog(INT value);
  INT GetCopyCreateDateRootFolder();
  void SetCopyCreateDateRootFolder(INT value);
  INT GetCopyCreateClipFolder();
  void SetCopyCreateClipFolder(INT value);
  INT GetCopyLimitBandWidthMbps();
  void SetCopyLimitBandWidthMbps(INT value);
  INT GetCopyAlreadyExistsAction();
  void SetCopyAlreadyExistsAction(INT value);
  // "networkShare"
  INT GetNetworkShareEnable();
  void SetNetworkShareEnable(INT value);
  INT GetNetworkShareUseClipDetect();
  void SetNetworkShareUseClipDetect(INT value);
  // "targetButton"
  INT GetCutToolButtonEnable();
  void SetCutToolButtonEnable(INT value);
  INT GetCopyButtonEnable();
  void SetCopyButtonEnable(INT value);
  INT GetConvertButtonEnable();
  void SetConvertButtonEnable(INT value);
  INT GetDeleteButtonEnable();
  void SetDeleteButtonEnable(INT value);
  // "medicalInfoMask"
  INT GetUseMedicalInfoMask() noexcept;
  void SetUseMedicalInfoMask(INT value);
  // "general"
  INT GetParseFileReaderType();
  void SetParseFileReaderType(INT value);
  INT GetParseFileReaderUseTimeBasedSeek();
  void SetParseFileReaderUseTimeBasedSeek(INT value);
  INT GetParseFileReaderUseIndexMode();
  void SetParseFileReaderUseIndexMode(INT value);
  INT GetMaxClipboardCopyCount();
  void SetMaxClipboardCopyCount(INT value);
  INT GetIsTempFilePreserved();
  void SetIsTempFilePreserved(INT value);
  // Read only when the product offers the DVD-video (12) or live-player (13)
  // button; otherwise 0, and the file is not touched.
  INT GetDvdVideoButtonEnable();
  void SetDvdVideoButtonEnable(INT value);
  INT GetLiveButtonEnable();
  void SetLiveButtonEnable(INT value);

  // The column ids under each icon and in the calendar day view: four
  // entries, 0, 2, -1, -1 where the file has none. The setters pad the list
  // with -1 to four entries.
  std::vector<INT> GetIconViewDispItems();
  void SetIconViewDispItems(const std::vector<INT>& items);
  std::vector<INT> GetCalendarDateViewDispItems();
  void SetCalendarDateViewDispItems(const std::vector<INT>& items);

  INT GetSortType();
  void SetSortType(INT type);

  // The last selected preset: its store's class id and its name. Either out
  // argument may be null; the name stays valid until the next call.
  void GetLastCatalog(GUID* storeClassId, LPCWSTR* name);
  void SetLastCatalog(REFGUID storeClassId, LPCWSTR name);

  // By default the content package importer.
  GUID GetLastUseImporter();
  void SetLastUseImporter(REFGUID importer);

  // The texts stay valid until the same getter is called again.
  LPCWSTR GetCopyDlgCatalogName();
  void SetCopyDlgCatalogName(LPCWSTR name);
  LPCWSTR GetCopyDlgDstFolder();
  void SetCopyDlgDstFolder(LPCWSTR folder);

  // The password in clear. One that cannot be deciphered reads as empty and
  // its stored text is kept until a new password is set. E_OUTOFMEMORY when
  // memory runs out: the getter then leaves the texts as they were and the
  // setter writes nothing. A key the setter could not write keeps its value
  // before and fails the call.
  [[nodiscard]] HRESULT GetNetworkShareAccount(std::wstring& folder, std::wstring& userName, std::wstring& password);
  [[nodiscard]] HRESULT SetNetworkShareAccount(LPCWSTR folder, LPCWSTR userName, LPCWSTR password);

  // 0 for a column without an entry, which is not created.
  INT GetMedicalInfoMask(INT column) noexcept;
  void SetMedicalInfoMask(INT column, INT masked);

  // S_OK with the item's state, or S_FALSE and 0 when the item has no entry
  // (none is made). GUIDs match without regard to case.
  [[nodiscard]] HRESULT GetFinderCollapsed(REFGUID item, INT* collapsed);
  void SetFinderCollapsed(REFGUID item, INT collapsed);

  // Colour labels 0 to 4; others read as empty and 0 and are not stored.
  LPCWSTR GetLabelTitle(INT index) const;
  void SetLabelTitle(INT index, LPCWSTR title);
  COLORREF GetLabelColor(INT index) const;
  void SetLabelColor(INT index, COLORREF color);

  // The player settings the object was made with; may be null.
  IJovPlayerSetting* GetPlayerSetting() const { return playerSetting_.Get(); }

  INT GetIdleLogoutEnabled() const { return idleLogoutEnabled_; }
  INT GetIdleLogoutSeconds() const { return idleLogoutSeconds_; }
  void SetIdleLogout(INT enabled, INT seconds);

 private:
  std::vector<INT> GetDispItems(const char* name);
  void SetDispItems(const char* name, const std::vector<INT>& items);
  bool FeatureEnabled(INT id) const;
  INT ReadKey(const IntSettingKey& key) noexcept;
  // The setters have no result: a value the document could not take is logged.
  void WriteKey(const IntSettingKey& key, INT value);
  // Puts the key's text into the cache, which keeps its text when memory ran out.
  LPCWSTR ReadTextInto(std::wstring& cache, const char* section, const char* key);
  tinyxml2::XMLElement* FindFinderEntry(REFGUID item);
  tinyxml2::XMLElement* FindMedicalInfoMaskEntry(INT column);
  // A key of "networkShare", created empty when missing.
  std::wstring ReadNetworkShareText(const char* key);
  // The stored network password in clear (empty when none is stored), or
  // nullopt, logged once, when it does not decipher. Memory that runs out
  // lets std::bad_alloc out of this and the reader above.
  std::optional<std::wstring> DecipherStoredPassword();

  platform::ComPtr<IYolProductBrowserSetting> product_;
  platform::ComPtr<IJovPlayerSetting> playerSetting_;
  MonitorSource monitorSource_;
  CSettingDocument document_;
  MonitorList monitors_;
  platform::ComPtr<CAesCryptString> cipher_;
  bool passwordFailureLogged_ = false;
  std::wstring lastCatalogName_;
  std::wstring copyDlgCatalogName_;
  std::wstring copyDlgDstFolder_;
  std::array<std::wstring, kLabelCount> labelTitles_;
  std::array<COLORREF, kLabelCount> labelColors_{0x0000FF, 0x0080FF, 0x00FF00, 0xFF0000, 0x8000FF};
  INT idleLogoutEnabled_ = 0;
  INT idleLogoutSeconds_ = 599940;
};
