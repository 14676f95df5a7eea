// The accessors that read or write one key as it is; the others are in
// CPlayerSetting.cpp.
#include "YolFileBrowser/settings/CPlayerSetting.h"

namespace {

// Every integer key these accessors read and write, with its default.
constexpr IntSettingKey kMaximize{"mainWindow", "maximize", 0};
// A row gives section, key and default, and some rows add a sub-feature number as a fourth value.
// When that number is 0 or more, ReadKey takes the default from the product and the third value is
// not used.
constexpr IntSettingKey kContentWindowShow{"general", "contentWindowShow", 1};
// The width has its own key, so hiding the content window does not lose it: with contentWindowShow
// at 0 the getter still gives 300 or the stored width.
constexpr IntSettingKey kContentWindowWidth{"general", "contentWindowWidth", 300};
constexpr IntSettingKey kUseMovieExportSelectedInOut{"general", "useMovieExportSelectedInOut", 0};
constexpr IntSettingKey kUseMovieListCheckBox{"general", "useMovieListCheckBox", 1};
constexpr IntSettingKey kUseMultiEditingPreset{"general", "useMultiEditingPreset", 0};
constexpr IntSettingKey kStillListViewType{"general", "stillListViewType", 1};
constexpr IntSettingKey kUseStillListCheckBox{"general", "useStillListCheckBox", 1};
// The last 0 is not filler. It is a sub-feature number, and ReadKey accepts it because it tests
// for 0 or more. On a file without the key this reads 1 when the product has sub-feature 0
// enabled, and 0 otherwise.
constexpr IntSettingKey kUseAutoTermination{"general", "useAutoTermination", 0, 0};
// This default is a fixed 600 and does not depend on the sub-feature that decides the switch
// above. It can be read while the switch is 0.
constexpr IntSettingKey kAutoTerminationTimeSec{"general", "autoTerminationTimeSec", 600};
constexpr IntSettingKey kPauseOnFileOpen{"general", "pauseOnFileOpen", 1};
constexpr IntSettingKey kPauseAfterSeek{"general", "pauseAfterSeek", 1};
constexpr IntSettingKey kTimelineJumpPeriodSec{"general", "timelineJumpPeriodSec", 1};
constexpr IntSettingKey kPlayInOutPrerollSec{"general", "playInOutPrerollSec", 3};
constexpr IntSettingKey kAudioVolume{"general", "audioVolume", 100};
constexpr IntSettingKey kAudioMute{"general", "audioMute", 0};
constexpr IntSettingKey kUseHigherFrameRateInMixed{"general", "useHigherFrameRateInMixed", 1};
// The default comes from sub-feature 1; the 0 before it is not used while the fourth value is
// there.
constexpr IntSettingKey kHdxTimeLineApplySection{"general", "hdxTimeLineApplySection", 0, 1};
constexpr IntSettingKey kTcDropFrame{"general", "tcDropFrame", 1};
constexpr IntSettingKey kTcRound24H{"general", "tcRound24H", 1};
// Sub-feature 5 decides the default. The two timecode rows above it have fixed defaults of 1, so
// on a new file just this one can vary between products.
constexpr IntSettingKey kRcCounterFrame{"general", "rcCounterFrame", 0, 5};
// The default of 1 counts when the product offers the proxy feature. Without it GetUseProxyMode
// answers 0 and does not get as far as this row.
constexpr IntSettingKey kUseProxyMode{"general", "useProxyMode", 1};
constexpr IntSettingKey kUseProxyFile{"general", "useProxyFile", 0};
constexpr IntSettingKey kIsAgeAtRecordDate{"general", "isAgeAtRecordDate", 1};
constexpr IntSettingKey kFileReaderHWDecodeTrackSel{"general", "fileReaderHWDecodeTrackSel", 15};
constexpr IntSettingKey kRovaFileReaderType{"general", "rovaFileReaderType", 1};
constexpr IntSettingKey kPlayerBufferType{"general", "playerBufferType", 0};
// Sub-feature 3 decides the default here, while fileReaderUseIndexMode below starts at a fixed 1.
constexpr IntSettingKey kFileReaderUseTimeBasedSeek{"general", "fileReaderUseTimeBasedSeek", 0, 3};
constexpr IntSettingKey kFileReaderUseIndexMode{"general", "fileReaderUseIndexMode", 1};
// Sub-feature 6 decides the default. These numbers are the product's own and do not follow the
// order of the rows, so inserting or sorting rows must not renumber them.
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
// The time is kept apart from its switch. A file with neither key gives 0 for seekNearEndAtOpen
// and 600 here, so a caller must test the switch before it uses the time.
constexpr IntSettingKey kSeekNearEndTimeSecAtOpen{"general", "seekNearEndTimeSecAtOpen", 600};
constexpr IntSettingKey kAutoRefreshAtReachEnd{"general", "autoRefreshAtReachEnd", 1};
constexpr IntSettingKey kChangeTabPageStill{"general", "changeTabPageStill", 1};
constexpr IntSettingKey kChangeTabPageInOut{"general", "changeTabPageInOut", 1};
constexpr IntSettingKey kStillTextType{"general", "stillTextType", 3};
constexpr IntSettingKey kStillInterpolationType{"general", "stillInterpolationType", 3};
constexpr IntSettingKey kStillConvertBT2020toBT709{"general", "stillConvertBT2020toBT709", 1};
constexpr IntSettingKey kMultipleStartup{"general", "multipleStartup", 0};
// The count reads 4 on a new file even though multipleStartup reads 0, so the count alone does not
// tell that several starts are allowed.
constexpr IntSettingKey kMultipleStartupCount{"general", "multipleStartupCount", 4};
constexpr IntSettingKey kServerSaveUserMark{"general", "serverSaveUserMark", 1};
constexpr IntSettingKey kRecreateUserMarkStillFile{"general", "recreateUserMarkStillFile", 1};
constexpr IntSettingKey kServerSaveInOut{"general", "serverSaveInOut", 1};
constexpr IntSettingKey kTimeLineMaxDurationHour{"general", "timeLineMaxDurationHour", 99};
// This row has a getter below and no setter.
constexpr IntSettingKey kIsTempFilePreserved{"general", "isTempFilePreserved", 0};
// The rows from here to isStrokeTransparent are stored under annotation and not under general.
// Moving one back would make its stored value unreachable and bring its default back.
constexpr IntSettingKey kStrokeMode{"annotation", "strokeMode", 2};
constexpr IntSettingKey kInkColor{"annotation", "inkColor", 2};
constexpr IntSettingKey kPenThickness{"annotation", "penThickness", 1};
constexpr IntSettingKey kIsStrokeAutoClear{"annotation", "isStrokeAutoClear", 0};
constexpr IntSettingKey kIsHighlight{"annotation", "isHighlight", 0};
constexpr IntSettingKey kIsStrokeTransparent{"annotation", "isStrokeTransparent", 0};
// From here on the rows are under general again.
constexpr IntSettingKey kInitialStillSizefitToWindow{"general", "initialStillSizefitToWindow", 1};
constexpr IntSettingKey kUseStillClipping{"general", "useStillClipping", 0};
// The fourth value is sub-feature 7. The proxy feature is also number 7, but it is asked through
// another product method, so the two switches are independent.
constexpr IntSettingKey kChapterMarkOriginalOnly{"general", "chapterMarkOriginalOnly", 0, 7};

}  // namespace

