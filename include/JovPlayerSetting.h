#pragma once
// The player's settings, made by the browser and handed to the player core,
// the still viewer and the player launchers, which reach them only through
// this interface by slot: the order of its operations is a contract between
// those components. Every getter creates its key with the default when the
// key is missing; the file is written by Save and when the last reference
// goes.
//
// Threads: one thread at a time (the UI thread); the object has no lock.

#include <memory>
#include <vector>

#include "platform/com/Unknown.h"
#include "platform/win/Records.h"

// One timeline button: its control id and whether it is shown.
struct CONDITION_TLBUTTON {
  UINT controlId;
  INT show;
};
using CONDITION_TLBUTTON_LIST = std::vector<std::shared_ptr<CONDITION_TLBUTTON>>;

// Integer setters answer S_OK (E_OUTOFMEMORY when memory ran out). Window
// rectangles whose top-left corner lies on no monitor's work area read as
// 10, 10, 810, 610. A returned text belongs to the object and stays valid
// until the same getter is called again.
struct IJovPlayerSetting : IUnknown {
  // Writes the file now.
  [[nodiscard]] virtual HRESULT Save() = 0;
  [[nodiscard]] virtual HRESULT SetMainWindowRect(const RECT* rect) = 0;
  virtual RECT GetMainWindowRect() = 0;
  [[nodiscard]] virtual HRESULT SetMaximize(INT value) = 0;
  virtual INT GetMaximize() = 0;
  [[nodiscard]] virtual HRESULT SetMaskPresetWindowRect(const RECT* rect) = 0;
  virtual RECT GetMaskPresetWindowRect() = 0;
  [[nodiscard]] virtual HRESULT SetMaskEditWindowRect(const RECT* rect) = 0;
  virtual RECT GetMaskEditWindowRect() = 0;
  [[nodiscard]] virtual HRESULT SetOverlaySettingWindowRect(const RECT* rect) = 0;
  virtual RECT GetOverlaySettingWindowRect() = 0;
  [[nodiscard]] virtual HRESULT SetContentWindowShow(INT value) = 0;
  virtual INT GetContentWindowShow() = 0;
  [[nodiscard]] virtual HRESULT SetContentWindowWidth(INT value) = 0;
  virtual INT GetContentWindowWidth() = 0;
  [[nodiscard]] virtual HRESULT SetUseMovieExportSelectedInOut(INT value) = 0;
  virtual INT GetUseMovieExportSelectedInOut() = 0;
  [[nodiscard]] virtual HRESULT SetUseMovieListCheckBox(INT value) = 0;
  virtual INT GetUseMovieListCheckBox() = 0;
  [[nodiscard]] virtual HRESULT SetUseMultiEditingPreset(INT value) = 0;
  virtual INT GetUseMultiEditingPreset() = 0;
  [[nodiscard]] virtual HRESULT SetStillListViewType(INT value) = 0;
  virtual INT GetStillListViewType() = 0;
  [[nodiscard]] virtual HRESULT SetUseStillListCheckBox(INT value) = 0;
  virtual INT GetUseStillListCheckBox() = 0;
  [[nodiscard]] virtual HRESULT SetWorkingFolder(LPCWSTR text) = 0;
  // By default the folder "work" in the data folder.
  virtual LPCWSTR GetWorkingFolder() = 0;
  [[nodiscard]] virtual HRESULT SetUseAutoTermination(INT value) = 0;
  virtual INT GetUseAutoTermination() = 0;
  [[nodiscard]] virtual HRESULT SetAutoTerminationTimeSec(INT value) = 0;
  virtual INT GetAutoTerminationTimeSec() = 0;
  [[nodiscard]] virtual HRESULT SetPauseOnFileOpen(INT value) = 0;
  virtual INT GetPauseOnFileOpen() = 0;
  [[nodiscard]] virtual HRESULT SetPauseAfterSeek(INT value) = 0;
  virtual INT GetPauseAfterSeek() = 0;
  [[nodiscard]] virtual HRESULT SetTimelineJumpPeriodSec(INT value) = 0;
  virtual INT GetTimelineJumpPeriodSec() = 0;
  [[nodiscard]] virtual HRESULT SetPlayInOutPrerollSec(INT value) = 0;
  virtual INT GetPlayInOutPrerollSec() = 0;
  [[nodiscard]] virtual HRESULT SetAudioVolume(INT value) = 0;
  virtual INT GetAudioVolume() = 0;
  [[nodiscard]] virtual HRESULT SetAudioMute(INT value) = 0;
  virtual INT GetAudioMute() = 0;
  [[nodiscard]] virtual HRESULT SetUseHigherFrameRateInMixed(INT value) = 0;
  virtual INT GetUseHigherFrameRateInMixed() = 0;
  [[nodiscard]] virtual HRESULT SetHdxTimeLineApplySection(INT value) = 0;
  virtual INT GetHdxTimeLineApplySection() = 0;
  [[nodiscard]] virtual HRESULT SetDisplayTimecodeMode(INT value) = 0;
  // Without a stored mode, the negation of the older "displayTcRelative".
  virtual INT GetDisplayTimecodeMode() = 0;
  [[nodiscard]] virtual HRESULT SetTcDropFrame(INT value) = 0;
  virtual INT GetTcDropFrame() = 0;
  [[nodiscard]] virtual HRESULT SetTcRound24H(INT value) = 0;
  virtual INT GetTcRound24H() = 0;
  [[nodiscard]] virtual HRESULT SetRcCounterFrame(INT value) = 0;
  virtual INT GetRcCounterFrame() = 0;
  [[nodiscard]] virtual HRESULT SetUseProxyMode(INT value) = 0;
  // The proxy keys read 0, untouched, while the product offers no proxies.
  virtual INT GetUseProxyMode() = 0;
  [[nodiscard]] virtual HRESULT SetUseProxyFile(INT value) = 0;
  virtual INT GetUseProxyFile() = 0;
  [[nodiscard]] virtual HRESULT SetIsAgeAtRecordDate(INT value) = 0;
  virtual INT GetIsAgeAtRecordDate() = 0;
  [[nodiscard]] virtual HRESULT SetFileReaderHWDecodeTrackSel(INT value) = 0;
  virtual INT GetFileReaderHWDecodeTrackSel() = 0;
  [[nodiscard]] virtual HRESULT SetRovaFileReaderType(INT value) = 0;
  virtual INT GetRovaFileReaderType() = 0;
  [[nodiscard]] virtual HRESULT SetPlayerBufferType(INT value) = 0;
  virtual INT GetPlayerBufferType() = 0;
  [[nodiscard]] virtual HRESULT SetFileReaderUseTimeBasedSeek(INT value) = 0;
  virtual INT GetFileReaderUseTimeBasedSeek() = 0;
  [[nodiscard]] virtual HRESULT SetFileReaderUseIndexMode(INT value) = 0;
  virtual INT GetFileReaderUseIndexMode() = 0;
  [[nodiscard]] virtual HRESULT SetFileReaderUseComputeFrameRateForVyra1(INT value) = 0;
  virtual INT GetFileReaderUseComputeFrameRateForVyra1() = 0;
  [[nodiscard]] virtual HRESULT SetStartupPreviewLayoutMode(INT value) = 0;
  virtual INT GetStartupPreviewLayoutMode() = 0;
  [[nodiscard]] virtual HRESULT SetStartupPreviewTrackNo(INT value) = 0;
  virtual INT GetStartupPreviewTrackNo() = 0;
  [[nodiscard]] virtual HRESULT SetActualStartupPreviewLayoutType(INT value) = 0;
  virtual INT GetActualStartupPreviewLayoutType() = 0;
  [[nodiscard]] virtual HRESULT SetPauseFieldType(INT value) = 0;
  virtual INT GetPauseFieldType() = 0;
  [[nodiscard]] virtual HRESULT SetDeinterlaceType(INT value) = 0;
  virtual INT GetDeinterlaceType() = 0;
  [[nodiscard]] virtual HRESULT SetColorConvertPreview(INT value) = 0;
  virtual INT GetColorConvertPreview() = 0;
  [[nodiscard]] virtual HRESULT SetVsyncPreview(INT value) = 0;
  virtual INT GetVsyncPreview() = 0;
  [[nodiscard]] virtual HRESULT SetTimelineHeightType(INT value) = 0;
  virtual INT GetTimelineHeightType() = 0;
  [[nodiscard]] virtual HRESULT SetTimelineThumbnailType(INT value) = 0;
  virtual INT GetTimelineThumbnailType() = 0;
  [[nodiscard]] virtual HRESULT SetProjectFileDestType(INT value) = 0;
  virtual INT GetProjectFileDestType() = 0;
  [[nodiscard]] virtual HRESULT SetWaveformFileDestType(INT value) = 0;
  virtual INT GetWaveformFileDestType() = 0;
  [[nodiscard]] virtual HRESULT SetWaveformHeightType(INT value) = 0;
  virtual INT GetWaveformHeightType() = 0;
  [[nodiscard]] virtual HRESULT SetWaveformShowType(INT value) = 0;
  virtual INT GetWaveformShowType() = 0;
  [[nodiscard]] virtual HRESULT SetRecordIndicatePreviewOSD(INT value) = 0;
  virtual INT GetRecordIndicatePreviewOSD() = 0;
  [[nodiscard]] virtual HRESULT SetRecordIndicateTimeCodeBG(INT value) = 0;
  virtual INT GetRecordIndicateTimeCodeBG() = 0;
  [[nodiscard]] virtual HRESULT SetRecordIndicateTLClipColor(INT value) = 0;
  virtual INT GetRecordIndicateTLClipColor() = 0;
  [[nodiscard]] virtual HRESULT SetSeekNearEndAtOpen(INT value) = 0;
  virtual INT GetSeekNearEndAtOpen() = 0;
  [[nodiscard]] virtual HRESULT SetSeekNearEndTimeSecAtOpen(INT value) = 0;
  virtual INT GetSeekNearEndTimeSecAtOpen() = 0;
  [[nodiscard]] virtual HRESULT SetAutoRefreshAtReachEnd(INT value) = 0;
  virtual INT GetAutoRefreshAtReachEnd() = 0;
  [[nodiscard]] virtual HRESULT SetChangeTabPageStill(INT value) = 0;
  virtual INT GetChangeTabPageStill() = 0;
  [[nodiscard]] virtual HRESULT SetChangeTabPageInOut(INT value) = 0;
  virtual INT GetChangeTabPageInOut() = 0;
  [[nodiscard]] virtual HRESULT SetStillTextType(INT value) = 0;
  virtual INT GetStillTextType() = 0;
  [[nodiscard]] virtual HRESULT SetStillFileFormatType(INT value) = 0;
  // Formats the product does not offer read as their nearest offered one.
  virtual INT GetStillFileFormatType() = 0;
  [[nodiscard]] virtual HRESULT SetStillInterpolationType(INT value) = 0;
  virtual INT GetStillInterpolationType() = 0;
  [[nodiscard]] virtual HRESULT SetStillConvertBT2020toBT709(INT value) = 0;
  virtual INT GetStillConvertBT2020toBT709() = 0;
  [[nodiscard]] virtual HRESULT SetMultipleStartup(INT value) = 0;
  virtual INT GetMultipleStartup() = 0;
  [[nodiscard]] virtual HRESULT SetMultipleStartupCount(INT value) = 0;
  virtual INT GetMultipleStartupCount() = 0;
  // mainList non-zero selects the player's timeline buttons, 0 the still viewer's.
  // Set replaces the list; Get appends the entries whose control id is not 0.
  [[nodiscard]] virtual HRESULT SetConditionTLButtonList(BOOL mainList, const CONDITION_TLBUTTON_LIST& list) = 0;
  [[nodiscard]] virtual HRESULT GetConditionTLButtonList(BOOL mainList, CONDITION_TLBUTTON_LIST& list) = 0;
  [[nodiscard]] virtual HRESULT SetServerSaveUserMark(INT value) = 0;
  virtual INT GetServerSaveUserMark() = 0;
  [[nodiscard]] virtual HRESULT SetRecreateUserMarkStillFile(INT value) = 0;
  virtual INT GetRecreateUserMarkStillFile() = 0;
  [[nodiscard]] virtual HRESULT SetServerSaveInOut(INT value) = 0;
  virtual INT GetServerSaveInOut() = 0;
  [[nodiscard]] virtual HRESULT SetTimeLineMaxDurationHour(INT value) = 0;
  virtual INT GetTimeLineMaxDurationHour() = 0;
  virtual INT GetIsTempFilePreserved() = 0;
  // Days to keep old files and the time-out of the clean-up.
  [[nodiscard]] virtual HRESULT GetOldThumbnailFileDeleteSetting(INT* days, LONGLONG* timeout) = 0;
  [[nodiscard]] virtual HRESULT GetOldWaveformCacheFileDeleteSetting(INT* days, LONGLONG* timeout) = 0;
  [[nodiscard]] virtual HRESULT SetLastStillExporter(REFGUID guid) = 0;
  virtual GUID GetLastStillExporter() = 0;
  [[nodiscard]] virtual HRESULT SetLastMovieExporter(REFGUID guid) = 0;
  virtual GUID GetLastMovieExporter() = 0;
  [[nodiscard]] virtual HRESULT SetFixedDestFolderAppName(LPCWSTR text) = 0;
  virtual LPCWSTR GetFixedDestFolderAppName() = 0;
  [[nodiscard]] virtual HRESULT SetStrokeMode(INT value) = 0;
  virtual INT GetStrokeMode() = 0;
  [[nodiscard]] virtual HRESULT SetInkColor(INT value) = 0;
  virtual INT GetInkColor() = 0;
  [[nodiscard]] virtual HRESULT SetPenThickness(INT value) = 0;
  virtual INT GetPenThickness() = 0;
  [[nodiscard]] virtual HRESULT SetIsStrokeAutoClear(INT value) = 0;
  virtual INT GetIsStrokeAutoClear() = 0;
  [[nodiscard]] virtual HRESULT SetIsHighlight(INT value) = 0;
  virtual INT GetIsHighlight() = 0;
  [[nodiscard]] virtual HRESULT SetIsStrokeTransparent(INT value) = 0;
  virtual INT GetIsStrokeTransparent() = 0;
  [[nodiscard]] virtual HRESULT SetStillFrameWindowRect(const RECT* rect) = 0;
  virtual RECT GetStillFrameWindowRect() = 0;
  [[nodiscard]] virtual HRESULT SetInitialStillSizefitToWindow(INT value) = 0;
  virtual INT GetInitialStillSizefitToWindow() = 0;
  [[nodiscard]] virtual HRESULT SetUseStillClipping(INT value) = 0;
  virtual INT GetUseStillClipping() = 0;
  [[nodiscard]] virtual HRESULT SetChapterMarkOriginalOnly(INT value) = 0;
  virtual INT GetChapterMarkOriginalOnly() = 0;

 protected:
  // Release destroys the object through this slot after saving the file.
  virtual ~IJovPlayerSetting() = default;
};
PLATFORM_INTERFACE_ID(IJovPlayerSetting, "A718CCFC-2E98-4383-8C18-504190FCC884");
