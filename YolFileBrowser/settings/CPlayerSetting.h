#pragma once
// The player's settings in "PlayerSettings.xml" of the product's data folder
// (root "sov5client"), behind IJovPlayerSetting.
//
// Threads: one thread at a time (the UI thread).

#include <string>
#include <string_view>

#include "JovPlayerSetting.h"
#include "JovProductPlayerSetting.h"
#include "YolFileBrowser/settings/IntSettingKey.h"
#include "YolFileBrowser/settings/MonitorList.h"
#include "common/xml/CSettingDocument.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

// Makes the object and loads the file (a missing, malformed or foreign file
// gives the defaults). E_FAIL when product is null or names no data folder,
// E_OUTOFMEMORY when the object cannot be made; out is written only on
// success. monitors gives the monitor list that window rectangles are
// checked against.
[[nodiscard]] HRESULT CreatePlayerSetting(IJovPlayerSetting** out, IJovLogWriter* log,
                                          IJovProductPlayerSetting* product,
                                          const MonitorSource& monitors = ScreenMonitors);

class CPlayerSetting final : public platform::ComObject<IJovPlayerSetting> {
 public:
  CPlayerSetting(IJovLogWriter* log, IJovProductPlayerSetting* product);
  // Saves the file.
  ~CPlayerSetting() override;

  [[nodiscard]] HRESULT Load(const MonitorSource& monitors);

