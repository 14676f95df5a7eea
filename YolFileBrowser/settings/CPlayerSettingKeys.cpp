// The accessors that read or write one key as it is; the others are in
// CPlayerSetting.cpp.
#include "YolFileBrowser/settings/CPlayerSetting.h"

// The window rectangles share two helpers and differ only in the section name. Setter and getter
// must name the same section, or a window would not find the position it saved.
HRESULT CPlayerSetting::SetMainWindowRect(const RECT* rect) { return WriteWindowRect("mainWindow", rect); }
RECT CPlayerSetting::GetMainWindowRect() { return ReadWindowRect("mainWindow"); }
// Lies in the window's own section beside the rectangle, not in general. The value is stored as
// passed; nothing here reduces it to 0 or 1.
HRESULT CPlayerSetting::SetMaximize(INT value) { return document_.WriteInt("mainWindow", "maximize", value); }
// The default of 0 leaves the rectangle alone to describe the window.
INT CPlayerSetting::GetMaximize() { return document_.ReadInt("mainWindow", "maximize", 0); }
// Has a section of its own, apart from maskEdit, so moving one of the two windows does not move
// the other.
HRESULT CPlayerSetting::SetMaskPresetWindowRect(const RECT* rect) { return WriteWindowRect("maskPreset", rect); }
RECT CPlayerSetting::GetMaskPresetWindowRect() { return ReadWindowRect("maskPreset"); }
HRESULT CPlayerSetting::SetMaskEditWindowRect(const RECT* rect) { return WriteWindowRect("maskEdit", rect); }
RECT CPlayerSetting::GetMaskEditWindowRect() { return ReadWindowRect("maskEdit"); }
HRESULT CPlayerSetting::SetOverlaySettingWindowRect(const RECT* rect) {
  return WriteWindowRect("overlaySetting", rect);
}
RECT CPlayerSetting::GetOverlaySettingWindowRect() { return ReadWindowRect("overlaySetting"); }
// Kept in general, although the name speaks of a window: there is no rectangle for it, only this
// switch and the width that follows.
HRESULT CPlayerSetting::SetContentWindowShow(INT value) {
  return document_.WriteInt("general", "contentWindowShow", value);
}
INT CPlayerSetting::GetContentWindowShow() { return document_.ReadInt("general", "contentWindowShow", 1); }
HRESULT CPlayerSetting::SetContentWindowWidth(INT value) {
  return document_.WriteInt("general", "contentWindowWidth", value);
}
// Defaults to 300. No lower or upper bound is applied, so code that lays out by this width has to
// cope with 0 or a negative number.
INT CPlayerSetting::GetContentWindowWidth() { return document_.ReadInt("general", "contentWindowWidth", 300); }
HRESULT CPlayerSetting::SetUseMovieExportSelectedInOut(INT value) {
  return document_.WriteInt("general", "useMovieExportSelectedInOut", value);
}
// Defaults to 0, unlike the check box keys of the movie and still lists, which default to 1.
INT CPlayerSetting::GetUseMovieExportSelectedInOut() {
  return document_.ReadInt("general", "useMovieExportSelectedInOut", 0);
}
HRESULT CPlayerSetting::SetUseMovieListCheckBox(INT value) {
  return document_.WriteInt("general", "useMovieListCheckBox", value);
}
// Stored apart from useStillListCheckBox, so the two lists can differ.
INT CPlayerSetting::GetUseMovieListCheckBox() { return document_.ReadInt("general", "useMovieListCheckBox", 1); }
HRESULT CPlayerSetting::SetUseMultiEditingPreset(INT value) {
  return document_.WriteInt("general", "useMultiEditingPreset", value);
}
INT CPlayerSetting::GetUseMultiEditingPreset() { return document_.ReadInt("general", "useMultiEditingPreset", 0); }
HRESULT CPlayerSetting::SetStillListViewType(INT value) {
  return document_.WriteInt("general", "stillListViewType", value);
}
// The default is 1, so a caller cannot take 0 to mean that nothing was stored.
INT CPlayerSetting::GetStillListViewType() { return document_.ReadInt("general", "stillListViewType", 1); }
HRESULT CPlayerSetting::SetUseStillListCheckBox(INT value) {
  return document_.WriteInt("general", "useStillListCheckBox", value);
}
INT CPlayerSetting::GetUseStillListCheckBox() { return document_.ReadInt("general", "useStillListCheckBox", 1); }
// A null text is written as an empty one, which still writes the key and does not remove it. The
// getter is in CPlayerSetting.cpp, since it also has to keep the text alive for its caller.
HRESULT CPlayerSetting::SetWorkingFolder(LPCWSTR text) {
  return document_.WriteText("general", "workingFolder", text ? text : L"");
}
HRESULT CPlayerSetting::SetUseAutoTermination(INT value) {
  return document_.WriteInt("general", "useAutoTermination", value);
}
// Sub-feature 0 of the product supplies the default. The argument is worked out before ReadInt
// runs, so the product is asked on each call, even when the key is stored.
INT CPlayerSetting::GetUseAutoTermination() { return document_.ReadInt("general", "useAutoTermination", DefaultOn(0)); }
HRESULT CPlayerSetting::SetAutoTerminationTimeSec(INT value) {
  return document_.WriteInt("general", "autoTerminationTimeSec", value);
}
// Defaults to 600, which is ten minutes in the seconds that the key names. The time is read
// without regard to useAutoTermination, so a caller has to test that switch as well.
INT CPlayerSetting::GetAutoTerminationTimeSec() { return document_.ReadInt("general", "autoTerminationTimeSec", 600); }
HRESULT CPlayerSetting::SetPauseOnFileOpen(INT value) {
  return document_.WriteInt("general", "pauseOnFileOpen", value);
}
// Separate from pauseAfterSeek; both default to 1, and changing one leaves the other as it was.
INT CPlayerSetting::GetPauseOnFileOpen() { return document_.ReadInt("general", "pauseOnFileOpen", 1); }
HRESULT CPlayerSetting::SetPauseAfterSeek(INT value) { return document_.WriteInt("general", "pauseAfterSeek", value); }
INT CPlayerSetting::GetPauseAfterSeek() { return document_.ReadInt("general", "pauseAfterSeek", 1); }
HRESULT CPlayerSetting::SetTimelineJumpPeriodSec(INT value) {
  return document_.WriteInt("general", "timelineJumpPeriodSec", value);
}
// Defaults to 1. A stored 0 or negative number is not ruled out here, so a caller that steps by
// this value must allow for it.
INT CPlayerSetting::GetTimelineJumpPeriodSec() { return document_.ReadInt("general", "timelineJumpPeriodSec", 1); }
HRESULT CPlayerSetting::SetPlayInOutPrerollSec(INT value) {
  return document_.WriteInt("general", "playInOutPrerollSec", value);
}
INT CPlayerSetting::GetPlayInOutPrerollSec() { return document_.ReadInt("general", "playInOutPrerollSec", 3); }
// The volume is not clamped: 150 would be passed on as 150.
HRESULT CPlayerSetting::SetAudioVolume(INT value) { return document_.WriteInt("general", "audioVolume", value); }
INT CPlayerSetting::GetAudioVolume() { return document_.ReadInt("general", "audioVolume", 100); }
HRESULT CPlayerSetting::SetAudioMute(INT value) { return document_.WriteInt("general", "audioMute", value); }
// Muting has its own key, so the number in audioVolume survives while the sound is muted, and a
// caller has to combine the two.
INT CPlayerSetting::GetAudioMute() { return document_.ReadInt("general", "audioMute", 0); }
HRESULT CPlayerSetting::SetUseHigherFrameRateInMixed(INT value) {
  return document_.WriteInt("general", "useHigherFrameRateInMixed", value);
}
INT CPlayerSetting::GetUseHigherFrameRateInMixed() {
  return document_.ReadInt("general", "useHigherFrameRateInMixed", 1);
}
HRESULT CPlayerSetting::SetHdxTimeLineApplySection(INT value) {
  return document_.WriteInt("general", "hdxTimeLineApplySection", value);
}
// Sub-feature 1 supplies the default, so two products can answer differently from the same empty
// file: 1 with it on, 0 with it off.
INT CPlayerSetting::GetHdxTimeLineApplySection() {
  return document_.ReadInt("general", "hdxTimeLineApplySection", DefaultOn(1));
}
// Once this key is written, the getter finds it and no longer looks at displayTcRelative. No
// setter of this class writes that other key, so it is left as it stands.
HRESULT CPlayerSetting::SetDisplayTimecodeMode(INT value) {
  return document_.WriteInt("general", "displayTimecodeMode", value);
}
HRESULT CPlayerSetting::SetTcDropFrame(INT value) { return document_.WriteInt("general", "tcDropFrame", value); }
// Independent of the display mode: this key and tcRound24H are read on their own, both with a
// default of 1.
INT CPlayerSetting::GetTcDropFrame() { return document_.ReadInt("general", "tcDropFrame", 1); }
HRESULT CPlayerSetting::SetTcRound24H(INT value) { return document_.WriteInt("general", "tcRound24H", value); }
INT CPlayerSetting::GetTcRound24H() { return document_.ReadInt("general", "tcRound24H", 1); }
HRESULT CPlayerSetting::SetRcCounterFrame(INT value) { return document_.WriteInt("general", "rcCounterFrame", value); }
// Sub-feature 5 only supplies the default. A stored value outranks it, so switching the
// sub-feature later does not override a choice already in the file.
INT CPlayerSetting::GetRcCounterFrame() { return document_.ReadInt("general", "rcCounterFrame", DefaultOn(5)); }
// Writes even while the proxy feature is off. The value then waits in the document, where the
// getter ignores it until the product offers the feature again.
HRESULT CPlayerSetting::SetUseProxyMode(INT value) { return document_.WriteInt("general", "useProxyMode", value); }
// The feature is tested first, so without it the document is not read at all. A stored 1 with the
// feature off gives 0; no key with the feature on gives 1.
INT CPlayerSetting::GetUseProxyMode() {
  return ProxyKeysOffered() ? document_.ReadInt("general", "useProxyMode", 1) : 0;
}
HRESULT CPlayerSetting::SetUseProxyFile(INT value) { return document_.WriteInt("general", "useProxyFile", value); }
// Passes the same gate as useProxyMode but has another default: with the feature on and an empty
// file, the mode is 1 and this is 0.
INT CPlayerSetting::GetUseProxyFile() {
  return ProxyKeysOffered() ? document_.ReadInt("general", "useProxyFile", 0) : 0;
}
HRESULT CPlayerSetting::SetIsAgeAtRecordDate(INT value) {
  return document_.WriteInt("general", "isAgeAtRecordDate", value);
}
INT CPlayerSetting::GetIsAgeAtRecordDate() { return document_.ReadInt("general", "isAgeAtRecordDate", 1); }
HRESULT CPlayerSetting::SetFileReaderHWDecodeTrackSel(INT value) {
  return document_.WriteInt("general", "fileReaderHWDecodeTrackSel", value);
}
// The default of 15 is one plain number to this class, which neither splits nor checks it.
INT CPlayerSetting::GetFileReaderHWDecodeTrackSel() {
  return document_.ReadInt("general", "fileReaderHWDecodeTrackSel", 15);
}
HRESULT CPlayerSetting::SetRovaFileReaderType(INT value) {
  return document_.WriteInt("general", "rovaFileReaderType", value);
}
INT CPlayerSetting::GetRovaFileReaderType() { return document_.ReadInt("general", "rovaFileReaderType", 1); }
HRESULT CPlayerSetting::SetPlayerBufferType(INT value) {
  return document_.WriteInt("general", "playerBufferType", value);
}
INT CPlayerSetting::GetPlayerBufferType() { return document_.ReadInt("general", "playerBufferType", 0); }
HRESULT CPlayerSetting::SetFileReaderUseTimeBasedSeek(INT value) {
  return document_.WriteInt("general", "fileReaderUseTimeBasedSeek", value);
}
// Sub-feature 3 supplies the default here, while the index mode that follows has a fixed default
// of 1. Neither setter touches the other key, so both can be 1 at once and the reader has to
// settle which counts.
INT CPlayerSetting::GetFileReaderUseTimeBasedSeek() {
  return document_.ReadInt("general", "fileReaderUseTimeBasedSeek", DefaultOn(3));
}
HRESULT CPlayerSetting::SetFileReaderUseIndexMode(INT value) {
  return document_.WriteInt("general", "fileReaderUseIndexMode", value);
}
INT CPlayerSetting::GetFileReaderUseIndexMode() { return document_.ReadInt("general", "fileReaderUseIndexMode", 1); }
HRESULT CPlayerSetting::SetFileReaderUseComputeFrameRateForVyra1(INT value) {
  return document_.WriteInt("general", "fileReaderUseComputeFrameRateForVyra1", value);
}
// The default follows sub-feature 6. The key name must stay spelled alike in setter and getter,
// since the two share no constant.
INT CPlayerSetting::GetFileReaderUseComputeFrameRateForVyra1() {
  return document_.ReadInt("general", "fileReaderUseComputeFrameRateForVyra1", DefaultOn(6));
}
HRESULT CPlayerSetting::SetStartupPreviewLayoutMode(INT value) {
  return document_.WriteInt("general", "startupPreviewLayoutMode", value);
}
// Read apart from actualStartupPreviewLayoutType, with a default of 0 against 16 there. Setting
// one does not adjust the other, so a caller that wants them to agree writes both.
INT CPlayerSetting::GetStartupPreviewLayoutMode() {
  return document_.ReadInt("general", "startupPreviewLayoutMode", 0);
}
HRESULT CPlayerSetting::SetStartupPreviewTrackNo(INT value) {
  return document_.WriteInt("general", "startupPreviewTrackNo", value);
}
// The number is not compared with the tracks of an opened file, so the caller has to check that
// such a track exists.
INT CPlayerSetting::GetStartupPreviewTrackNo() { return document_.ReadInt("general", "startupPreviewTrackNo", 0); }
HRESULT CPlayerSetting::SetActualStartupPreviewLayoutType(INT value) {
  return document_.WriteInt("general", "actualStartupPreviewLayoutType", value);
}
INT CPlayerSetting::GetActualStartupPreviewLayoutType() {
  return document_.ReadInt("general", "actualStartupPreviewLayoutType", 16);
}
HRESULT CPlayerSetting::SetPauseFieldType(INT value) { return document_.WriteInt("general", "pauseFieldType", value); }
INT CPlayerSetting::GetPauseFieldType() { return document_.ReadInt("general", "pauseFieldType", 2); }
HRESULT CPlayerSetting::SetDeinterlaceType(INT value) {
  return document_.WriteInt("general", "deinterlaceType", value);
}
// Defaults to 266. Any other INT in the file is handed on too, so callers need a fallback for
// values they do not know.
INT CPlayerSetting::GetDeinterlaceType() { return document_.ReadInt("general", "deinterlaceType", 266); }
HRESULT CPlayerSetting::SetColorConvertPreview(INT value) {
  return document_.WriteInt("general", "colorConvertPreview", value);
}
INT CPlayerSetting::GetColorConvertPreview() { return document_.ReadInt("general", "colorConvertPreview", 0); }
HRESULT CPlayerSetting::SetVsyncPreview(INT value) { return document_.WriteInt("general", "vsyncPreview", value); }
INT CPlayerSetting::GetVsyncPreview() { return document_.ReadInt("general", "vsyncPreview", 1); }
HRESULT CPlayerSetting::SetTimelineHeightType(INT value) {
  return document_.WriteInt("general", "timelineHeightType", value);
}
INT CPlayerSetting::GetTimelineHeightType() { return document_.ReadInt("general", "timelineHeightType", 1); }
HRESULT CPlayerSetting::SetTimelineThumbnailType(INT value) {
  return document_.WriteInt("general", "timelineThumbnailType", value);
}
INT CPlayerSetting::GetTimelineThumbnailType() { return document_.ReadInt("general", "timelineThumbnailType", 2); }
HRESULT CPlayerSetting::SetProjectFileDestType(INT value) {
  return document_.WriteInt("general", "projectFileDestType", value);
}
// Separate from waveformFileDestType, so project and waveform files can go to different kinds of
// place; both default to 0.
INT CPlayerSetting::GetProjectFileDestType() { return document_.ReadInt("general", "projectFileDestType", 0); }
HRESULT CPlayerSetting::SetWaveformFileDestType(INT value) {
  return document_.WriteInt("general", "waveformFileDestType", value);
}
INT CPlayerSetting::GetWaveformFileDestType() { return document_.ReadInt("general", "waveformFileDestType", 0); }
HRESULT CPlayerSetting::SetWaveformHeightType(INT value) {
  return document_.WriteInt("general", "waveformHeightType", value);
}
// Read without regard to waveformShowType: an empty file gives a height type of 1 together with a
// show type of 0.
INT CPlayerSetting::GetWaveformHeightType() { return document_.ReadInt("general", "waveformHeightType", 1); }
HRESULT CPlayerSetting::SetWaveformShowType(INT value) {
  return document_.WriteInt("general", "waveformShowType", value);
}
INT CPlayerSetting::GetWaveformShowType() { return document_.ReadInt("general", "waveformShowType", 0); }
HRESULT CPlayerSetting::SetRecordIndicatePreviewOSD(INT value) {
  return document_.WriteInt("general", "recordIndicatePreviewOSD", value);
}
// One of three recordIndicate switches that are stored apart and default to 1, so each indication
// can be turned off alone.
INT CPlayerSetting::GetRecordIndicatePreviewOSD() {
  return document_.ReadInt("general", "recordIndicatePreviewOSD", 1);
}
HRESULT CPlayerSetting::SetRecordIndicateTimeCodeBG(INT value) {
  return document_.WriteInt("general", "recordIndicateTimeCodeBG", value);
}
INT CPlayerSetting::GetRecordIndicateTimeCodeBG() {
  return document_.ReadInt("general", "recordIndicateTimeCodeBG", 1);
}
HRESULT CPlayerSetting::SetRecordIndicateTLClipColor(INT value) {
  return document_.WriteInt("general", "recordIndicateTLClipColor", value);
}
INT CPlayerSetting::GetRecordIndicateTLClipColor() {
  return document_.ReadInt("general", "recordIndicateTLClipColor", 1);
}
HRESULT CPlayerSetting::SetSeekNearEndAtOpen(INT value) {
  return document_.WriteInt("general", "seekNearEndAtOpen", value);
}
// Defaults to 0 while the matching time defaults to 600: an empty file has the time ready but the
// switch off.
INT CPlayerSetting::GetSeekNearEndAtOpen() { return document_.ReadInt("general", "seekNearEndAtOpen", 0); }
HRESULT CPlayerSetting::SetSeekNearEndTimeSecAtOpen(INT value) {
  return document_.WriteInt("general", "seekNearEndTimeSecAtOpen", value);
}
// Counted in seconds by its key name, so the default of 600 is ten minutes. It is not compared
// with the length of a file; a caller that seeks by it has to handle shorter ones.
INT CPlayerSetting::GetSeekNearEndTimeSecAtOpen() {
  return document_.ReadInt("general", "seekNearEndTimeSecAtOpen", 600);
}
HRESULT CPlayerSetting::SetAutoRefreshAtReachEnd(INT value) {
  return document_.WriteInt("general", "autoRefreshAtReachEnd", value);
}
INT CPlayerSetting::GetAutoRefreshAtReachEnd() { return document_.ReadInt("general", "autoRefreshAtReachEnd", 1); }
HRESULT CPlayerSetting::SetChangeTabPageStill(INT value) {
  return document_.WriteInt("general", "changeTabPageStill", value);
}
// Stills and in/out points have a key each, both with a default of 1, so one tab change can be
// turned off without the other.
INT CPlayerSetting::GetChangeTabPageStill() { return document_.ReadInt("general", "changeTabPageStill", 1); }
HRESULT CPlayerSetting::SetChangeTabPageInOut(INT value) {
  return document_.WriteInt("general", "changeTabPageInOut", value);
}
INT CPlayerSetting::GetChangeTabPageInOut() { return document_.ReadInt("general", "changeTabPageInOut", 1); }
HRESULT CPlayerSetting::SetStillTextType(INT value) { return document_.WriteInt("general", "stillTextType", value); }
INT CPlayerSetting::GetStillTextType() { return document_.ReadInt("general", "stillTextType", 3); }
// Accepts a type that the product does not offer; the getter in CPlayerSetting.cpp sorts that out
// on reading. With 5 stored and the still formats feature off, it gives 2, and with the feature on
// it gives 5.
HRESULT CPlayerSetting::SetStillFileFormatType(INT value) {
  return document_.WriteInt("general", "stillFileFormatType", value);
}
HRESULT CPlayerSetting::SetStillInterpolationType(INT value) {
  return document_.WriteInt("general", "stillInterpolationType", value);
}
INT CPlayerSetting::GetStillInterpolationType() { return document_.ReadInt("general", "stillInterpolationType", 3); }
HRESULT CPlayerSetting::SetStillConvertBT2020toBT709(INT value) {
  return document_.WriteInt("general", "stillConvertBT2020toBT709", value);
}
INT CPlayerSetting::GetStillConvertBT2020toBT709() {
  return document_.ReadInt("general", "stillConvertBT2020toBT709", 1);
}
HRESULT CPlayerSetting::SetMultipleStartup(INT value) {
  return document_.WriteInt("general", "multipleStartup", value);
}
INT CPlayerSetting::GetMultipleStartup() { return document_.ReadInt("general", "multipleStartup", 0); }
HRESULT CPlayerSetting::SetMultipleStartupCount(INT value) {
  return document_.WriteInt("general", "multipleStartupCount", value);
}
// The count comes back as 4 by default even while multipleStartup is 0, so the count alone does
// not tell whether several starts are allowed.
INT CPlayerSetting::GetMultipleStartupCount() { return document_.ReadInt("general", "multipleStartupCount", 4); }
HRESULT CPlayerSetting::SetServerSaveUserMark(INT value) {
  return document_.WriteInt("general", "serverSaveUserMark", value);
}
INT CPlayerSetting::GetServerSaveUserMark() { return document_.ReadInt("general", "serverSaveUserMark", 1); }
HRESULT CPlayerSetting::SetRecreateUserMarkStillFile(INT value) {
  return document_.WriteInt("general", "recreateUserMarkStillFile", value);
}
// Separate from serverSaveUserMark, although both concern user marks; both default to 1.
INT CPlayerSetting::GetRecreateUserMarkStillFile() {
  return document_.ReadInt("general", "recreateUserMarkStillFile", 1);
}
HRESULT CPlayerSetting::SetServerSaveInOut(INT value) {
  return document_.WriteInt("general", "serverSaveInOut", value);
}
INT CPlayerSetting::GetServerSaveInOut() { return document_.ReadInt("general", "serverSaveInOut", 1); }
HRESULT CPlayerSetting::SetTimeLineMaxDurationHour(INT value) {
  return document_.WriteInt("general", "timeLineMaxDurationHour", value);
}
// Defaults to 99, which is not enforced as a limit: a larger stored number is handed on.
INT CPlayerSetting::GetTimeLineMaxDurationHour() { return document_.ReadInt("general", "timeLineMaxDurationHour", 99); }
// The only integer getter here without a setter, so the value is either what the file says or 0.
INT CPlayerSetting::GetIsTempFilePreserved() { return document_.ReadInt("general", "isTempFilePreserved", 0); }
// Hands its own pair of keys to the shared reader, which checks the pointers. With neither key in
// the file, days becomes 30 and timeout 1000.
HRESULT CPlayerSetting::GetOldThumbnailFileDeleteSetting(INT* days, LONGLONG* timeout) {
  return ReadCleanUpSetting("oldThumbnailFileDeleteDays", "oldThumbnailFileDeleteTimeout", days, timeout);
}
// Other keys but the same defaults as for thumbnails, because those sit in the shared reader;
// changing them there changes both.
HRESULT CPlayerSetting::GetOldWaveformCacheFileDeleteSetting(INT* days, LONGLONG* timeout) {
  return ReadCleanUpSetting("oldWaveformCacheFileDeleteDays", "oldWaveformCacheFileDeleteTimeout", days, timeout);
}
// The GUID is stored without checking that such an exporter exists, so whoever reads it later has
// to cope with one that is not found.
HRESULT CPlayerSetting::SetLastStillExporter(REFGUID guid) {
  return document_.WriteGuid("general", "lastStillExporter", guid);
}
// Passes no default, unlike the integer getters, so ReadGuid alone settles what an absent key
// gives.
GUID CPlayerSetting::GetLastStillExporter() { return document_.ReadGuid("general", "lastStillExporter"); }
HRESULT CPlayerSetting::SetLastMovieExporter(REFGUID guid) {
  return document_.WriteGuid("general", "lastMovieExporter", guid);
}
GUID CPlayerSetting::GetLastMovieExporter() { return document_.ReadGuid("general", "lastMovieExporter"); }
// A null text is written as an empty one. The name handed out earlier by the getter stays as it
// was; the new one shows up on the getter's next call.
HRESULT CPlayerSetting::SetFixedDestFolderAppName(LPCWSTR text) {
  return document_.WriteText("general", "fixedDestFolderAppName", text ? text : L"");
}
// The keys from here to isStrokeTransparent live in the annotation section. Setter and getter both
// have to name it, or the getter would miss what the setter wrote.
HRESULT CPlayerSetting::SetStrokeMode(INT value) { return document_.WriteInt("annotation", "strokeMode", value); }
INT CPlayerSetting::GetStrokeMode() { return document_.ReadInt("annotation", "strokeMode", 2); }
HRESULT CPlayerSetting::SetInkColor(INT value) { return document_.WriteInt("annotation", "inkColor", value); }
INT CPlayerSetting::GetInkColor() { return document_.ReadInt("annotation", "inkColor", 2); }
HRESULT CPlayerSetting::SetPenThickness(INT value) { return document_.WriteInt("annotation", "penThickness", value); }
// Defaults to 1. Nothing here keeps 0 or a negative thickness out, so the drawing code has to
// allow for them.
INT CPlayerSetting::GetPenThickness() { return document_.ReadInt("annotation", "penThickness", 1); }
HRESULT CPlayerSetting::SetIsStrokeAutoClear(INT value) {
  return document_.WriteInt("annotation", "isStrokeAutoClear", value);
}
// Auto clear, highlight and transparency are three separate switches with a default of 0, and no
// combination of them is refused.
INT CPlayerSetting::GetIsStrokeAutoClear() { return document_.ReadInt("annotation", "isStrokeAutoClear", 0); }
HRESULT CPlayerSetting::SetIsHighlight(INT value) { return document_.WriteInt("annotation", "isHighlight", value); }
INT CPlayerSetting::GetIsHighlight() { return document_.ReadInt("annotation", "isHighlight", 0); }
HRESULT CPlayerSetting::SetIsStrokeTransparent(INT value) {
  return document_.WriteInt("annotation", "isStrokeTransparent", value);
}
INT CPlayerSetting::GetIsStrokeTransparent() { return document_.ReadInt("annotation", "isStrokeTransparent", 0); }
// The rectangle has its own stillFrame section, while the switches for the initial size and
// clipping that follow are kept in general.
HRESULT CPlayerSetting::SetStillFrameWindowRect(const RECT* rect) { return WriteWindowRect("stillFrame", rect); }
RECT CPlayerSetting::GetStillFrameWindowRect() { return ReadWindowRect("stillFrame"); }
HRESULT CPlayerSetting::SetInitialStillSizefitToWindow(INT value) {
  return document_.WriteInt("general", "initialStillSizefitToWindow", value);
}
INT CPlayerSetting::GetInitialStillSizefitToWindow() {
  return document_.ReadInt("general", "initialStillSizefitToWindow", 1);
}
HRESULT CPlayerSetting::SetUseStillClipping(INT value) {
  return document_.WriteInt("general", "useStillClipping", value);
}
INT CPlayerSetting::GetUseStillClipping() { return document_.ReadInt("general", "useStillClipping", 0); }
HRESULT CPlayerSetting::SetChapterMarkOriginalOnly(INT value) {
  return document_.WriteInt("general", "chapterMarkOriginalOnly", value);
}
// The default follows sub-feature 7. This is not the 7 of the proxy feature: that one goes to
// IsPlayerFeatureEnabled, this one to IsPlayerSubFeatureEnabled.
INT CPlayerSetting::GetChapterMarkOriginalOnly() {
  return document_.ReadInt("general", "chapterMarkOriginalOnly", DefaultOn(7));
}
