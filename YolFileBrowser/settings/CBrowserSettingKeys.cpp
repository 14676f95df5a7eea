// The accessors that read or write one integer key as it is; the others are
// in CBrowserSetting.cpp.
#include "YolFileBrowser/settings/CBrowserSetting.h"

namespace {

// Every integer key these accessors read and write, with its default.
constexpr IntSettingKey kMaximize{"mainWindow", "maximize", 0};
// A row holds a section, a key inside that section and the value a read falls back to. The
// document is searched by the first two names, so renaming a key or moving it to another section
// leaves values that are already stored unread, and the default comes back in their place.
constexpr IntSettingKey kStatusBarShow{"mainWindow", "statusBarShow", 1};
constexpr IntSettingKey kCatalogPanelShow{"mainWindow", "catalogPanelShow", 1};
constexpr IntSettingKey kTargetPanelShow{"mainWindow", "targetPanelShow", 1};
constexpr IntSettingKey kClipPropShow{"mainWindow", "clipPropShow", 1};
// The height is stored apart from clipPropShow. Writing 0 to the show key leaves the height alone,
// so the same number is there when the show key goes back to 1.
constexpr IntSettingKey kClipPropHeight{"mainWindow", "clipPropHeight", 200};
constexpr IntSettingKey kMaxClipInfoEntry{"mainWindow", "maxClipInfoEntry", 20};
constexpr IntSettingKey kDisplayClipInfoTooltip{"mainWindow", "displayClipInfoTooltip", 1};
constexpr IntSettingKey kCalendarMonthMoveTo{"mainWindow", "calendarMonthMoveTo", 0};
constexpr IntSettingKey kCalReportGroupType{"mainWindow", "calReportGroupType", 0};
constexpr IntSettingKey kClipViewType{"view", "clipViewType", 0};
// The default is -1 where clipViewType above has 0, so on a file with neither key the two getters
// give different numbers. Code that takes this value must be ready for a negative one.
constexpr IntSettingKey kStartupClipViewType{"view", "startupClipViewType", -1};
constexpr IntSettingKey kClipThumbnailType{"view", "clipThumbnailType", 0};
// The row carries no range and the accessors check none. A limit on the percentage has to be kept
// by the code that sets or uses it.
constexpr IntSettingKey kThumbnailSizePercentage{"view", "thumbnailSizePercentage", 50};
constexpr IntSettingKey kMaxClipThumbnailCacheCount{"view", "maxClipThumbnailCacheCount", 10000};
constexpr IntSettingKey kThumbnailStartTime{"view", "thumbnailStartTime", 1};
constexpr IntSettingKey kMaxReadFileCountForThumbnail{"view", "maxReadFileCountForThumbnail", 30};
// A file without this key reads as -1, not 0, so a test for zero does not find a filter that was
// never stored.
constexpr IntSettingKey kClipTypeFilter{"view", "clipTypeFilter", -1};
constexpr IntSettingKey kDisplayNewIconBadge{"view", "displayNewIconBadge", 1};
// This number is read on its own, whatever displayNewIconBadge holds. With the badge switch at 0
// the getter still gives 3 or the stored period, so a caller has to look at both keys.
constexpr IntSettingKey kDisplayNewIconBadgePeriod{"view", "displayNewIconBadgePeriod", 3};
constexpr IntSettingKey kDisplayClipIconBadge{"view", "displayClipIconBadge", 1};
constexpr IntSettingKey kDblClickType{"view", "dblClickType", 0};
// The watch settings are two pairs, each with a switch that starts at 0 and a period that starts
// at 5. Nothing ties the pairs together: turning on the network switch leaves
// isEnableDirectoryWatch at 0, and a new period for one pair does not reach the other.
constexpr IntSettingKey kIsEnableNetworkDirectoryWatch{"catalog", "isEnableNetworkDirectoryWatch", 0};
constexpr IntSettingKey kNetworkDirectoryWatchPeriod{"catalog", "networkDirectoryWatchPeriod", 5};
constexpr IntSettingKey kIsEnableDirectoryWatch{"catalog", "isEnableDirectoryWatch", 0};
constexpr IntSettingKey kDirectoryWatchPeriod{"catalog", "directoryWatchPeriod", 5};
constexpr IntSettingKey kKeepCondition{"catalog", "keepCondition", 0};
constexpr IntSettingKey kCheckNoCatalog{"catalog", "checkNoCatalog", 1};
// The copy rows from here to copyAlreadyExistsAction share this section. The row copyButtonEnable
// is not among them; it is stored under targetButton with the other button switches.
constexpr IntSettingKey kCopyDlgAction{"copyDlg", "copyDlgAction", 0};
constexpr IntSettingKey kCopyDlgNewCatalog{"copyDlg", "copyDlgNewCatalog", 1};
constexpr IntSettingKey kCopyCreateDateRootFolder{"copyDlg", "copyCreateDateRootFolder", 1};
constexpr IntSettingKey kCopyCreateClipFolder{"copyDlg", "copyCreateClipFolder", 1};
constexpr IntSettingKey kCopyLimitBandWidthMbps{"copyDlg", "copyLimitBandWidthMbps", 0};
constexpr IntSettingKey kCopyAlreadyExistsAction{"copyDlg", "copyAlreadyExistsAction", 0};
constexpr IntSettingKey kNetworkShareEnable{"networkShare", "networkShareEnable", 0};
// On a file without these keys this flag reads 1 while networkShareEnable reads 0. A 1 here
// therefore does not tell that the share is on; the other key has to be read for that.
constexpr IntSettingKey kNetworkShareUseClipDetect{"networkShare", "networkShareUseClipDetect", 1};
constexpr IntSettingKey kCutToolButtonEnable{"targetButton", "cutToolButtonEnable", 1};
constexpr IntSettingKey kCopyButtonEnable{"targetButton", "copyButtonEnable", 1};
constexpr IntSettingKey kConvertButtonEnable{"targetButton", "convertButtonEnable", 1};
// This is the one row of its section that starts at 0. A file without the four button keys gives 1
// for cut, copy and convert and 0 for delete.
constexpr IntSettingKey kDeleteButtonEnable{"targetButton", "deleteButtonEnable", 0};
constexpr IntSettingKey kUseMedicalInfoMask{"medicalInfoMask", "useMedicalInfoMask", 0};
constexpr IntSettingKey kParseFileReaderType{"general", "parseFileReaderType", 1};
// The default is a fixed 0. The player's similar key, fileReaderUseTimeBasedSeek, has another name
// and takes its default from the product, so the two can differ even when neither is stored.
constexpr IntSettingKey kParseFileReaderUseTimeBasedSeek{"general", "parseFileReaderUseTimeBasedSeek", 0};
constexpr IntSettingKey kParseFileReaderUseIndexMode{"general", "parseFileReaderUseIndexMode", 1};
// The number equals the default of maxClipThumbnailCacheCount, but the two rows are independent,
// and changing one does not change the other.
constexpr IntSettingKey kMaxClipboardCopyCount{"general", "maxClipboardCopyCount", 10000};
// The player's table has a row with the same section, key and default. It is read from the
// player's own document, so a value set here does not show up there.
constexpr IntSettingKey kIsTempFilePreserved{"general", "isTempFilePreserved", 0};

}  // namespace