  HRESULT Save() override;
  HRESULT SetMainWindowRect(const RECT* rect) override;
  RECT GetMainWindowRect() override;
  HRESULT SetMaximize(INT value) override;
  INT GetMaximize() override;
  HRESULT SetMaskPresetWindowRect(const RECT* rect) override;
  RECT GetMaskPresetWindowRect() override;
  HRESULT SetMaskEditWindowRect(const RECT* rect) override;
  RECT GetMaskEditWindowRect() override;
  HRESULT SetOverlaySettingWindowRect(const RECT* rect) override;
  RECT GetOverlaySettingWindowRect() override;
  HRESULT SetContentWindowShow(INT value) override;
  INT GetContentWindowShow() override;
  HRESULT SetContentWindowWidth(INT value) override;
  INT GetContentWindowWidth() override;
  HRESULT SetUseMovieExportSelectedInOut(INT value) override;
  INT GetUseMovieExportSelectedInOut() override;
  HRESULT SetUseMovieListCheckBox(INT value) override;
  INT GetUseMovieListCheckBox() override;
  HRESULT SetUseMultiEditingPreset(INT value) override;
  INT GetUseMultiEditingPreset() override;
  HRESULT SetStillListViewType(INT value) override;
  INT GetStillListViewType() override;
  HRESULT SetUseStillListCheckBox(INT value) override;
  INT GetUseStillListCheckBox() override;
  HRESULT SetWorkingFolder(LPCWSTR text) override;
  LPCWSTR GetWorkingFolder() override;
  HRESULT SetUseAutoTermination(INT value) override;
  INT GetUseAutoTermination() override;
  HRESULT SetAutoTerminationTimeSec(INT value) override;
  INT GetAutoTerminationTimeSec() override;
  HRESULT SetPauseOnFileOpen(INT value) override;
  INT GetPauseOnFileOpen() override;
  HRESULT SetPauseAfterSeek(INT value) override;
  INT GetPauseAfterSeek() override;
  HRESULT SetTimelineJumpPeriodSec(INT value) override;
  INT GetTimelineJumpPeriodSec() override;
  HRESULT SetPlayInOutPrerollSec(INT value) override;
  INT GetPlayInOutPrerollSec() override;
  HRESULT SetAudioVolume(INT value) override;
  INT GetAudioVolume() override;
  HRESULT SetAudioMute(INT value) override;
  INT GetAudioMute() override;
  HRESULT SetUseHigherFrameRateInMixed(INT value) override;
  INT GetUseHigherFrameRateInMixed() override;
  HRESULT SetHdxTimeLineApplySection(INT value) override;
  INT GetHdxTimeLineApplySection() override;
  HRESULT SetDisplayTimecodeMode(INT value) override;
  INT GetDisplayTimecodeMode() override;
  HRESULT SetTcDropFrame(INT value) override;
  INT GetTcDropFrame() override;
  HRESULT SetTcRound24H(INT value) override;
  INT GetTcRound24H() override;
  HRESULT SetRcCounterFrame(INT value) override;
  INT GetRcCounterFrame() override;
  HRESULT SetUseProxyMode(INT value) override;
  INT GetUseProxyMode() override;
  HRESULT SetUseProxyFile(INT value) override;
  INT GetUseProxyFile() override;
  HRESULT SetIsAgeAtRecordDate(INT value) override;
  INT GetIsAgeAtRecordDate() override;
  HRESULT SetFileReaderHWDecodeTrackSel(INT value) override;
  INT GetFileReaderHWDecodeTrackSel() override;
  HRESULT SetRovaFileReaderType(INT value) override;
  INT GetRovaFileReaderType() override;
  HRESULT SetPlayerBufferType(INT value) override;
  INT GetPlayerBufferType() override;
  HRESULT SetFileReaderUseTimeBasedSeek(INT value) override;
  INT GetFileReaderUseTimeBasedSeek() override;
  HRESULT SetFileReaderUseIndexMode(INT value) override;
  INT GetFileReaderUseIndexMode() override;
  HRESULT SetFileReaderUseComputeFrameRateForVyra1(INT value) override;
  INT GetFileReaderUseComputeFrameRateForVyra1() override;
  HRESULT SetStartupPreviewLayoutMode(INT value) override;
  INT GetStartupPreviewLayoutMode() override;
  HRESULT SetStartupPreviewTrackNo(INT value) override;
  INT GetStartupPreviewTrackNo() override;
  HRESULT SetActualStartupPreviewLayoutType(INT value) override;
  INT GetActualStartupPreviewLayoutType() override;
  HRESULT SetPauseFieldType(INT value) override;
  INT GetPauseFieldType() override;
  HRESULT SetDeinterlaceType(INT value) override;
  INT GetDeinterlaceType() override;
  HRESULT SetColorConvertPreview(INT value) override;
  INT GetColorConvertPreview() override;
  HRESULT SetVsyncPreview(INT value) override;
  INT GetVsyncPreview() override;
  HRESULT SetTimelineHeightType(INT value) override;
  INT GetTimelineHeightType() override;
  HRESULT SetTimelineThumbnailType(INT value) override;
  INT GetTimelineThumbnailType() override;
  HRESULT SetProjectFileDestType(INT value) override;
  INT GetProjectFileDestType() override;
  HRESULT SetWaveformFileDestType(INT value) override;
  INT GetWaveformFileDestType() override;
  HRESULT SetWaveformHeightType(INT value) override;
  INT GetWaveformHeightType() override;
  HRESULT SetWaveformShowType(INT value) override;
  INT GetWaveformShowType() override;
  HRESULT SetRecordIndicatePreviewOSD(INT value) override;
  INT GetRecordIndicatePreviewOSD() override;
  HRESULT SetRecordIndicateTimeCodeBG(INT value) override;
  INT GetRecordIndicateTimeCodeBG() override;
  HRESULT SetRecordIndicateTLClipColor(INT value) override;
  INT GetRecordIndicateTLClipColor() override;
  HRESULT SetSeekNearEndAtOpen(INT value) override;
  INT GetSeekNearEndAtOpen() override;
  HRESULT SetSeekNearEndTimeSecAtOpen(INT value) override;
  INT GetSeekNearEndTimeSecAtOpen() override;
  HRESULT SetAutoRefreshAtReachEnd(INT value) override;
  INT GetAutoRefreshAtReachEnd() override;
  HRESULT SetChangeTabPageStill(INT value) override;
  INT GetChangeTabPageStill() override;
  HRESULT SetChangeTabPageInOut(INT value) override;
  INT GetChangeTabPageInOut() override;
  HRESULT SetStillTextType(INT value) override;
  INT GetStillTextType() override;
  HRESULT SetStillFileFormatType(INT value) override;
  INT GetStillFileFormatType() override;
  HRESULT SetStillInterpolationType(INT value) override;
  INT GetStillInterpolationType() override;
  HRESULT SetStillConvertBT2020toBT709(INT value) override;
  INT GetStillConvertBT2020toBT709() override;
  HRESULT SetMultipleStartup(INT value) override;
  INT GetMultipleStartup() override;
  HRESULT SetMultipleStartupCount(INT value) override;
  INT GetMultipleStartupCount() override;
  HRESULT SetConditionTLButtonList(BOOL mainList, const CONDITION_TLBUTTON_LIST& list) noexcept override;
  HRESULT GetConditionTLButtonList(BOOL mainList, CONDITION_TLBUTTON_LIST& list) noexcept override;
  HRESULT SetServerSaveUserMark(INT value) override;
  INT GetServerSaveUserMark() override;
  HRESULT SetRecreateUserMarkStillFile(INT value) override;
  INT GetRecreateUserMarkStillFile() override;
  HRESULT SetServerSaveInOut(INT value) override;
  INT GetServerSaveInOut() override;
  HRESULT SetTimeLineMaxDurationHour(INT value) override;
  INT GetTimeLineMaxDurationHour() override;
  INT GetIsTempFilePreserved() override;
  HRESULT GetOldThumbnailFileDeleteSetting(INT* days, LONGLONG* timeout) override;
  HRESULT GetOldWaveformCacheFileDeleteSetting(INT* days, LONGLONG* timeout) override;
  HRESULT SetLastStillExporter(REFGUID guid) override;
  GUID GetLastStillExporter() override;
  HRESULT SetLastMovieExporter(REFGUID guid) override;
  GUID GetLastMovieExporter() override;
  HRESULT SetFixedDestFolderAppName(LPCWSTR text) override;
  LPCWSTR GetFixedDestFolderAppName() override;
  HRESULT SetStrokeMode(INT value) override;
  INT GetStrokeMode() override;
  HRESULT SetInkColor(INT value) override;
  INT GetInkColor() override;
  HRESULT SetPenThickness(INT value) override;
  INT GetPenThickness() override;
  HRESULT SetIsStrokeAutoClear(INT value) override;
  INT GetIsStrokeAutoClear() override;
  HRESULT SetIsHighlight(INT value) override;
  INT GetIsHighlight() override;
  HRESULT SetIsStrokeTransparent(INT value) override;
  INT GetIsStrokeTransparent() override;
  HRESULT SetStillFrameWindowRect(const RECT* rect) override;
  RECT GetStillFrameWindowRect() override;
  HRESULT SetInitialStillSizefitToWindow(INT value) override;
  INT GetInitialStillSizefitToWindow() override;
  HRESULT SetUseStillClipping(INT value) override;
  INT GetUseStillClipping() override;
  HRESULT SetChapterMarkOriginalOnly(INT value) override;
  INT GetChapterMarkOriginalOnly() override;

 private:
  INT DefaultOn(INT id) const;
  INT ReadKey(const IntSettingKey& key);
  [[nodiscard]] HRESULT WriteKey(const IntSettingKey& key, INT value);
  bool ProxyKeysOffered() const;
  RECT ReadWindowRect(const char* section);
  [[nodiscard]] HRESULT WriteWindowRect(const char* section, const RECT* rect);
  [[nodiscard]] HRESULT ReadCleanUpSetting(const char* daysKey, const char* timeoutKey, INT* days, LONGLONG* timeout);
  // Puts the key's text into the cache, which keeps its text when memory ran out.
  LPCWSTR ReadTextInto(std::wstring& cache, const char* key, std::wstring_view defaultValue);

  CSettingDocument document_;
  platform::ComPtr<IJovProductPlayerSetting> product_;
  MonitorList monitors_;
  std::wstring workingFolder_;
  std::wstring fixedDestFolderAppName_;
};
