// The accessors that read or write one integer key as it is; the others are
// in CBrowserSetting.cpp.
#include "YolFileBrowser/settings/CBrowserSetting.h"

// The last argument is what a file without the key yields, and the read stores it there as well. A
// changed default therefore does not reach files that already hold the key: once maximize was read
// as 0 and the file saved, later runs find that 0.
INT CBrowserSetting::GetMaximize() { return document_.ReadInt("mainWindow", "maximize", 0); }
// Changes the document in memory only; the file follows when the destructor saves it, so a process
// that ends without destroying the object loses the value.
void CBrowserSetting::SetMaximize(INT value) { document_.WriteInt("mainWindow", "maximize", value); }
// Section and key have to match the setter's spelling, and the compiler cannot check that: a
// getter with a mistyped key would go on returning 1 whatever was set.
INT CBrowserSetting::GetStatusBarShow() { return document_.ReadInt("mainWindow", "statusBarShow", 1); }
void CBrowserSetting::SetStatusBarShow(INT value) { document_.WriteInt("mainWindow", "statusBarShow", value); }
INT CBrowserSetting::GetCatalogPanelShow() { return document_.ReadInt("mainWindow", "catalogPanelShow", 1); }
void CBrowserSetting::SetCatalogPanelShow(INT value) { document_.WriteInt("mainWindow", "catalogPanelShow", value); }
INT CBrowserSetting::GetTargetPanelShow() { return document_.ReadInt("mainWindow", "targetPanelShow", 1); }
void CBrowserSetting::SetTargetPanelShow(INT value) { document_.WriteInt("mainWindow", "targetPanelShow", value); }
INT CBrowserSetting::GetClipPropShow() { return document_.ReadInt("mainWindow", "clipPropShow", 1); }
void CBrowserSetting::SetClipPropShow(INT value) { document_.WriteInt("mainWindow", "clipPropShow", value); }
// No range is applied: a negative or huge height in the file comes back as it stands, and the
// caller has to bound it before using it for layout.
INT CBrowserSetting::GetClipPropHeight() { return document_.ReadInt("mainWindow", "clipPropHeight", 200); }
void CBrowserSetting::SetClipPropHeight(INT value) { document_.WriteInt("mainWindow", "clipPropHeight", value); }
// 20 is the value for a file without the key and not an upper limit; a stored 50 comes back as 50.
INT CBrowserSetting::GetMaxClipInfoEntry() { return document_.ReadInt("mainWindow", "maxClipInfoEntry", 20); }
void CBrowserSetting::SetMaxClipInfoEntry(INT value) { document_.WriteInt("mainWindow", "maxClipInfoEntry", value); }
INT CBrowserSetting::GetDisplayClipInfoTooltip() {
  return document_.ReadInt("mainWindow", "displayClipInfoTooltip", 1);
}
void CBrowserSetting::SetDisplayClipInfoTooltip(INT value) {
  document_.WriteInt("mainWindow", "displayClipInfoTooltip", value);
}
INT CBrowserSetting::GetCalendarMonthMoveTo() { return document_.ReadInt("mainWindow", "calendarMonthMoveTo", 0); }
void CBrowserSetting::SetCalendarMonthMoveTo(INT value) {
  document_.WriteInt("mainWindow", "calendarMonthMoveTo", value);
}
// The number is a code that gets its meaning from the caller. One the caller does not know is
// stored and returned all the same, so the caller needs a fallback.
INT CBrowserSetting::GetCalReportGroupType() { return document_.ReadInt("mainWindow", "calReportGroupType", 0); }
void CBrowserSetting::SetCalReportGroupType(INT value) {
  document_.WriteInt("mainWindow", "calReportGroupType", value);
}
// The view section also holds sortType and the display item lists as nested elements. Their
// setters clear only their own element, so these integer keys survive them.
INT CBrowserSetting::GetClipViewType() { return document_.ReadInt("view", "clipViewType", 0); }
void CBrowserSetting::SetClipViewType(INT value) { document_.WriteInt("view", "clipViewType", value); }
// The default is -1 where clipViewType has 0, which lets a caller tell a file without a chosen
// type from one that stored 0. It must be handled before the number is used as a view type.
INT CBrowserSetting::GetStartupClipViewType() { return document_.ReadInt("view", "startupClipViewType", -1); }
void CBrowserSetting::SetStartupClipViewType(INT value) { document_.WriteInt("view", "startupClipViewType", value); }
INT CBrowserSetting::GetClipThumbnailType() { return document_.ReadInt("view", "clipThumbnailType", 0); }
void CBrowserSetting::SetClipThumbnailType(INT value) { document_.WriteInt("view", "clipThumbnailType", value); }
// Nothing holds the number within 0 to 100: a stored 250 is returned as 250, so code that scales
// by it needs its own bounds.
INT CBrowserSetting::GetThumbnailSizePercentage() { return document_.ReadInt("view", "thumbnailSizePercentage", 50); }
void CBrowserSetting::SetThumbnailSizePercentage(INT value) {
  document_.WriteInt("view", "thumbnailSizePercentage", value);
}
// Zero and negative counts are returned too, and code that sizes a cache by this number has to be
// ready for them.
INT CBrowserSetting::GetMaxClipThumbnailCacheCount() {
  return document_.ReadInt("view", "maxClipThumbnailCacheCount", 10000);
}
void CBrowserSetting::SetMaxClipThumbnailCacheCount(INT value) {
  document_.WriteInt("view", "maxClipThumbnailCacheCount", value);
}
INT CBrowserSetting::GetThumbnailStartTime() { return document_.ReadInt("view", "thumbnailStartTime", 1); }
void CBrowserSetting::SetThumbnailStartTime(INT value) { document_.WriteInt("view", "thumbnailStartTime", value); }
INT CBrowserSetting::GetMaxReadFileCountForThumbnail() {
  return document_.ReadInt("view", "maxReadFileCountForThumbnail", 30);
}
void CBrowserSetting::SetMaxReadFileCountForThumbnail(INT value) {
  document_.WriteInt("view", "maxReadFileCountForThumbnail", value);
}
// A negative number is an ordinary value here, being the default, so callers must not take it as a
// sign of a failed read.
INT CBrowserSetting::GetClipTypeFilter() { return document_.ReadInt("view", "clipTypeFilter", -1); }
void CBrowserSetting::SetClipTypeFilter(INT value) { document_.WriteInt("view", "clipTypeFilter", value); }
INT CBrowserSetting::GetDisplayNewIconBadge() { return document_.ReadInt("view", "displayNewIconBadge", 1); }
void CBrowserSetting::SetDisplayNewIconBadge(INT value) { document_.WriteInt("view", "displayNewIconBadge", value); }
// Kept apart from the displayNewIconBadge switch: setting that to 0 leaves the period in place for
// when it is set to 1 again.
INT CBrowserSetting::GetDisplayNewIconBadgePeriod() {
  return document_.ReadInt("view", "displayNewIconBadgePeriod", 3);
}
void CBrowserSetting::SetDisplayNewIconBadgePeriod(INT value) {
  document_.WriteInt("view", "displayNewIconBadgePeriod", value);
}
INT CBrowserSetting::GetDisplayClipIconBadge() { return document_.ReadInt("view", "displayClipIconBadge", 1); }
void CBrowserSetting::SetDisplayClipIconBadge(INT value) { document_.WriteInt("view", "displayClipIconBadge", value); }
INT CBrowserSetting::GetDblClickType() { return document_.ReadInt("view", "dblClickType", 0); }
void CBrowserSetting::SetDblClickType(INT value) { document_.WriteInt("view", "dblClickType", value); }
// The network watch and the plain directory watch have a switch and a period each. Setting one
// pair does not touch the other, and without stored keys both read as 0 with a period of 5.
INT CBrowserSetting::GetIsEnableNetworkDirectoryWatch() {
  return document_.ReadInt("catalog", "isEnableNetworkDirectoryWatch", 0);
}
void CBrowserSetting::SetIsEnableNetworkDirectoryWatch(INT value) {
  document_.WriteInt("catalog", "isEnableNetworkDirectoryWatch", value);
}
INT CBrowserSetting::GetNetworkDirectoryWatchPeriod() {
  return document_.ReadInt("catalog", "networkDirectoryWatchPeriod", 5);
}
void CBrowserSetting::SetNetworkDirectoryWatchPeriod(INT value) {
  document_.WriteInt("catalog", "networkDirectoryWatchPeriod", value);
}
INT CBrowserSetting::GetIsEnableDirectoryWatch() { return document_.ReadInt("catalog", "isEnableDirectoryWatch", 0); }
void CBrowserSetting::SetIsEnableDirectoryWatch(INT value) {
  document_.WriteInt("catalog", "isEnableDirectoryWatch", value);
}
// May come back as 0 or negative if the file says so; a caller that starts a timer with it has to
// check first.
INT CBrowserSetting::GetDirectoryWatchPeriod() { return document_.ReadInt("catalog", "directoryWatchPeriod", 5); }
void CBrowserSetting::SetDirectoryWatchPeriod(INT value) {
  document_.WriteInt("catalog", "directoryWatchPeriod", value);
}
// The catalog section also holds the last selected preset and importer, so a new key here must not
// reuse one of their names.
INT CBrowserSetting::GetKeepCondition() { return document_.ReadInt("catalog", "keepCondition", 0); }
void CBrowserSetting::SetKeepCondition(INT value) { document_.WriteInt("catalog", "keepCondition", value); }
INT CBrowserSetting::GetCheckNoCatalog() { return document_.ReadInt("catalog", "checkNoCatalog", 1); }
void CBrowserSetting::SetCheckNoCatalog(INT value) { document_.WriteInt("catalog", "checkNoCatalog", value); }
// Saved files hold the bare number, so renumbering the caller's actions would change what existing
// files mean.
INT CBrowserSetting::GetCopyDlgAction() { return document_.ReadInt("copyDlg", "copyDlgAction", 0); }
void CBrowserSetting::SetCopyDlgAction(INT value) { document_.WriteInt("copyDlg", "copyDlgAction", value); }
INT CBrowserSetting::GetCopyDlgNewCatalog() { return document_.ReadInt("copyDlg", "copyDlgNewCatalog", 1); }
void CBrowserSetting::SetCopyDlgNewCatalog(INT value) { document_.WriteInt("copyDlg", "copyDlgNewCatalog", value); }
// Independent of copyCreateClipFolder, which also defaults to 1: either can be set to 0 alone.
INT CBrowserSetting::GetCopyCreateDateRootFolder() {
  return document_.ReadInt("copyDlg", "copyCreateDateRootFolder", 1);
}
void CBrowserSetting::SetCopyCreateDateRootFolder(INT value) {
  document_.WriteInt("copyDlg", "copyCreateDateRootFolder", value);
}
INT CBrowserSetting::GetCopyCreateClipFolder() { return document_.ReadInt("copyDlg", "copyCreateClipFolder", 1); }
void CBrowserSetting::SetCopyCreateClipFolder(INT value) {
  document_.WriteInt("copyDlg", "copyCreateClipFolder", value);
}
// Zero is the default and gets no special treatment here, so a caller must test for it before
// dividing by the number or using it as a rate.
INT CBrowserSetting::GetCopyLimitBandWidthMbps() { return document_.ReadInt("copyDlg", "copyLimitBandWidthMbps", 0); }
void CBrowserSetting::SetCopyLimitBandWidthMbps(INT value) {
  document_.WriteInt("copyDlg", "copyLimitBandWidthMbps", value);
}
INT CBrowserSetting::GetCopyAlreadyExistsAction() { return document_.ReadInt("copyDlg", "copyAlreadyExistsAction", 0); }
void CBrowserSetting::SetCopyAlreadyExistsAction(INT value) {
  document_.WriteInt("copyDlg", "copyAlreadyExistsAction", value);
}
// Only the switch: setting it to 0 leaves the folder, user name and password of the same section
// stored.
INT CBrowserSetting::GetNetworkShareEnable() { return document_.ReadInt("networkShare", "networkShareEnable", 0); }
void CBrowserSetting::SetNetworkShareEnable(INT value) {
  document_.WriteInt("networkShare", "networkShareEnable", value);
}
// Does not look at networkShareEnable. A file with neither key reads as 0 there and 1 here, so a
// caller that needs both has to test both.
INT CBrowserSetting::GetNetworkShareUseClipDetect() {
  return document_.ReadInt("networkShare", "networkShareUseClipDetect", 1);
}
void CBrowserSetting::SetNetworkShareUseClipDetect(INT value) {
  document_.WriteInt("networkShare", "networkShareUseClipDetect", value);
}
// Unlike the DVD-video and live buttons of this section, these four do not depend on a product
// feature, so they also read from the document when there is no product object.
INT CBrowserSetting::GetCutToolButtonEnable() { return document_.ReadInt("targetButton", "cutToolButtonEnable", 1); }
void CBrowserSetting::SetCutToolButtonEnable(INT value) {
  document_.WriteInt("targetButton", "cutToolButtonEnable", value);
}
INT CBrowserSetting::GetCopyButtonEnable() { return document_.ReadInt("targetButton", "copyButtonEnable", 1); }
void CBrowserSetting::SetCopyButtonEnable(INT value) { document_.WriteInt("targetButton", "copyButtonEnable", value); }
INT CBrowserSetting::GetConvertButtonEnable() { return document_.ReadInt("targetButton", "convertButtonEnable", 1); }
void CBrowserSetting::SetConvertButtonEnable(INT value) {
  document_.WriteInt("targetButton", "convertButtonEnable", value);
}
// The exception among the four: with no keys stored, cut, copy and convert read as 1 and delete as
// 0.
INT CBrowserSetting::GetDeleteButtonEnable() { return document_.ReadInt("targetButton", "deleteButtonEnable", 0); }
void CBrowserSetting::SetDeleteButtonEnable(INT value) {
  document_.WriteInt("targetButton", "deleteButtonEnable", value);
}
// This switch shares its section with the per-column entries, whose lookup goes by element name
// and so passes over it. The two are not combined: GetMedicalInfoMask can return 1 while this
// returns 0, and the caller has to weigh both.
INT CBrowserSetting::GetUseMedicalInfoMask() { return document_.ReadInt("medicalInfoMask", "useMedicalInfoMask", 0); }
void CBrowserSetting::SetUseMedicalInfoMask(INT value) {
  document_.WriteInt("medicalInfoMask", "useMedicalInfoMask", value);
}
// The three reader keys are stored independently, with defaults 1, 0 and 1. No accessor checks
// that a combination makes sense, for example time-based seek and index mode both set.
INT CBrowserSetting::GetParseFileReaderType() { return document_.ReadInt("general", "parseFileReaderType", 1); }
void CBrowserSetting::SetParseFileReaderType(INT value) { document_.WriteInt("general", "parseFileReaderType", value); }
INT CBrowserSetting::GetParseFileReaderUseTimeBasedSeek() {
  return document_.ReadInt("general", "parseFileReaderUseTimeBasedSeek", 0);
}
void CBrowserSetting::SetParseFileReaderUseTimeBasedSeek(INT value) {
  document_.WriteInt("general", "parseFileReaderUseTimeBasedSeek", value);
}
INT CBrowserSetting::GetParseFileReaderUseIndexMode() {
  return document_.ReadInt("general", "parseFileReaderUseIndexMode", 1);
}
void CBrowserSetting::SetParseFileReaderUseIndexMode(INT value) {
  document_.WriteInt("general", "parseFileReaderUseIndexMode", value);
}
// Only reports the number; keeping a copy within it is up to the caller.
INT CBrowserSetting::GetMaxClipboardCopyCount() { return document_.ReadInt("general", "maxClipboardCopyCount", 10000); }
void CBrowserSetting::SetMaxClipboardCopyCount(INT value) {
  document_.WriteInt("general", "maxClipboardCopyCount", value);
}
INT CBrowserSetting::GetIsTempFilePreserved() { return document_.ReadInt("general", "isTempFilePreserved", 0); }
// The value is not reduced to 0 or 1: a 2 set here reads back as 2, so callers should test for
// nonzero and not compare with 1.
void CBrowserSetting::SetIsTempFilePreserved(INT value) { document_.WriteInt("general", "isTempFilePreserved", value); }
