// The accessors that read or write one key as it is; the others are in
// CPlayerSetting.cpp.
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "platform/com/Boundary.h"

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
HRESULT CPlayerSetting::SetMainWindowRect(const RECT* rect) noexcept try {
  return WriteWindowRect("mainWindow", rect);
} catch (...) {
  return platform::ResultOfCurrentException();
}
RECT CPlayerSetting::GetMainWindowRect() noexcept { return ReadWindowRect("mainWindow"); }
HRESULT CPlayerSetting::SetMaximize(INT value) noexcept try { return WriteKey(kMaximize, value); } catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetMaximize() noexcept { return ReadKey(kMaximize); }
HRESULT CPlayerSetting::SetMaskPresetWindowRect(const RECT* rect) noexcept try {
  return WriteWindowRect("maskPreset", rect);
} catch (...) {
  return platform::ResultOfCurrentException();
}
RECT CPlayerSetting::GetMaskPresetWindowRect() noexcept { return ReadWindowRect("maskPreset"); }
HRESULT CPlayerSetting::SetMaskEditWindowRect(const RECT* rect) noexcept try {
  return WriteWindowRect("maskEdit", rect);
} catch (...) {
  return platform::ResultOfCurrentException();
}
RECT CPlayerSetting::GetMaskEditWindowRect() noexcept { return ReadWindowRect("maskEdit"); }
HRESULT CPlayerSetting::SetOverlaySettingWindowRect(const RECT* rect) noexcept try {
  return WriteWindowRect("overlaySetting", rect);
} catch (...) {
  return platform::ResultOfCurrentException();
}
RECT CPlayerSetting::GetOverlaySettingWindowRect() noexcept { return ReadWindowRect("overlaySetting"); }
HRESULT CPlayerSetting::SetContentWindowShow(INT value) noexcept try {
  return WriteKey(kContentWindowShow, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetContentWindowShow() noexcept { return ReadKey(kContentWindowShow); }
HRESULT CPlayerSetting::SetContentWindowWidth(INT value) noexcept try {
  return WriteKey(kContentWindowWidth, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetContentWindowWidth() noexcept { return ReadKey(kContentWindowWidth); }
HRESULT CPlayerSetting::SetUseMovieExportSelectedInOut(INT value) noexcept try {
  return WriteKey(kUseMovieExportSelectedInOut, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetUseMovieExportSelectedInOut() noexcept { return ReadKey(kUseMovieExportSelectedInOut); }
HRESULT CPlayerSetting::SetUseMovieListCheckBox(INT value) noexcept try {
  return WriteKey(kUseMovieListCheckBox, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetUseMovieListCheckBox() noexcept { return ReadKey(kUseMovieListCheckBox); }
HRESULT CPlayerSetting::SetUseMultiEditingPreset(INT value) noexcept try {
  return WriteKey(kUseMultiEditingPreset, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetUseMultiEditingPreset() noexcept { return ReadKey(kUseMultiEditingPreset); }
HRESULT CPlayerSetting::SetStillListViewType(INT value) noexcept try {
  return WriteKey(kStillListViewType, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetStillListViewType() noexcept { return ReadKey(kStillListViewType); }
HRESULT CPlayerSetting::SetUseStillListCheckBox(INT value) noexcept try {
  return WriteKey(kUseStillListCheckBox, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetUseStillListCheckBox() noexcept { return ReadKey(kUseStillListCheckBox); }
HRESULT CPlayerSetting::SetWorkingFolder(LPCWSTR text) noexcept {
  return document_.WriteText("general", "workingFolder", text ? text : L"");
}
HRESULT CPlayerSetting::SetUseAutoTermination(INT value) noexcept try {
  return WriteKey(kUseAutoTermination, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetUseAutoTermination() noexcept { return ReadKey(kUseAutoTermination); }
HRESULT CPlayerSetting::SetAutoTerminationTimeSec(INT value) noexcept try {
  return WriteKey(kAutoTerminationTimeSec, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetAutoTerminationTimeSec() noexcept { return ReadKey(kAutoTerminationTimeSec); }
HRESULT CPlayerSetting::SetPauseOnFileOpen(INT value) noexcept try {
  return WriteKey(kPauseOnFileOpen, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetPauseOnFileOpen() noexcept { return ReadKey(kPauseOnFileOpen); }
HRESULT CPlayerSetting::SetPauseAfterSeek(INT value) noexcept try {
  return WriteKey(kPauseAfterSeek, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetPauseAfterSeek() noexcept { return ReadKey(kPauseAfterSeek); }
HRESULT CPlayerSetting::SetTimelineJumpPeriodSec(INT value) noexcept try {
  return WriteKey(kTimelineJumpPeriodSec, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetTimelineJumpPeriodSec() noexcept { return ReadKey(kTimelineJumpPeriodSec); }
HRESULT CPlayerSetting::SetPlayInOutPrerollSec(INT value) noexcept try {
  return WriteKey(kPlayInOutPrerollSec, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetPlayInOutPrerollSec() noexcept { return ReadKey(kPlayInOutPrerollSec); }
HRESULT CPlayerSetting::SetAudioVolume(INT value) noexcept try { return WriteKey(kAudioVolume, value); } catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetAudioVolume() noexcept { return ReadKey(kAudioVolume); }
HRESULT CPlayerSetting::SetAudioMute(INT value) noexcept try { return WriteKey(kAudioMute, value); } catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetAudioMute() noexcept { return ReadKey(kAudioMute); }
HRESULT CPlayerSetting::SetUseHigherFrameRateInMixed(INT value) noexcept try {
  return WriteKey(kUseHigherFrameRateInMixed, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetUseHigherFrameRateInMixed() noexcept { return ReadKey(kUseHigherFrameRateInMixed); }
HRESULT CPlayerSetting::SetHdxTimeLineApplySection(INT value) noexcept try {
  return WriteKey(kHdxTimeLineApplySection, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetHdxTimeLineApplySection() noexcept { return ReadKey(kHdxTimeLineApplySection); }
HRESULT CPlayerSetting::SetTcDropFrame(INT value) noexcept try { return WriteKey(kTcDropFrame, value); } catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetTcDropFrame() noexcept { return ReadKey(kTcDropFrame); }
HRESULT CPlayerSetting::SetTcRound24H(INT value) noexcept try { return WriteKey(kTcRound24H, value); } catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetTcRound24H() noexcept { return ReadKey(kTcRound24H); }
HRESULT CPlayerSetting::SetRcCounterFrame(INT value) noexcept try {
  return WriteKey(kRcCounterFrame, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetRcCounterFrame() noexcept { return ReadKey(kRcCounterFrame); }
HRESULT CPlayerSetting::SetUseProxyMode(INT value) noexcept try { return WriteKey(kUseProxyMode, value); } catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetUseProxyMode() noexcept { return ProxyKeysOffered() ? ReadKey(kUseProxyMode) : 0; }
HRESULT CPlayerSetting::SetUseProxyFile(INT value) noexcept try { return WriteKey(kUseProxyFile, value); } catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetUseProxyFile() noexcept { return ProxyKeysOffered() ? ReadKey(kUseProxyFile) : 0; }
HRESULT CPlayerSetting::SetIsAgeAtRecordDate(INT value) noexcept try {
  return WriteKey(kIsAgeAtRecordDate, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetIsAgeAtRecordDate() noexcept { return ReadKey(kIsAgeAtRecordDate); }
HRESULT CPlayerSetting::SetFileReaderHWDecodeTrackSel(INT value) noexcept try {
  return WriteKey(kFileReaderHWDecodeTrackSel, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetFileReaderHWDecodeTrackSel() noexcept { return ReadKey(kFileReaderHWDecodeTrackSel); }
HRESULT CPlayerSetting::SetRovaFileReaderType(INT value) noexcept try {
  return WriteKey(kRovaFileReaderType, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetRovaFileReaderType() noexcept { return ReadKey(kRovaFileReaderType); }
HRESULT CPlayerSetting::SetPlayerBufferType(INT value) noexcept try {
  return WriteKey(kPlayerBufferType, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetPlayerBufferType() noexcept { return ReadKey(kPlayerBufferType); }
HRESULT CPlayerSetting::SetFileReaderUseTimeBasedSeek(INT value) noexcept try {
  return WriteKey(kFileReaderUseTimeBasedSeek, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetFileReaderUseTimeBasedSeek() noexcept { return ReadKey(kFileReaderUseTimeBasedSeek); }
HRESULT CPlayerSetting::SetFileReaderUseIndexMode(INT value) noexcept try {
  return WriteKey(kFileReaderUseIndexMode, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetFileReaderUseIndexMode() noexcept { return ReadKey(kFileReaderUseIndexMode); }
HRESULT CPlayerSetting::SetFileReaderUseComputeFrameRateForVyra1(INT value) noexcept try {
  return WriteKey(kFileReaderUseComputeFrameRateForVyra1, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetFileReaderUseComputeFrameRateForVyra1() noexcept {
  return ReadKey(kFileReaderUseComputeFrameRateForVyra1);
}
HRESULT CPlayerSetting::SetStartupPreviewLayoutMode(INT value) noexcept try {
  return WriteKey(kStartupPreviewLayoutMode, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetStartupPreviewLayoutMode() noexcept { return ReadKey(kStartupPreviewLayoutMode); }
HRESULT CPlayerSetting::SetStartupPreviewTrackNo(INT value) noexcept try {
  return WriteKey(kStartupPreviewTrackNo, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetStartupPreviewTrackNo() noexcept { return ReadKey(kStartupPreviewTrackNo); }
HRESULT CPlayerSetting::SetActualStartupPreviewLayoutType(INT value) noexcept try {
  return WriteKey(kActualStartupPreviewLayoutType, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetActualStartupPreviewLayoutType() noexcept { return ReadKey(kActualStartupPreviewLayoutType); }
HRESULT CPlayerSetting::SetPauseFieldType(INT value) noexcept try {
  return WriteKey(kPauseFieldType, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetPauseFieldType() noexcept { return ReadKey(kPauseFieldType); }
HRESULT CPlayerSetting::SetDeinterlaceType(INT value) noexcept try {
  return WriteKey(kDeinterlaceType, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetDeinterlaceType() noexcept { return ReadKey(kDeinterlaceType); }
HRESULT CPlayerSetting::SetColorConvertPreview(INT value) noexcept try {
  return WriteKey(kColorConvertPreview, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetColorConvertPreview() noexcept { return ReadKey(kColorConvertPreview); }
HRESULT CPlayerSetting::SetVsyncPreview(INT value) noexcept try { return WriteKey(kVsyncPreview, value); } catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetVsyncPreview() noexcept { return ReadKey(kVsyncPreview); }
HRESULT CPlayerSetting::SetTimelineHeightType(INT value) noexcept try {
  return WriteKey(kTimelineHeightType, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetTimelineHeightType() noexcept { return ReadKey(kTimelineHeightType); }
HRESULT CPlayerSetting::SetTimelineThumbnailType(INT value) noexcept try {
  return WriteKey(kTimelineThumbnailType, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetTimelineThumbnailType() noexcept { return ReadKey(kTimelineThumbnailType); }
HRESULT CPlayerSetting::SetProjectFileDestType(INT value) noexcept try {
  return WriteKey(kProjectFileDestType, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetProjectFileDestType() noexcept { return ReadKey(kProjectFileDestType); }
HRESULT CPlayerSetting::SetWaveformFileDestType(INT value) noexcept try {
  return WriteKey(kWaveformFileDestType, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetWaveformFileDestType() noexcept { return ReadKey(kWaveformFileDestType); }
HRESULT CPlayerSetting::SetWaveformHeightType(INT value) noexcept try {
  return WriteKey(kWaveformHeightType, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetWaveformHeightType() noexcept { return ReadKey(kWaveformHeightType); }
HRESULT CPlayerSetting::SetWaveformShowType(INT value) noexcept try {
  return WriteKey(kWaveformShowType, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetWaveformShowType() noexcept { return ReadKey(kWaveformShowType); }
HRESULT CPlayerSetting::SetRecordIndicatePreviewOSD(INT value) noexcept try {
  return WriteKey(kRecordIndicatePreviewOSD, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetRecordIndicatePreviewOSD() noexcept { return ReadKey(kRecordIndicatePreviewOSD); }
HRESULT CPlayerSetting::SetRecordIndicateTimeCodeBG(INT value) noexcept try {
  return WriteKey(kRecordIndicateTimeCodeBG, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetRecordIndicateTimeCodeBG() noexcept { return ReadKey(kRecordIndicateTimeCodeBG); }
HRESULT CPlayerSetting::SetRecordIndicateTLClipColor(INT value) noexcept try {
  return WriteKey(kRecordIndicateTLClipColor, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetRecordIndicateTLClipColor() noexcept { return ReadKey(kRecordIndicateTLClipColor); }
HRESULT CPlayerSetting::SetSeekNearEndAtOpen(INT value) noexcept try {
  return WriteKey(kSeekNearEndAtOpen, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetSeekNearEndAtOpen() noexcept { return ReadKey(kSeekNearEndAtOpen); }
HRESULT CPlayerSetting::SetSeekNearEndTimeSecAtOpen(INT value) noexcept try {
  return WriteKey(kSeekNearEndTimeSecAtOpen, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetSeekNearEndTimeSecAtOpen() noexcept { return ReadKey(kSeekNearEndTimeSecAtOpen); }
HRESULT CPlayerSetting::SetAutoRefreshAtReachEnd(INT value) noexcept try {
  return WriteKey(kAutoRefreshAtReachEnd, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetAutoRefreshAtReachEnd() noexcept { return ReadKey(kAutoRefreshAtReachEnd); }
HRESULT CPlayerSetting::SetChangeTabPageStill(INT value) noexcept try {
  return WriteKey(kChangeTabPageStill, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetChangeTabPageStill() noexcept { return ReadKey(kChangeTabPageStill); }
HRESULT CPlayerSetting::SetChangeTabPageInOut(INT value) noexcept try {
  return WriteKey(kChangeTabPageInOut, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetChangeTabPageInOut() noexcept { return ReadKey(kChangeTabPageInOut); }
HRESULT CPlayerSetting::SetStillTextType(INT value) noexcept try {
  return WriteKey(kStillTextType, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetStillTextType() noexcept { return ReadKey(kStillTextType); }
HRESULT CPlayerSetting::SetStillInterpolationType(INT value) noexcept try {
  return WriteKey(kStillInterpolationType, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetStillInterpolationType() noexcept { return ReadKey(kStillInterpolationType); }
HRESULT CPlayerSetting::SetStillConvertBT2020toBT709(INT value) noexcept try {
  return WriteKey(kStillConvertBT2020toBT709, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetStillConvertBT2020toBT709() noexcept { return ReadKey(kStillConvertBT2020toBT709); }
HRESULT CPlayerSetting::SetMultipleStartup(INT value) noexcept try {
  return WriteKey(kMultipleStartup, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetMultipleStartup() noexcept { return ReadKey(kMultipleStartup); }
HRESULT CPlayerSetting::SetMultipleStartupCount(INT value) noexcept try {
  return WriteKey(kMultipleStartupCount, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetMultipleStartupCount() noexcept { return ReadKey(kMultipleStartupCount); }
HRESULT CPlayerSetting::SetServerSaveUserMark(INT value) noexcept try {
  return WriteKey(kServerSaveUserMark, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetServerSaveUserMark() noexcept { return ReadKey(kServerSaveUserMark); }
HRESULT CPlayerSetting::SetRecreateUserMarkStillFile(INT value) noexcept try {
  return WriteKey(kRecreateUserMarkStillFile, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetRecreateUserMarkStillFile() noexcept { return ReadKey(kRecreateUserMarkStillFile); }
HRESULT CPlayerSetting::SetServerSaveInOut(INT value) noexcept try {
  return WriteKey(kServerSaveInOut, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetServerSaveInOut() noexcept { return ReadKey(kServerSaveInOut); }
HRESULT CPlayerSetting::SetTimeLineMaxDurationHour(INT value) noexcept try {
  return WriteKey(kTimeLineMaxDurationHour, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetTimeLineMaxDurationHour() noexcept { return ReadKey(kTimeLineMaxDurationHour); }
INT CPlayerSetting::GetIsTempFilePreserved() noexcept { return ReadKey(kIsTempFilePreserved); }
HRESULT CPlayerSetting::GetOldThumbnailFileDeleteSetting(INT* days, LONGLONG* timeout) noexcept try {
  return ReadCleanUpSetting("oldThumbnailFileDeleteDays", "oldThumbnailFileDeleteTimeout", days, timeout);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CPlayerSetting::GetOldWaveformCacheFileDeleteSetting(INT* days, LONGLONG* timeout) noexcept try {
  return ReadCleanUpSetting("oldWaveformCacheFileDeleteDays", "oldWaveformCacheFileDeleteTimeout", days, timeout);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CPlayerSetting::SetLastStillExporter(REFGUID guid) noexcept {
  return document_.WriteGuid("general", "lastStillExporter", guid);
}
GUID CPlayerSetting::GetLastStillExporter() noexcept { return document_.ReadGuid("general", "lastStillExporter"); }
HRESULT CPlayerSetting::SetLastMovieExporter(REFGUID guid) noexcept {
  return document_.WriteGuid("general", "lastMovieExporter", guid);
}
GUID CPlayerSetting::GetLastMovieExporter() noexcept { return document_.ReadGuid("general", "lastMovieExporter"); }
HRESULT CPlayerSetting::SetFixedDestFolderAppName(LPCWSTR text) noexcept {
  return document_.WriteText("general", "fixedDestFolderAppName", text ? text : L"");
}
HRESULT CPlayerSetting::SetStrokeMode(INT value) noexcept try { return WriteKey(kStrokeMode, value); } catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetStrokeMode() noexcept { return ReadKey(kStrokeMode); }
HRESULT CPlayerSetting::SetInkColor(INT value) noexcept try { return WriteKey(kInkColor, value); } catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetInkColor() noexcept { return ReadKey(kInkColor); }
HRESULT CPlayerSetting::SetPenThickness(INT value) noexcept try { return WriteKey(kPenThickness, value); } catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetPenThickness() noexcept { return ReadKey(kPenThickness); }
HRESULT CPlayerSetting::SetIsStrokeAutoClear(INT value) noexcept try {
  return WriteKey(kIsStrokeAutoClear, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetIsStrokeAutoClear() noexcept { return ReadKey(kIsStrokeAutoClear); }
HRESULT CPlayerSetting::SetIsHighlight(INT value) noexcept try { return WriteKey(kIsHighlight, value); } catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetIsHighlight() noexcept { return ReadKey(kIsHighlight); }
HRESULT CPlayerSetting::SetIsStrokeTransparent(INT value) noexcept try {
  return WriteKey(kIsStrokeTransparent, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetIsStrokeTransparent() noexcept { return ReadKey(kIsStrokeTransparent); }
HRESULT CPlayerSetting::SetStillFrameWindowRect(const RECT* rect) noexcept try {
  return WriteWindowRect("stillFrame", rect);
} catch (...) {
  return platform::ResultOfCurrentException();
}
RECT CPlayerSetting::GetStillFrameWindowRect() noexcept { return ReadWindowRect("stillFrame"); }
HRESULT CPlayerSetting::SetInitialStillSizefitToWindow(INT value) noexcept try {
  return WriteKey(kInitialStillSizefitToWindow, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetInitialStillSizefitToWindow() noexcept { return ReadKey(kInitialStillSizefitToWindow); }
HRESULT CPlayerSetting::SetUseStillClipping(INT value) noexcept try {
  return WriteKey(kUseStillClipping, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetUseStillClipping() noexcept { return ReadKey(kUseStillClipping); }
HRESULT CPlayerSetting::SetChapterMarkOriginalOnly(INT value) noexcept try {
  return WriteKey(kChapterMarkOriginalOnly, value);
} catch (...) {
  return platform::ResultOfCurrentException();
}
INT CPlayerSetting::GetChapterMarkOriginalOnly() noexcept { return ReadKey(kChapterMarkOriginalOnly); }
