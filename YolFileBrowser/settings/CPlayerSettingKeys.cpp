// The accessors that read or write one key as it is; the others are in
// CPlayerSetting.cpp.
#include "YolFileBrowser/settings/CPlayerSetting.h"

namespace {

// Every integer key these accessors read and write, with its default.
constexpr IntSettingKey kMaximize{"mainWindow", "maximize", 0};
constexpr IntSettingKey kContentWindowShow{"general", "contentWindowShow", 1};
constexpr IntSettingKey kContentWindowWidth{"general", "contentWindowWidth", 300};
constexpr IntSettingKey kUseMovieExportSelectedInOut{"general", "useMovieExportSelectedInOut", 0};
constexpr IntSettingKey kUseMovieListCheckBox{"general", "useMovieListCheckBox", 1};
constexpr IntSettingKey kUseMultiEditingPreset{"general", "useMultiEditingPreset", 0};
constexpr IntSettingKey kStillListViewType{"general", "stillListViewType", 1};
constexpr IntSettingKey kUseStillListCheckBox{"general", "useStillListCheckBox", 1};
constexpr IntSettingKey kUseAutoTermination{"general", "useAutoTermination", 0, 0};
constexpr IntSettingKey kAutoTerminationTimeSec{"general", "autoTerminationTimeSec", 600};
constexpr IntSettingKey kPauseOnFileOpen{"general", "pauseOnFileOpen", 1};
constexpr IntSettingKey kPauseAfterSeek{"general", "pauseAfterSeek", 1};
constexpr IntSettingKey kTimelineJumpPeriodSec{"general", "timelineJumpPeriodSec", 1};
constexpr IntSettingKey kPlayInOutPrerollSec{"general", "playInOutPrerollSec", 3};
constexpr IntSettingKey kAudioVolume{"general", "audioVolume", 100};
constexpr IntSettingKey kAudioMute{"general", "audioMute", 0};
constexpr IntSettingKey kUseHigherFrameRateInMixed{"general", "useHigherFrameRateInMixed", 1};
constexpr IntSettingKey kHdxTimeLineApplySection{"general", "hdxTimeLineApplySection", 0, 1};
constexpr IntSettingKey kTcDropFrame{"general", "tcDropFrame", 1};
constexpr IntSettingKey kTcRound24H{"general", "tcRound24H", 1};
constexpr IntSettingKey kRcCounterFrame{"general", "rcCounterFrame", 0, 5};
constexpr IntSettingKey kUseProxyMode{"general", "useProxyMode", 1};
constexpr IntSettingKey kUseProxyFile{"general", "useProxyFile", 0};
constexpr IntSettingKey kIsAgeAtRecordDate{"general", "isAgeAtRecordDate", 1};
constexpr IntSettingKey kFileReaderHWDecodeTrackSel{"general", "fileReaderHWDecodeTrackSel", 15};
constexpr IntSettingKey kRovaFileReaderType{"general", "rovaFileReaderType", 1};
constexpr IntSettingKey kPlayerBufferType{"general", "playerBufferType", 0};
constexpr IntSettingKey kFileReaderUseTimeBasedSeek{"general", "fileReaderUseTimeBasedSeek", 0, 3};
constexpr IntSettingKey kFileReaderUseIndexMode{"general", "fileReaderUseIndexMode", 1};
constexpr IntSettingKey kFileReaderUseComputeFrameRateForVyra1{"general", "fileReaderUseComputeFrameRateForVyra1", 0,
                                                               6};
constexpr IntSettingKey kStartupPreviewLayoutMode{"general", "startupPreviewLayoutMode", 0};
constexpr IntSettingKey kStartupPreviewTrackNo{"general", "startupPreviewTrackNo", 0};
constexpr IntSettingKey kActualStartupPreviewLayoutType{"general", "actualStartupPreviewLayoutType", 16};
constexpr IntSettingKey kPauseFieldType{"general", "pauseFieldType", 2};
constexpr IntSettingKey kDeinterlaceType{"general", "deinterlaceType", 266};
constexpr IntSettingKey kColorConvertPreview{"general", "colorConvertPreview", 0};
constexpr IntSettingKey kVsyncPreview{"general", "vsyncPreview", 1};
constexpr IntSettingKey kTimelineHeightType{"general", "timelineHeightType", 1};
constexpr IntSettingKey kTimelineThumbnailType{"general", "timelineThumbnailType", 2};
constexpr IntSettingKey kProjectFileDestType{"general", "projectFileDestType", 0};
constexpr IntSettingKey kWaveformFileDestType{"general", "waveformFileDestType", 0};
constexpr IntSettingKey kWaveformHeightType{"general", "waveformHeightType", 1};
constexpr IntSettingKey kWaveformShowType{"general", "waveformShowType", 0};
constexpr IntSettingKey kRecordIndicatePreviewOSD{"general", "recordIndicatePreviewOSD", 1};
constexpr IntSettingKey kRecordIndicateTimeCodeBG{"general", "recordIndicateTimeCodeBG", 1};
constexpr IntSettingKey kRecordIndicateTLClipColor{"general", "recordIndicateTLClipColor", 1};
constexpr IntSettingKey kSeekNearEndAtOpen{"general", "seekNearEndAtOpen", 0};
constexpr IntSettingKey kSeekNearEndTimeSecAtOpen{"general", "seekNearEndTimeSecAtOpen", 600};
constexpr IntSettingKey kAutoRefreshAtReachEnd{"general", "autoRefreshAtReachEnd", 1};
constexpr IntSettingKey kChangeTabPageStill{"general", "changeTabPageStill", 1};
constexpr IntSettingKey kChangeTabPageInOut{"general", "changeTabPageInOut", 1};
constexpr IntSettingKey kStillTextType{"general", "stillTextType", 3};
constexpr IntSettingKey kStillInterpolationType{"general", "stillInterpolationType", 3};
constexpr IntSettingKey kStillConvertBT2020toBT709{"general", "stillConvertBT2020toBT709", 1};
constexpr IntSettingKey kMultipleStartup{"general", "multipleStartup", 0};
constexpr IntSettingKey kMultipleStartupCount{"general", "multipleStartupCount", 4};
constexpr IntSettingKey kServerSaveUserMark{"general", "serverSaveUserMark", 1};
constexpr IntSettingKey kRecreateUserMarkStillFile{"general", "recreateUserMarkStillFile", 1};
constexpr IntSettingKey kServerSaveInOut{"general", "serverSaveInOut", 1};
constexpr IntSettingKey kTimeLineMaxDurationHour{"general", "timeLineMaxDurationHour", 99};
constexpr IntSettingKey kIsTempFilePreserved{"general", "isTempFilePreserved", 0};
constexpr IntSettingKey kStrokeMode{"annotation", "strokeMode", 2};
constexpr IntSettingKey kInkColor{"annotation", "inkColor", 2};
constexpr IntSettingKey kPenThickness{"annotation", "penThickness", 1};
constexpr IntSettingKey kIsStrokeAutoClear{"annotation", "isStrokeAutoClear", 0};
constexpr IntSettingKey kIsHighlight{"annotation", "isHighlight", 0};
constexpr IntSettingKey kIsStrokeTransparent{"annotation", "isStrokeTransparent", 0};
constexpr IntSettingKey kInitialStillSizefitToWindow{"general", "initialStillSizefitToWindow", 1};
constexpr IntSettingKey kUseStillClipping{"general", "useStillClipping", 0};
constexpr IntSettingKey kChapterMarkOriginalOnly{"general", "chapterMarkOriginalOnly", 0, 7};

}  // namespace