// The integer getters below end here. The fallback is the plain number in the row: with no
// statusBarShow stored, GetStatusBarShow passes 1 and gets 1 back. Unlike the player's ReadKey,
// this one does not look at defaultFromSubFeature, so a row with a fourth value would still fall
// back to its third.
INT CBrowserSetting::ReadKey(const IntSettingKey& key) noexcept {
  return document_.ReadInt(key.section, key.key, key.defaultValue);
}
// The setters return nothing, so a caller is not told when a value could not be stored. The log
// entry is the only trace this function leaves, and the program goes on with whatever the document
// still holds.
void CBrowserSetting::WriteKey(const IntSettingKey& key, INT value) {
  // Section and key are narrow strings inside a wide format, and in the Microsoft runtime that
  // takes %S; with %s they would be read as wide text. For kMaximize the entry ends in
  // mainWindow/maximize.
  if (FAILED(document_.WriteInt(key.section, key.key, value)))
    document_.Log().Error(L"setting not stored : %S/%S", key.section, key.key);
}
// From here on a getter and its setter name the same row, and that is what makes a written value
// come back. A new setting needs a row above, its accessors here and their declarations in the
// class. Two settings that named one row would overwrite each other.
INT CBrowserSetting::GetMaximize() { return ReadKey(kMaximize); }
void CBrowserSetting::SetMaximize(INT value) { WriteKey(kMaximize, value); }
INT CBrowserSetting::GetStatusBarShow() { return ReadKey(kStatusBarShow); }
// Flags are not reduced to 0 and 1: SetStatusBarShow(5) hands 5 to the document. Callers should
// test a flag for nonzero or store just the two values.
void CBrowserSetting::SetStatusBarShow(INT value) { WriteKey(kStatusBarShow, value); }
INT CBrowserSetting::GetCatalogPanelShow() { return ReadKey(kCatalogPanelShow); }
void CBrowserSetting::SetCatalogPanelShow(INT value) { WriteKey(kCatalogPanelShow, value); }
INT CBrowserSetting::GetTargetPanelShow() { return ReadKey(kTargetPanelShow); }
void CBrowserSetting::SetTargetPanelShow(INT value) { WriteKey(kTargetPanelShow, value); }
INT CBrowserSetting::GetClipPropShow() { return ReadKey(kClipPropShow); }
void CBrowserSetting::SetClipPropShow(INT value) { WriteKey(kClipPropShow, value); }
INT CBrowserSetting::GetClipPropHeight() { return ReadKey(kClipPropHeight); }
void CBrowserSetting::SetClipPropHeight(INT value) { WriteKey(kClipPropHeight, value); }
INT CBrowserSetting::GetMaxClipInfoEntry() { return ReadKey(kMaxClipInfoEntry); }
// A negative or zero count is passed on like any other number, so the code that uses it as a limit
// has to decide what such a value means.
void CBrowserSetting::SetMaxClipInfoEntry(INT value) { WriteKey(kMaxClipInfoEntry, value); }
INT CBrowserSetting::GetDisplayClipInfoTooltip() { return ReadKey(kDisplayClipInfoTooltip); }
void CBrowserSetting::SetDisplayClipInfoTooltip(INT value) { WriteKey(kDisplayClipInfoTooltip, value); }
INT CBrowserSetting::GetCalendarMonthMoveTo() { return ReadKey(kCalendarMonthMoveTo); }
void CBrowserSetting::SetCalendarMonthMoveTo(INT value) { WriteKey(kCalendarMonthMoveTo, value); }
INT CBrowserSetting::GetCalReportGroupType() { return ReadKey(kCalReportGroupType); }
void CBrowserSetting::SetCalReportGroupType(INT value) { WriteKey(kCalReportGroupType, value); }
INT CBrowserSetting::GetClipViewType() { return ReadKey(kClipViewType); }
void CBrowserSetting::SetClipViewType(INT value) { WriteKey(kClipViewType, value); }
// This does not fall back to GetClipViewType when its key is missing; the caller gets -1 and makes
// that choice itself.
INT CBrowserSetting::GetStartupClipViewType() { return ReadKey(kStartupClipViewType); }
void CBrowserSetting::SetStartupClipViewType(INT value) { WriteKey(kStartupClipViewType, value); }
INT CBrowserSetting::GetClipThumbnailType() { return ReadKey(kClipThumbnailType); }
void CBrowserSetting::SetClipThumbnailType(INT value) { WriteKey(kClipThumbnailType, value); }
INT CBrowserSetting::GetThumbnailSizePercentage() { return ReadKey(kThumbnailSizePercentage); }
void CBrowserSetting::SetThumbnailSizePercentage(INT value) { WriteKey(kThumbnailSizePercentage, value); }
INT CBrowserSetting::GetMaxClipThumbnailCacheCount() { return ReadKey(kMaxClipThumbnailCacheCount); }
// Setting a new maximum stores the number and does nothing else. A cache that is already filled
// has to be told separately.
void CBrowserSetting::SetMaxClipThumbnailCacheCount(INT value) { WriteKey(kMaxClipThumbnailCacheCount, value); }
INT CBrowserSetting::GetThumbnailStartTime() { return ReadKey(kThumbnailStartTime); }
void CBrowserSetting::SetThumbnailStartTime(INT value) { WriteKey(kThumbnailStartTime, value); }
INT CBrowserSetting::GetMaxReadFileCountForThumbnail() { return ReadKey(kMaxReadFileCountForThumbnail); }
void CBrowserSetting::SetMaxReadFileCountForThumbnail(INT value) { WriteKey(kMaxReadFileCountForThumbnail, value); }
INT CBrowserSetting::GetClipTypeFilter() { return ReadKey(kClipTypeFilter); }
void CBrowserSetting::SetClipTypeFilter(INT value) { WriteKey(kClipTypeFilter, value); }
INT CBrowserSetting::GetDisplayNewIconBadge() { return ReadKey(kDisplayNewIconBadge); }
void CBrowserSetting::SetDisplayNewIconBadge(INT value) { WriteKey(kDisplayNewIconBadge, value); }
INT CBrowserSetting::GetDisplayNewIconBadgePeriod() { return ReadKey(kDisplayNewIconBadgePeriod); }
void CBrowserSetting::SetDisplayNewIconBadgePeriod(INT value) { WriteKey(kDisplayNewIconBadgePeriod, value); }
INT CBrowserSetting::GetDisplayClipIconBadge() { return ReadKey(kDisplayClipIconBadge); }
void CBrowserSetting::SetDisplayClipIconBadge(INT value) { WriteKey(kDisplayClipIconBadge, value); }
INT CBrowserSetting::GetDblClickType() { return ReadKey(kDblClickType); }
void CBrowserSetting::SetDblClickType(INT value) { WriteKey(kDblClickType, value); }
INT CBrowserSetting::GetIsEnableNetworkDirectoryWatch() { return ReadKey(kIsEnableNetworkDirectoryWatch); }
void CBrowserSetting::SetIsEnableNetworkDirectoryWatch(INT value) { WriteKey(kIsEnableNetworkDirectoryWatch, value); }
INT CBrowserSetting::GetNetworkDirectoryWatchPeriod() { return ReadKey(kNetworkDirectoryWatchPeriod); }
void CBrowserSetting::SetNetworkDirectoryWatchPeriod(INT value) { WriteKey(kNetworkDirectoryWatchPeriod, value); }
INT CBrowserSetting::GetIsEnableDirectoryWatch() { return ReadKey(kIsEnableDirectoryWatch); }
void CBrowserSetting::SetIsEnableDirectoryWatch(INT value) { WriteKey(kIsEnableDirectoryWatch, value); }
INT CBrowserSetting::GetDirectoryWatchPeriod() { return ReadKey(kDirectoryWatchPeriod); }
// The period is stored without a lower bound, so 0 goes through. Code that runs a timer from it
// should check the number first.
void CBrowserSetting::SetDirectoryWatchPeriod(INT value) { WriteKey(kDirectoryWatchPeriod, value); }
INT CBrowserSetting::GetKeepCondition() { return ReadKey(kKeepCondition); }
void CBrowserSetting::SetKeepCondition(INT value) { WriteKey(kKeepCondition, value); }
INT CBrowserSetting::GetCheckNoCatalog() { return ReadKey(kCheckNoCatalog); }
void CBrowserSetting::SetCheckNoCatalog(INT value) { WriteKey(kCheckNoCatalog, value); }
INT CBrowserSetting::GetCopyDlgAction() { return ReadKey(kCopyDlgAction); }
void CBrowserSetting::SetCopyDlgAction(INT value) { WriteKey(kCopyDlgAction, value); }
INT CBrowserSetting::GetCopyDlgNewCatalog() { return ReadKey(kCopyDlgNewCatalog); }
void CBrowserSetting::SetCopyDlgNewCatalog(INT value) { WriteKey(kCopyDlgNewCatalog, value); }
INT CBrowserSetting::GetCopyCreateDateRootFolder() { return ReadKey(kCopyCreateDateRootFolder); }
void CBrowserSetting::SetCopyCreateDateRootFolder(INT value) { WriteKey(kCopyCreateDateRootFolder, value); }
INT CBrowserSetting::GetCopyCreateClipFolder() { return ReadKey(kCopyCreateClipFolder); }
void CBrowserSetting::SetCopyCreateClipFolder(INT value) { WriteKey(kCopyCreateClipFolder, value); }
// Without a stored value this gives 0, so a caller must handle 0 before it divides by the number
// or uses it as a rate.
INT CBrowserSetting::GetCopyLimitBandWidthMbps() { return ReadKey(kCopyLimitBandWidthMbps); }
void CBrowserSetting::SetCopyLimitBandWidthMbps(INT value) { WriteKey(kCopyLimitBandWidthMbps, value); }
INT CBrowserSetting::GetCopyAlreadyExistsAction() { return ReadKey(kCopyAlreadyExistsAction); }
void CBrowserSetting::SetCopyAlreadyExistsAction(INT value) { WriteKey(kCopyAlreadyExistsAction, value); }
INT CBrowserSetting::GetNetworkShareEnable() { return ReadKey(kNetworkShareEnable); }
void CBrowserSetting::SetNetworkShareEnable(INT value) { WriteKey(kNetworkShareEnable, value); }
INT CBrowserSetting::GetNetworkShareUseClipDetect() { return ReadKey(kNetworkShareUseClipDetect); }
void CBrowserSetting::SetNetworkShareUseClipDetect(INT value) { WriteKey(kNetworkShareUseClipDetect, value); }
INT CBrowserSetting::GetCutToolButtonEnable() { return ReadKey(kCutToolButtonEnable); }
void CBrowserSetting::SetCutToolButtonEnable(INT value) { WriteKey(kCutToolButtonEnable, value); }
INT CBrowserSetting::GetCopyButtonEnable() { return ReadKey(kCopyButtonEnable); }
void CBrowserSetting::SetCopyButtonEnable(INT value) { WriteKey(kCopyButtonEnable, value); }
INT CBrowserSetting::GetConvertButtonEnable() { return ReadKey(kConvertButtonEnable); }
void CBrowserSetting::SetConvertButtonEnable(INT value) { WriteKey(kConvertButtonEnable, value); }
INT CBrowserSetting::GetDeleteButtonEnable() { return ReadKey(kDeleteButtonEnable); }
void CBrowserSetting::SetDeleteButtonEnable(INT value) { WriteKey(kDeleteButtonEnable, value); }
// Declared noexcept, unlike the other getters of this group. That holds because ReadKey is
// noexcept as well; a step added here that can throw would end the program instead of reaching the
// caller.
INT CBrowserSetting::GetUseMedicalInfoMask() noexcept { return ReadKey(kUseMedicalInfoMask); }
void CBrowserSetting::SetUseMedicalInfoMask(INT value) { WriteKey(kUseMedicalInfoMask, value); }
INT CBrowserSetting::GetParseFileReaderType() { return ReadKey(kParseFileReaderType); }
void CBrowserSetting::SetParseFileReaderType(INT value) { WriteKey(kParseFileReaderType, value); }
INT CBrowserSetting::GetParseFileReaderUseTimeBasedSeek() { return ReadKey(kParseFileReaderUseTimeBasedSeek); }
void CBrowserSetting::SetParseFileReaderUseTimeBasedSeek(INT value) {
  WriteKey(kParseFileReaderUseTimeBasedSeek, value);
}
INT CBrowserSetting::GetParseFileReaderUseIndexMode() { return ReadKey(kParseFileReaderUseIndexMode); }
void CBrowserSetting::SetParseFileReaderUseIndexMode(INT value) { WriteKey(kParseFileReaderUseIndexMode, value); }
INT CBrowserSetting::GetMaxClipboardCopyCount() { return ReadKey(kMaxClipboardCopyCount); }
void CBrowserSetting::SetMaxClipboardCopyCount(INT value) { WriteKey(kMaxClipboardCopyCount, value); }
INT CBrowserSetting::GetIsTempFilePreserved() { return ReadKey(kIsTempFilePreserved); }
// Storing 1 here does not affect the player object, which has its own key and no setter for it.
void CBrowserSetting::SetIsTempFilePreserved(INT value) { WriteKey(kIsTempFilePreserved, value); }