// The row getters below end here. The default is settled first and then passed to the document, so
// the product's answer matters just while the key is missing. Once a flag is stored as 1 it stays
// 1, even if the sub-feature is turned off later.
INT CPlayerSetting::ReadKey(const IntSettingKey& key) noexcept {
  // For kHdxTimeLineApplySection the fourth value is 1, so DefaultOn(1) gives 1 or 0. A row with a
  // negative number there, which marks a fixed default, passes its third value, as 100 for
  // kAudioVolume.
  const INT defaultValue = key.defaultFromSubFeature >= 0 ? DefaultOn(key.defaultFromSubFeature) : key.defaultValue;
  return document_.ReadInt(key.section, key.key, defaultValue);
}
// The result goes back through the setter to the caller. Unlike the browser's WriteKey this one
// logs nothing itself. It does not look at the sub-feature either, so a value can be stored
// whatever the product offers.
HRESULT CPlayerSetting::WriteKey(const IntSettingKey& key, INT value) noexcept {
  return document_.WriteInt(key.section, key.key, value);
}
// A window is identified by its section name alone. The getter must use the same name as the
// setter, and two windows that shared a section would share their position.
HRESULT CPlayerSetting::SetMainWindowRect(const RECT* rect) noexcept { return WriteWindowRect("mainWindow", rect); }
RECT CPlayerSetting::GetMainWindowRect() noexcept { return ReadWindowRect("mainWindow"); }
// This key is in the same section as the main window's rectangle but is written separately, so
// setting the flag does not replace the stored rectangle.
HRESULT CPlayerSetting::SetMaximize(INT value) noexcept { return WriteKey(kMaximize, value); }
INT CPlayerSetting::GetMaximize() noexcept { return ReadKey(kMaximize); }
// Null is refused in WriteWindowRect with E_POINTER, before the document is touched, so the
// rectangle stored earlier stays.
HRESULT CPlayerSetting::SetMaskPresetWindowRect(const RECT* rect) noexcept {
  return WriteWindowRect("maskPreset", rect);
}
RECT CPlayerSetting::GetMaskPresetWindowRect() noexcept { return ReadWindowRect("maskPreset"); }
HRESULT CPlayerSetting::SetMaskEditWindowRect(const RECT* rect) noexcept { return WriteWindowRect("maskEdit", rect); }
RECT CPlayerSetting::GetMaskEditWindowRect() noexcept { return ReadWindowRect("maskEdit"); }
HRESULT CPlayerSetting::SetOverlaySettingWindowRect(const RECT* rect) noexcept {
  return WriteWindowRect("overlaySetting", rect);
}
// With nothing stored for the section, the rectangle that goes to the monitor check is the default
// 10, 10, 810, 610, which this window shares with the others.
RECT CPlayerSetting::GetOverlaySettingWindowRect() noexcept { return ReadWindowRect("overlaySetting"); }
// A new integer setting needs a row above, its accessors here and matching declarations in the
// class. Those are marked override, so the interface has to declare them too.
HRESULT CPlayerSetting::SetContentWindowShow(INT value) noexcept { return WriteKey(kContentWindowShow, value); }
INT CPlayerSetting::GetContentWindowShow() noexcept { return ReadKey(kContentWindowShow); }
HRESULT CPlayerSetting::SetContentWindowWidth(INT value) noexcept { return WriteKey(kContentWindowWidth, value); }
// The stored width is returned without a check against the window or the screen, so the code that
// lays out the window has to limit it.
INT CPlayerSetting::GetContentWindowWidth() noexcept { return ReadKey(kContentWindowWidth); }
HRESULT CPlayerSetting::SetUseMovieExportSelectedInOut(INT value) noexcept {
  return WriteKey(kUseMovieExportSelectedInOut, value);
}
INT CPlayerSetting::GetUseMovieExportSelectedInOut() noexcept { return ReadKey(kUseMovieExportSelectedInOut); }
HRESULT CPlayerSetting::SetUseMovieListCheckBox(INT value) noexcept { return WriteKey(kUseMovieListCheckBox, value); }
INT CPlayerSetting::GetUseMovieListCheckBox() noexcept { return ReadKey(kUseMovieListCheckBox); }
HRESULT CPlayerSetting::SetUseMultiEditingPreset(INT value) noexcept { return WriteKey(kUseMultiEditingPreset, value); }
INT CPlayerSetting::GetUseMultiEditingPreset() noexcept { return ReadKey(kUseMultiEditingPreset); }
// The type keys take a number without checking it against a known set: SetStillListViewType(9)
// passes 9 on. The file can be edited as well, so code that switches on a type needs a branch for
// numbers it does not know.
HRESULT CPlayerSetting::SetStillListViewType(INT value) noexcept { return WriteKey(kStillListViewType, value); }
INT CPlayerSetting::GetStillListViewType() noexcept { return ReadKey(kStillListViewType); }
HRESULT CPlayerSetting::SetUseStillListCheckBox(INT value) noexcept { return WriteKey(kUseStillListCheckBox, value); }
INT CPlayerSetting::GetUseStillListCheckBox() noexcept { return ReadKey(kUseStillListCheckBox); }
HRESULT CPlayerSetting::SetWorkingFolder(LPCWSTR text) noexcept {
  // Null becomes empty text, so WriteText is not handed a null pointer. The cached workingFolder_
  // is left alone; the new text reaches it at the next GetWorkingFolder.
  return document_.WriteText("general", "workingFolder", text ? text : L"");
}
HRESULT CPlayerSetting::SetUseAutoTermination(INT value) noexcept { return WriteKey(kUseAutoTermination, value); }
// A stored value wins over the product. After SetUseAutoTermination(0) this gives 0 even where
// sub-feature 0 is enabled.
INT CPlayerSetting::GetUseAutoTermination() noexcept { return ReadKey(kUseAutoTermination); }
HRESULT CPlayerSetting::SetAutoTerminationTimeSec(INT value) noexcept {
  return WriteKey(kAutoTerminationTimeSec, value);
}
// Gives 600 on a new file whether or not automatic termination is on, so a caller reads
// GetUseAutoTermination first.
INT CPlayerSetting::GetAutoTerminationTimeSec() noexcept { return ReadKey(kAutoTerminationTimeSec); }
HRESULT CPlayerSetting::SetPauseOnFileOpen(INT value) noexcept { return WriteKey(kPauseOnFileOpen, value); }
INT CPlayerSetting::GetPauseOnFileOpen() noexcept { return ReadKey(kPauseOnFileOpen); }
HRESULT CPlayerSetting::SetPauseAfterSeek(INT value) noexcept { return WriteKey(kPauseAfterSeek, value); }
INT CPlayerSetting::GetPauseAfterSeek() noexcept { return ReadKey(kPauseAfterSeek); }
// The number is passed on without a check, and 0 or a negative period is possible. The code that
// jumps has to handle both.
HRESULT CPlayerSetting::SetTimelineJumpPeriodSec(INT value) noexcept { return WriteKey(kTimelineJumpPeriodSec, value); }
INT CPlayerSetting::GetTimelineJumpPeriodSec() noexcept { return ReadKey(kTimelineJumpPeriodSec); }
HRESULT CPlayerSetting::SetPlayInOutPrerollSec(INT value) noexcept { return WriteKey(kPlayInOutPrerollSec, value); }
INT CPlayerSetting::GetPlayInOutPrerollSec() noexcept { return ReadKey(kPlayInOutPrerollSec); }
// There is no clamp: SetAudioVolume(150) passes 150 to the document. A limit belongs in the caller
// or in the code that applies the volume.
HRESULT CPlayerSetting::SetAudioVolume(INT value) noexcept { return WriteKey(kAudioVolume, value); }
INT CPlayerSetting::GetAudioVolume() noexcept { return ReadKey(kAudioVolume); }
// Muting does not touch the stored volume, so after the flag goes back to 0 GetAudioVolume still
// gives the earlier number and nothing has to be restored.
HRESULT CPlayerSetting::SetAudioMute(INT value) noexcept { return WriteKey(kAudioMute, value); }
INT CPlayerSetting::GetAudioMute() noexcept { return ReadKey(kAudioMute); }
HRESULT CPlayerSetting::SetUseHigherFrameRateInMixed(INT value) noexcept {
  return WriteKey(kUseHigherFrameRateInMixed, value);
}
INT CPlayerSetting::GetUseHigherFrameRateInMixed() noexcept { return ReadKey(kUseHigherFrameRateInMixed); }
HRESULT CPlayerSetting::SetHdxTimeLineApplySection(INT value) noexcept {
  return WriteKey(kHdxTimeLineApplySection, value);
}
INT CPlayerSetting::GetHdxTimeLineApplySection() noexcept { return ReadKey(kHdxTimeLineApplySection); }
HRESULT CPlayerSetting::SetTcDropFrame(INT value) noexcept { return WriteKey(kTcDropFrame, value); }
INT CPlayerSetting::GetTcDropFrame() noexcept { return ReadKey(kTcDropFrame); }
HRESULT CPlayerSetting::SetTcRound24H(INT value) noexcept { return WriteKey(kTcRound24H, value); }
INT CPlayerSetting::GetTcRound24H() noexcept { return ReadKey(kTcRound24H); }
HRESULT CPlayerSetting::SetRcCounterFrame(INT value) noexcept { return WriteKey(kRcCounterFrame, value); }
// Without a stored value this follows sub-feature 5, so two products can show different results
// from the same empty file.
INT CPlayerSetting::GetRcCounterFrame() noexcept { return ReadKey(kRcCounterFrame); }
// Stores the value even when the product does not offer the proxy feature. It has no effect on the
// getter then, but it is there if the feature is offered later.
HRESULT CPlayerSetting::SetUseProxyMode(INT value) noexcept { return WriteKey(kUseProxyMode, value); }
// The feature is checked before the key is read. Without it the answer is 0, also when the file
// holds 1 and although the row's default is 1.
INT CPlayerSetting::GetUseProxyMode() noexcept { return ProxyKeysOffered() ? ReadKey(kUseProxyMode) : 0; }
HRESULT CPlayerSetting::SetUseProxyFile(INT value) noexcept { return WriteKey(kUseProxyFile, value); }
// Guarded in the same way as GetUseProxyMode, but it does not look at that setting: with the mode
// at 0 and the file flag at 1 this still gives 1.
INT CPlayerSetting::GetUseProxyFile() noexcept { return ProxyKeysOffered() ? ReadKey(kUseProxyFile) : 0; }
HRESULT CPlayerSetting::SetIsAgeAtRecordDate(INT value) noexcept { return WriteKey(kIsAgeAtRecordDate, value); }
INT CPlayerSetting::GetIsAgeAtRecordDate() noexcept { return ReadKey(kIsAgeAtRecordDate); }
HRESULT CPlayerSetting::SetFileReaderHWDecodeTrackSel(INT value) noexcept {
  return WriteKey(kFileReaderHWDecodeTrackSel, value);
}
INT CPlayerSetting::GetFileReaderHWDecodeTrackSel() noexcept { return ReadKey(kFileReaderHWDecodeTrackSel); }
HRESULT CPlayerSetting::SetRovaFileReaderType(INT value) noexcept { return WriteKey(kRovaFileReaderType, value); }
INT CPlayerSetting::GetRovaFileReaderType() noexcept { return ReadKey(kRovaFileReaderType); }
HRESULT CPlayerSetting::SetPlayerBufferType(INT value) noexcept { return WriteKey(kPlayerBufferType, value); }
INT CPlayerSetting::GetPlayerBufferType() noexcept { return ReadKey(kPlayerBufferType); }
HRESULT CPlayerSetting::SetFileReaderUseTimeBasedSeek(INT value) noexcept {
  return WriteKey(kFileReaderUseTimeBasedSeek, value);
}
// Sub-feature 3 gives the default just while the key is missing, so a caller cannot tell from the
// result whether 1 was stored or came from the product.
INT CPlayerSetting::GetFileReaderUseTimeBasedSeek() noexcept { return ReadKey(kFileReaderUseTimeBasedSeek); }
HRESULT CPlayerSetting::SetFileReaderUseIndexMode(INT value) noexcept {
  return WriteKey(kFileReaderUseIndexMode, value);
}
INT CPlayerSetting::GetFileReaderUseIndexMode() noexcept { return ReadKey(kFileReaderUseIndexMode); }
HRESULT CPlayerSetting::SetFileReaderUseComputeFrameRateForVyra1(INT value) noexcept {
  return WriteKey(kFileReaderUseComputeFrameRateForVyra1, value);
}
// Follows sub-feature 6 until a value is stored. Writing 0 is the way to keep it off on a product
// that has the sub-feature enabled.
INT CPlayerSetting::GetFileReaderUseComputeFrameRateForVyra1() noexcept {
  return ReadKey(kFileReaderUseComputeFrameRateForVyra1);
}
HRESULT CPlayerSetting::SetStartupPreviewLayoutMode(INT value) noexcept {
  return WriteKey(kStartupPreviewLayoutMode, value);
}
INT CPlayerSetting::GetStartupPreviewLayoutMode() noexcept { return ReadKey(kStartupPreviewLayoutMode); }
HRESULT CPlayerSetting::SetStartupPreviewTrackNo(INT value) noexcept { return WriteKey(kStartupPreviewTrackNo, value); }
INT CPlayerSetting::GetStartupPreviewTrackNo() noexcept { return ReadKey(kStartupPreviewTrackNo); }
// This key and startupPreviewLayoutMode are stored separately, and neither setter updates the
// other. Code that changes both has to call both setters and check both results.
HRESULT CPlayerSetting::SetActualStartupPreviewLayoutType(INT value) noexcept {
  return WriteKey(kActualStartupPreviewLayoutType, value);
}
INT CPlayerSetting::GetActualStartupPreviewLayoutType() noexcept { return ReadKey(kActualStartupPreviewLayoutType); }
HRESULT CPlayerSetting::SetPauseFieldType(INT value) noexcept { return WriteKey(kPauseFieldType, value); }
INT CPlayerSetting::GetPauseFieldType() noexcept { return ReadKey(kPauseFieldType); }
HRESULT CPlayerSetting::SetDeinterlaceType(INT value) noexcept { return WriteKey(kDeinterlaceType, value); }
INT CPlayerSetting::GetDeinterlaceType() noexcept { return ReadKey(kDeinterlaceType); }
HRESULT CPlayerSetting::SetColorConvertPreview(INT value) noexcept { return WriteKey(kColorConvertPreview, value); }
INT CPlayerSetting::GetColorConvertPreview() noexcept { return ReadKey(kColorConvertPreview); }
HRESULT CPlayerSetting::SetVsyncPreview(INT value) noexcept { return WriteKey(kVsyncPreview, value); }
INT CPlayerSetting::GetVsyncPreview() noexcept { return ReadKey(kVsyncPreview); }
// The timeline's height and thumbnail types have separate keys and separate defaults, 1 and 2, so
// a change to one leaves the other as it was.
HRESULT CPlayerSetting::SetTimelineHeightType(INT value) noexcept { return WriteKey(kTimelineHeightType, value); }
INT CPlayerSetting::GetTimelineHeightType() noexcept { return ReadKey(kTimelineHeightType); }
HRESULT CPlayerSetting::SetTimelineThumbnailType(INT value) noexcept { return WriteKey(kTimelineThumbnailType, value); }
INT CPlayerSetting::GetTimelineThumbnailType() noexcept { return ReadKey(kTimelineThumbnailType); }
HRESULT CPlayerSetting::SetProjectFileDestType(INT value) noexcept { return WriteKey(kProjectFileDestType, value); }
INT CPlayerSetting::GetProjectFileDestType() noexcept { return ReadKey(kProjectFileDestType); }
HRESULT CPlayerSetting::SetWaveformFileDestType(INT value) noexcept { return WriteKey(kWaveformFileDestType, value); }
INT CPlayerSetting::GetWaveformFileDestType() noexcept { return ReadKey(kWaveformFileDestType); }
HRESULT CPlayerSetting::SetWaveformHeightType(INT value) noexcept { return WriteKey(kWaveformHeightType, value); }
INT CPlayerSetting::GetWaveformHeightType() noexcept { return ReadKey(kWaveformHeightType); }
HRESULT CPlayerSetting::SetWaveformShowType(INT value) noexcept { return WriteKey(kWaveformShowType, value); }
INT CPlayerSetting::GetWaveformShowType() noexcept { return ReadKey(kWaveformShowType); }
// The three record indicators, on the preview, the timecode background and the clip colour, are
// independent flags that start at 1. Turning all of them off takes three calls.
HRESULT CPlayerSetting::SetRecordIndicatePreviewOSD(INT value) noexcept {
  return WriteKey(kRecordIndicatePreviewOSD, value);
}
INT CPlayerSetting::GetRecordIndicatePreviewOSD() noexcept { return ReadKey(kRecordIndicatePreviewOSD); }
HRESULT CPlayerSetting::SetRecordIndicateTimeCodeBG(INT value) noexcept {
  return WriteKey(kRecordIndicateTimeCodeBG, value);
}
INT CPlayerSetting::GetRecordIndicateTimeCodeBG() noexcept { return ReadKey(kRecordIndicateTimeCodeBG); }
HRESULT CPlayerSetting::SetRecordIndicateTLClipColor(INT value) noexcept {
  return WriteKey(kRecordIndicateTLClipColor, value);
}
INT CPlayerSetting::GetRecordIndicateTLClipColor() noexcept { return ReadKey(kRecordIndicateTLClipColor); }
HRESULT CPlayerSetting::SetSeekNearEndAtOpen(INT value) noexcept { return WriteKey(kSeekNearEndAtOpen, value); }
INT CPlayerSetting::GetSeekNearEndAtOpen() noexcept { return ReadKey(kSeekNearEndAtOpen); }
// Storing a time does not turn the seek on. SetSeekNearEndAtOpen has to be called as well, since
// that switch starts at 0.
HRESULT CPlayerSetting::SetSeekNearEndTimeSecAtOpen(INT value) noexcept {
  return WriteKey(kSeekNearEndTimeSecAtOpen, value);
}
INT CPlayerSetting::GetSeekNearEndTimeSecAtOpen() noexcept { return ReadKey(kSeekNearEndTimeSecAtOpen); }
HRESULT CPlayerSetting::SetAutoRefreshAtReachEnd(INT value) noexcept { return WriteKey(kAutoRefreshAtReachEnd, value); }
INT CPlayerSetting::GetAutoRefreshAtReachEnd() noexcept { return ReadKey(kAutoRefreshAtReachEnd); }
HRESULT CPlayerSetting::SetChangeTabPageStill(INT value) noexcept { return WriteKey(kChangeTabPageStill, value); }
INT CPlayerSetting::GetChangeTabPageStill() noexcept { return ReadKey(kChangeTabPageStill); }
HRESULT CPlayerSetting::SetChangeTabPageInOut(INT value) noexcept { return WriteKey(kChangeTabPageInOut, value); }
INT CPlayerSetting::GetChangeTabPageInOut() noexcept { return ReadKey(kChangeTabPageInOut); }
HRESULT CPlayerSetting::SetStillTextType(INT value) noexcept { return WriteKey(kStillTextType, value); }
INT CPlayerSetting::GetStillTextType() noexcept { return ReadKey(kStillTextType); }
// This key is returned as stored. GetStillFileFormatType, in contrast, fits its number to the
// product's features, which is why that pair is not in this group.
HRESULT CPlayerSetting::SetStillInterpolationType(INT value) noexcept {
  return WriteKey(kStillInterpolationType, value);
}
INT CPlayerSetting::GetStillInterpolationType() noexcept { return ReadKey(kStillInterpolationType); }
HRESULT CPlayerSetting::SetStillConvertBT2020toBT709(INT value) noexcept {
  return WriteKey(kStillConvertBT2020toBT709, value);
}
INT CPlayerSetting::GetStillConvertBT2020toBT709() noexcept { return ReadKey(kStillConvertBT2020toBT709); }
HRESULT CPlayerSetting::SetMultipleStartup(INT value) noexcept { return WriteKey(kMultipleStartup, value); }
INT CPlayerSetting::GetMultipleStartup() noexcept { return ReadKey(kMultipleStartup); }
// The count is stored without a lower bound and without regard to multipleStartup, so the code
// that uses it has to cope with 0 or less.
HRESULT CPlayerSetting::SetMultipleStartupCount(INT value) noexcept { return WriteKey(kMultipleStartupCount, value); }
INT CPlayerSetting::GetMultipleStartupCount() noexcept { return ReadKey(kMultipleStartupCount); }
HRESULT CPlayerSetting::SetServerSaveUserMark(INT value) noexcept { return WriteKey(kServerSaveUserMark, value); }
INT CPlayerSetting::GetServerSaveUserMark() noexcept { return ReadKey(kServerSaveUserMark); }
HRESULT CPlayerSetting::SetRecreateUserMarkStillFile(INT value) noexcept {
  return WriteKey(kRecreateUserMarkStillFile, value);
}
INT CPlayerSetting::GetRecreateUserMarkStillFile() noexcept { return ReadKey(kRecreateUserMarkStillFile); }
// The in and out points and the user marks have separate server flags, so setting this one to 0
// leaves serverSaveUserMark at its own value.
HRESULT CPlayerSetting::SetServerSaveInOut(INT value) noexcept { return WriteKey(kServerSaveInOut, value); }
INT CPlayerSetting::GetServerSaveInOut() noexcept { return ReadKey(kServerSaveInOut); }
HRESULT CPlayerSetting::SetTimeLineMaxDurationHour(INT value) noexcept {
  return WriteKey(kTimeLineMaxDurationHour, value);
}
// Gives 99 when nothing is stored. The number is in hours by its key name, so a caller that turns
// it into a smaller unit should widen it first: 99 hours are 356400 seconds, and in units of 100
// nanoseconds that no longer fits in an INT.
INT CPlayerSetting::GetTimeLineMaxDurationHour() noexcept { return ReadKey(kTimeLineMaxDurationHour); }
// Read-only in this class. The browser's setter for the key of the same name writes to the
// browser's own document and does not change this result.
INT CPlayerSetting::GetIsTempFilePreserved() noexcept { return ReadKey(kIsTempFilePreserved); }
// Takes two keys at once through ReadCleanUpSetting. With neither stored, days becomes 30 and
// timeout 1000; with just the days stored, the timeout still falls back to 1000.
HRESULT CPlayerSetting::GetOldThumbnailFileDeleteSetting(INT* days, LONGLONG* timeout) noexcept {
  return ReadCleanUpSetting("oldThumbnailFileDeleteDays", "oldThumbnailFileDeleteTimeout", days, timeout);
}
// Uses its own two keys but the same fallbacks as the thumbnail getter. Changing the 30 or the
// 1000 in the helper changes both clean-ups.
HRESULT CPlayerSetting::GetOldWaveformCacheFileDeleteSetting(INT* days, LONGLONG* timeout) noexcept {
  return ReadCleanUpSetting("oldWaveformCacheFileDeleteDays", "oldWaveformCacheFileDeleteTimeout", days, timeout);
}
// The GUID is stored without asking whether such an exporter exists. Code that reads it later has
// to handle one that is no longer installed.
HRESULT CPlayerSetting::SetLastStillExporter(REFGUID guid) noexcept {
  return document_.WriteGuid("general", "lastStillExporter", guid);
}
GUID CPlayerSetting::GetLastStillExporter() noexcept { return document_.ReadGuid("general", "lastStillExporter"); }
// Still and movie exporters have separate keys, so choosing one does not replace the last choice
// of the other.
HRESULT CPlayerSetting::SetLastMovieExporter(REFGUID guid) noexcept {
  return document_.WriteGuid("general", "lastMovieExporter", guid);
}
GUID CPlayerSetting::GetLastMovieExporter() noexcept { return document_.ReadGuid("general", "lastMovieExporter"); }
HRESULT CPlayerSetting::SetFixedDestFolderAppName(LPCWSTR text) noexcept {
  // Null becomes empty text, which is not the same as removing the key: the default name Client
  // belongs to the getter and is not written here. The cached name is refreshed when the getter
  // next runs.
  return document_.WriteText("general", "fixedDestFolderAppName", text ? text : L"");
}
// The annotation accessors from here to GetIsStrokeTransparent use the same helpers as the others;
// just the section in their rows differs.
HRESULT CPlayerSetting::SetStrokeMode(INT value) noexcept { return WriteKey(kStrokeMode, value); }
INT CPlayerSetting::GetStrokeMode() noexcept { return ReadKey(kStrokeMode); }
HRESULT CPlayerSetting::SetInkColor(INT value) noexcept { return WriteKey(kInkColor, value); }
INT CPlayerSetting::GetInkColor() noexcept { return ReadKey(kInkColor); }
// The thickness goes through as given, so 0 or a negative number can come back from the getter.
// The drawing code has to set its own minimum.
HRESULT CPlayerSetting::SetPenThickness(INT value) noexcept { return WriteKey(kPenThickness, value); }
INT CPlayerSetting::GetPenThickness() noexcept { return ReadKey(kPenThickness); }
HRESULT CPlayerSetting::SetIsStrokeAutoClear(INT value) noexcept { return WriteKey(kIsStrokeAutoClear, value); }
INT CPlayerSetting::GetIsStrokeAutoClear() noexcept { return ReadKey(kIsStrokeAutoClear); }
HRESULT CPlayerSetting::SetIsHighlight(INT value) noexcept { return WriteKey(kIsHighlight, value); }
INT CPlayerSetting::GetIsHighlight() noexcept { return ReadKey(kIsHighlight); }
// Transparency and highlight are separate flags, and setting one does not clear the other. If a
// caller wants them to exclude each other, it has to write both.
HRESULT CPlayerSetting::SetIsStrokeTransparent(INT value) noexcept { return WriteKey(kIsStrokeTransparent, value); }
INT CPlayerSetting::GetIsStrokeTransparent() noexcept { return ReadKey(kIsStrokeTransparent); }
// The still frame window has a section to itself, so moving it does not change the main window's
// rectangle.
HRESULT CPlayerSetting::SetStillFrameWindowRect(const RECT* rect) noexcept {
  return WriteWindowRect("stillFrame", rect);
}
RECT CPlayerSetting::GetStillFrameWindowRect() noexcept { return ReadWindowRect("stillFrame"); }
HRESULT CPlayerSetting::SetInitialStillSizefitToWindow(INT value) noexcept {
  return WriteKey(kInitialStillSizefitToWindow, value);
}
INT CPlayerSetting::GetInitialStillSizefitToWindow() noexcept { return ReadKey(kInitialStillSizefitToWindow); }
HRESULT CPlayerSetting::SetUseStillClipping(INT value) noexcept { return WriteKey(kUseStillClipping, value); }
INT CPlayerSetting::GetUseStillClipping() noexcept { return ReadKey(kUseStillClipping); }
HRESULT CPlayerSetting::SetChapterMarkOriginalOnly(INT value) noexcept {
  return WriteKey(kChapterMarkOriginalOnly, value);
}
// On a new file the answer is that of sub-feature 7; after the first successful
// SetChapterMarkOriginalOnly it is the stored number, and the product no longer affects it.
INT CPlayerSetting::GetChapterMarkOriginalOnly() noexcept { return ReadKey(kChapterMarkOriginalOnly); }