INT CPlayerSetting::ReadKey(const IntSettingKey& key) {
  const INT defaultValue = key.defaultFromSubFeature >= 0 ? DefaultOn(key.defaultFromSubFeature) : key.defaultValue;
  return document_.ReadInt(key.section, key.key, defaultValue);
}
HRESULT CPlayerSetting::WriteKey(const IntSettingKey& key, INT value) {
  return document_.WriteInt(key.section, key.key, value);
}
HRESULT CPlayerSetting::SetMainWindowRect(const RECT* rect) { return WriteWindowRect("mainWindow", rect); }
RECT CPlayerSetting::GetMainWindowRect() { return ReadWindowRect("mainWindow"); }
HRESULT CPlayerSetting::SetMaximize(INT value) { return WriteKey(kMaximize, value); }
INT CPlayerSetting::GetMaximize() { return ReadKey(kMaximize); }
HRESULT CPlayerSetting::SetMaskPresetWindowRect(const RECT* rect) { return WriteWindowRect("maskPreset", rect); }
RECT CPlayerSetting::GetMaskPresetWindowRect() { return ReadWindowRect("maskPreset"); }
HRESULT CPlayerSetting::SetMaskEditWindowRect(const RECT* rect) { return WriteWindowRect("maskEdit", rect); }
RECT CPlayerSetting::GetMaskEditWindowRect() { return ReadWindowRect("maskEdit"); }
HRESULT CPlayerSetting::SetOverlaySettingWindowRect(const RECT* rect) {
  return WriteWindowRect("overlaySetting", rect);
}
RECT CPlayerSetting::GetOverlaySettingWindowRect() { return ReadWindowRect("overlaySetting"); }
HRESULT CPlayerSetting::SetContentWindowShow(INT value) { return WriteKey(kContentWindowShow, value); }
INT CPlayerSetting::GetContentWindowShow() { return ReadKey(kContentWindowShow); }
HRESULT CPlayerSetting::SetContentWindowWidth(INT value) { return WriteKey(kContentWindowWidth, value); }
INT CPlayerSetting::GetContentWindowWidth() { return ReadKey(kContentWindowWidth); }
HRESULT CPlayerSetting::SetUseMovieExportSelectedInOut(INT value) {
  return WriteKey(kUseMovieExportSelectedInOut, value);
}
INT CPlayerSetting::GetUseMovieExportSelectedInOut() { return ReadKey(kUseMovieExportSelectedInOut); }
HRESULT CPlayerSetting::SetUseMovieListCheckBox(INT value) { return WriteKey(kUseMovieListCheckBox, value); }
INT CPlayerSetting::GetUseMovieListCheckBox() { return ReadKey(kUseMovieListCheckBox); }
HRESULT CPlayerSetting::SetUseMultiEditingPreset(INT value) { return WriteKey(kUseMultiEditingPreset, value); }
INT CPlayerSetting::GetUseMultiEditingPreset() { return ReadKey(kUseMultiEditingPreset); }
HRESULT CPlayerSetting::SetStillListViewType(INT value) { return WriteKey(kStillListViewType, value); }
INT CPlayerSetting::GetStillListViewType() { return ReadKey(kStillListViewType); }
HRESULT CPlayerSetting::SetUseStillListCheckBox(INT value) { return WriteKey(kUseStillListCheckBox, value); }
INT CPlayerSetting::GetUseStillListCheckBox() { return ReadKey(kUseStillListCheckBox); }
HRESULT CPlayerSetting::SetWorkingFolder(LPCWSTR text) {
  return document_.WriteText("general", "workingFolder", text ? text : L"");
}
HRESULT CPlayerSetting::SetUseAutoTermination(INT value) { return WriteKey(kUseAutoTermination, value); }
INT CPlayerSetting::GetUseAutoTermination() { return ReadKey(kUseAutoTermination); }
HRESULT CPlayerSetting::SetAutoTerminationTimeSec(INT value) { return WriteKey(kAutoTerminationTimeSec, value); }
INT CPlayerSetting::GetAutoTerminationTimeSec() { return ReadKey(kAutoTerminationTimeSec); }
HRESULT CPlayerSetting::SetPauseOnFileOpen(INT value) { return WriteKey(kPauseOnFileOpen, value); }
INT CPlayerSetting::GetPauseOnFileOpen() { return ReadKey(kPauseOnFileOpen); }
HRESULT CPlayerSetting::SetPauseAfterSeek(INT value) { return WriteKey(kPauseAfterSeek, value); }
INT CPlayerSetting::GetPauseAfterSeek() { return ReadKey(kPauseAfterSeek); }
HRESULT CPlayerSetting::SetTimelineJumpPeriodSec(INT value) { return WriteKey(kTimelineJumpPeriodSec, value); }
INT CPlayerSetting::GetTimelineJumpPeriodSec() { return ReadKey(kTimelineJumpPeriodSec); }
HRESULT CPlayerSetting::SetPlayInOutPrerollSec(INT value) { return WriteKey(kPlayInOutPrerollSec, value); }
INT CPlayerSetting::GetPlayInOutPrerollSec() { return ReadKey(kPlayInOutPrerollSec); }
HRESULT CPlayerSetting::SetAudioVolume(INT value) { return WriteKey(kAudioVolume, value); }
INT CPlayerSetting::GetAudioVolume() { return ReadKey(kAudioVolume); }
HRESULT CPlayerSetting::SetAudioMute(INT value) { return WriteKey(kAudioMute, value); }
INT CPlayerSetting::GetAudioMute() { return ReadKey(kAudioMute); }
HRESULT CPlayerSetting::SetUseHigherFrameRateInMixed(INT value) { return WriteKey(kUseHigherFrameRateInMixed, value); }
INT CPlayerSetting::GetUseHigherFrameRateInMixed() { return ReadKey(kUseHigherFrameRateInMixed); }
HRESULT CPlayerSetting::SetHdxTimeLineApplySection(INT value) { return WriteKey(kHdxTimeLineApplySection, value); }
INT CPlayerSetting::GetHdxTimeLineApplySection() { return ReadKey(kHdxTimeLineApplySection); }
HRESULT CPlayerSetting::SetTcDropFrame(INT value) { return WriteKey(kTcDropFrame, value); }
INT CPlayerSetting::GetTcDropFrame() { return ReadKey(kTcDropFrame); }
HRESULT CPlayerSetting::SetTcRound24H(INT value) { return WriteKey(kTcRound24H, value); }
INT CPlayerSetting::GetTcRound24H() { return ReadKey(kTcRound24H); }
HRESULT CPlayerSetting::SetRcCounterFrame(INT value) { return WriteKey(kRcCounterFrame, value); }
INT CPlayerSetting::GetRcCounterFrame() { return ReadKey(kRcCounterFrame); }
HRESULT CPlayerSetting::SetUseProxyMode(INT value) { return WriteKey(kUseProxyMode, value); }
INT CPlayerSetting::GetUseProxyMode() { return ProxyKeysOffered() ? ReadKey(kUseProxyMode) : 0; }
HRESULT CPlayerSetting::SetUseProxyFile(INT value) { return WriteKey(kUseProxyFile, value); }
INT CPlayerSetting::GetUseProxyFile() { return ProxyKeysOffered() ? ReadKey(kUseProxyFile) : 0; }
HRESULT CPlayerSetting::SetIsAgeAtRecordDate(INT value) { return WriteKey(kIsAgeAtRecordDate, value); }
INT CPlayerSetting::GetIsAgeAtRecordDate() { return ReadKey(kIsAgeAtRecordDate); }
HRESULT CPlayerSetting::SetFileReaderHWDecodeTrackSel(INT value) {
  return WriteKey(kFileReaderHWDecodeTrackSel, value);
}
INT CPlayerSetting::GetFileReaderHWDecodeTrackSel() { return ReadKey(kFileReaderHWDecodeTrackSel); }
HRESULT CPlayerSetting::SetRovaFileReaderType(INT value) { return WriteKey(kRovaFileReaderType, value); }
INT CPlayerSetting::GetRovaFileReaderType() { return ReadKey(kRovaFileReaderType); }
HRESULT CPlayerSetting::SetPlayerBufferType(INT value) { return WriteKey(kPlayerBufferType, value); }
INT CPlayerSetting::GetPlayerBufferType() { return ReadKey(kPlayerBufferType); }
HRESULT CPlayerSetting::SetFileReaderUseTimeBasedSeek(INT value) {
  return WriteKey(kFileReaderUseTimeBasedSeek, value);
}
INT CPlayerSetting::GetFileReaderUseTimeBasedSeek() { return ReadKey(kFileReaderUseTimeBasedSeek); }
HRESULT CPlayerSetting::SetFileReaderUseIndexMode(INT value) { return WriteKey(kFileReaderUseIndexMode, value); }
INT CPlayerSetting::GetFileReaderUseIndexMode() { return ReadKey(kFileReaderUseIndexMode); }
HRESULT CPlayerSetting::SetFileReaderUseComputeFrameRateForVyra1(INT value) {
  return WriteKey(kFileReaderUseComputeFrameRateForVyra1, value);
}
INT CPlayerSetting::GetFileReaderUseComputeFrameRateForVyra1() {
  return ReadKey(kFileReaderUseComputeFrameRateForVyra1);
}
HRESULT CPlayerSetting::SetStartupPreviewLayoutMode(INT value) { return WriteKey(kStartupPreviewLayoutMode, value); }
INT CPlayerSetting::GetStartupPreviewLayoutMode() { return ReadKey(kStartupPreviewLayoutMode); }
HRESULT CPlayerSetting::SetStartupPreviewTrackNo(INT value) { return WriteKey(kStartupPreviewTrackNo, value); }
INT CPlayerSetting::GetStartupPreviewTrackNo() { return ReadKey(kStartupPreviewTrackNo); }
HRESULT CPlayerSetting::SetActualStartupPreviewLayoutType(INT value) {
  return WriteKey(kActualStartupPreviewLayoutType, value);
}
INT CPlayerSetting::GetActualStartupPreviewLayoutType() { return ReadKey(kActualStartupPreviewLayoutType); }
HRESULT CPlayerSetting::SetPauseFieldType(INT value) { return WriteKey(kPauseFieldType, value); }
INT CPlayerSetting::GetPauseFieldType() { return ReadKey(kPauseFieldType); }
HRESULT CPlayerSetting::SetDeinterlaceType(INT value) { return WriteKey(kDeinterlaceType, value); }
INT CPlayerSetting::GetDeinterlaceType() { return ReadKey(kDeinterlaceType); }
HRESULT CPlayerSetting::SetColorConvertPreview(INT value) { return WriteKey(kColorConvertPreview, value); }
INT CPlayerSetting::GetColorConvertPreview() { return ReadKey(kColorConvertPreview); }
HRESULT CPlayerSetting::SetVsyncPreview(INT value) { return WriteKey(kVsyncPreview, value); }
INT CPlayerSetting::GetVsyncPreview() { return ReadKey(kVsyncPreview); }
HRESULT CPlayerSetting::SetTimelineHeightType(INT value) { return WriteKey(kTimelineHeightType, value); }
INT CPlayerSetting::GetTimelineHeightType() { return ReadKey(kTimelineHeightType); }
HRESULT CPlayerSetting::SetTimelineThumbnailType(INT value) { return WriteKey(kTimelineThumbnailType, value); }
INT CPlayerSetting::GetTimelineThumbnailType() { return ReadKey(kTimelineThumbnailType); }
HRESULT CPlayerSetting::SetProjectFileDestType(INT value) { return WriteKey(kProjectFileDestType, value); }
INT CPlayerSetting::GetProjectFileDestType() { return ReadKey(kProjectFileDestType); }
HRESULT CPlayerSetting::SetWaveformFileDestType(INT value) { return WriteKey(kWaveformFileDestType, value); }
INT CPlayerSetting::GetWaveformFileDestType() { return ReadKey(kWaveformFileDestType); }
HRESULT CPlayerSetting::SetWaveformHeightType(INT value) { return WriteKey(kWaveformHeightType, value); }
INT CPlayerSetting::GetWaveformHeightType() { return ReadKey(kWaveformHeightType); }
HRESULT CPlayerSetting::SetWaveformShowType(INT value) { return WriteKey(kWaveformShowType, value); }
INT CPlayerSetting::GetWaveformShowType() { return ReadKey(kWaveformShowType); }
HRESULT CPlayerSetting::SetRecordIndicatePreviewOSD(INT value) { return WriteKey(kRecordIndicatePreviewOSD, value); }
INT CPlayerSetting::GetRecordIndicatePreviewOSD() { return ReadKey(kRecordIndicatePreviewOSD); }
HRESULT CPlayerSetting::SetRecordIndicateTimeCodeBG(INT value) { return WriteKey(kRecordIndicateTimeCodeBG, value); }
INT CPlayerSetting::GetRecordIndicateTimeCodeBG() { return ReadKey(kRecordIndicateTimeCodeBG); }
HRESULT CPlayerSetting::SetRecordIndicateTLClipColor(INT value) { return WriteKey(kRecordIndicateTLClipColor, value); }
INT CPlayerSetting::GetRecordIndicateTLClipColor() { return ReadKey(kRecordIndicateTLClipColor); }
HRESULT CPlayerSetting::SetSeekNearEndAtOpen(INT value) { return WriteKey(kSeekNearEndAtOpen, value); }
INT CPlayerSetting::GetSeekNearEndAtOpen() { return ReadKey(kSeekNearEndAtOpen); }
HRESULT CPlayerSetting::SetSeekNearEndTimeSecAtOpen(INT value) { return WriteKey(kSeekNearEndTimeSecAtOpen, value); }
INT CPlayerSetting::GetSeekNearEndTimeSecAtOpen() { return ReadKey(kSeekNearEndTimeSecAtOpen); }
HRESULT CPlayerSetting::SetAutoRefreshAtReachEnd(INT value) { return WriteKey(kAutoRefreshAtReachEnd, value); }
INT CPlayerSetting::GetAutoRefreshAtReachEnd() { return ReadKey(kAutoRefreshAtReachEnd); }
HRESULT CPlayerSetting::SetChangeTabPageStill(INT value) { return WriteKey(kChangeTabPageStill, value); }
INT CPlayerSetting::GetChangeTabPageStill() { return ReadKey(kChangeTabPageStill); }
HRESULT CPlayerSetting::SetChangeTabPageInOut(INT value) { return WriteKey(kChangeTabPageInOut, value); }
INT CPlayerSetting::GetChangeTabPageInOut() { return ReadKey(kChangeTabPageInOut); }
HRESULT CPlayerSetting::SetStillTextType(INT value) { return WriteKey(kStillTextType, value); }
INT CPlayerSetting::GetStillTextType() { return ReadKey(kStillTextType); }
HRESULT CPlayerSetting::SetStillInterpolationType(INT value) { return WriteKey(kStillInterpolationType, value); }
INT CPlayerSetting::GetStillInterpolationType() { return ReadKey(kStillInterpolationType); }
HRESULT CPlayerSetting::SetStillConvertBT2020toBT709(INT value) { return WriteKey(kStillConvertBT2020toBT709, value); }
INT CPlayerSetting::GetStillConvertBT2020toBT709() { return ReadKey(kStillConvertBT2020toBT709); }
HRESULT CPlayerSetting::SetMultipleStartup(INT value) { return WriteKey(kMultipleStartup, value); }
INT CPlayerSetting::GetMultipleStartup() { return ReadKey(kMultipleStartup); }
HRESULT CPlayerSetting::SetMultipleStartupCount(INT value) { return WriteKey(kMultipleStartupCount, value); }
INT CPlayerSetting::GetMultipleStartupCount() { return ReadKey(kMultipleStartupCount); }
HRESULT CPlayerSetting::SetServerSaveUserMark(INT value) { return WriteKey(kServerSaveUserMark, value); }
INT CPlayerSetting::GetServerSaveUserMark() { return ReadKey(kServerSaveUserMark); }
HRESULT CPlayerSetting::SetRecreateUserMarkStillFile(INT value) { return WriteKey(kRecreateUserMarkStillFile, value); }
INT CPlayerSetting::GetRecreateUserMarkStillFile() { return ReadKey(kRecreateUserMarkStillFile); }
HRESULT CPlayerSetting::SetServerSaveInOut(INT value) { return WriteKey(kServerSaveInOut, value); }
INT CPlayerSetting::GetServerSaveInOut() { return ReadKey(kServerSaveInOut); }
HRESULT CPlayerSetting::SetTimeLineMaxDurationHour(INT value) { return WriteKey(kTimeLineMaxDurationHour, value); }
INT CPlayerSetting::GetTimeLineMaxDurationHour() { return ReadKey(kTimeLineMaxDurationHour); }
INT CPlayerSetting::GetIsTempFilePreserved() { return ReadKey(kIsTempFilePreserved); }
HRESULT CPlayerSetting::GetOldThumbnailFileDeleteSetting(INT* days, LONGLONG* timeout) {
  return ReadCleanUpSetting("oldThumbnailFileDeleteDays", "oldThumbnailFileDeleteTimeout", days, timeout);
}
HRESULT CPlayerSetting::GetOldWaveformCacheFileDeleteSetting(INT* days, LONGLONG* timeout) {
  return ReadCleanUpSetting("oldWaveformCacheFileDeleteDays", "oldWaveformCacheFileDeleteTimeout", days, timeout);
}
HRESULT CPlayerSetting::SetLastStillExporter(REFGUID guid) {
  return document_.WriteGuid("general", "lastStillExporter", guid);
}
GUID CPlayerSetting::GetLastStillExporter() { return document_.ReadGuid("general", "lastStillExporter"); }
HRESULT CPlayerSetting::SetLastMovieExporter(REFGUID guid) {
  return document_.WriteGuid("general", "lastMovieExporter", guid);
}
GUID CPlayerSetting::GetLastMovieExporter() { return document_.ReadGuid("general", "lastMovieExporter"); }
HRESULT CPlayerSetting::SetFixedDestFolderAppName(LPCWSTR text) {
  return document_.WriteText("general", "fixedDestFolderAppName", text ? text : L"");
}
HRESULT CPlayerSetting::SetStrokeMode(INT value) { return WriteKey(kStrokeMode, value); }
INT CPlayerSetting::GetStrokeMode() { return ReadKey(kStrokeMode); }
HRESULT CPlayerSetting::SetInkColor(INT value) { return WriteKey(kInkColor, value); }
INT CPlayerSetting::GetInkColor() { return ReadKey(kInkColor); }
HRESULT CPlayerSetting::SetPenThickness(INT value) { return WriteKey(kPenThickness, value); }
INT CPlayerSetting::GetPenThickness() { return ReadKey(kPenThickness); }
HRESULT CPlayerSetting::SetIsStrokeAutoClear(INT value) { return WriteKey(kIsStrokeAutoClear, value); }
INT CPlayerSetting::GetIsStrokeAutoClear() { return ReadKey(kIsStrokeAutoClear); }
HRESULT CPlayerSetting::SetIsHighlight(INT value) { return WriteKey(kIsHighlight, value); }
INT CPlayerSetting::GetIsHighlight() { return ReadKey(kIsHighlight); }
HRESULT CPlayerSetting::SetIsStrokeTransparent(INT value) { return WriteKey(kIsStrokeTransparent, value); }
INT CPlayerSetting::GetIsStrokeTransparent() { return ReadKey(kIsStrokeTransparent); }
HRESULT CPlayerSetting::SetStillFrameWindowRect(const RECT* rect) { return WriteWindowRect("stillFrame", rect); }
RECT CPlayerSetting::GetStillFrameWindowRect() { return ReadWindowRect("stillFrame"); }
HRESULT CPlayerSetting::SetInitialStillSizefitToWindow(INT value) {
  return WriteKey(kInitialStillSizefitToWindow, value);
}
INT CPlayerSetting::GetInitialStillSizefitToWindow() { return ReadKey(kInitialStillSizefitToWindow); }
HRESULT CPlayerSetting::SetUseStillClipping(INT value) { return WriteKey(kUseStillClipping, value); }
INT CPlayerSetting::GetUseStillClipping() { return ReadKey(kUseStillClipping); }
HRESULT CPlayerSetting::SetChapterMarkOriginalOnly(INT value) { return WriteKey(kChapterMarkOriginalOnly, value); }
INT CPlayerSetting::GetChapterMarkOriginalOnly() { return ReadKey(kChapterMarkOriginalOnly); }
