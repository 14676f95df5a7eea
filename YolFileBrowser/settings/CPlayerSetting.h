/*
 * Declares the player's settings object and the function that makes it. Most accessors are thin: a
 * key row or a section name goes to one shared CSettingDocument, and the private helpers add the
 * default, the monitor check or the text cache. Defaults can depend on the product, which is asked
 * at the time of the read. An object is usable after Load has succeeded, and CreatePlayerSetting
 * takes care of that order. Setters change the document, while Save and the destructor write the
 * file.
 */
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

// Instances are meant to come from CreatePlayerSetting, which checks product and runs Load. The
// object keeps the document, the monitor list and the cached texts together, and none of them has
// a lock, so calls must not overlap.
class CPlayerSetting final : public platform::ComObject<IJovPlayerSetting> {
 public:
  // This sets up the document's root name and namespace and reads no file. The product must not be
  // null: the other methods call it without a check.
  CPlayerSetting(IJovLogWriter* log, IJovProductPlayerSetting* product);
  // Saves the file.
  ~CPlayerSetting() override;

  // Works out the file path and the default working folder, then collects the monitors and loads
  // the document. E_FAIL means that one of the two paths came out empty, and in that case neither
  // the monitors nor the document has been touched.
  [[nodiscard]] HRESULT Load(const MonitorSource& monitors);

  // A caller that must know whether the file was written calls this itself, because the destructor
  // drops the result of its own save.
  HRESULT Save() noexcept override;
  // A null rect gives E_POINTER. The rectangle is stored without a check against the monitors;
  // that check is made on reading, so a position on a screen that is detached later can stay in
  // the file.
  HRESULT SetMainWindowRect(const RECT* rect) noexcept override;
  // The result has been through the monitor check, so it can differ from what was stored. The
  // other window rectangle getters work the same way.
  RECT GetMainWindowRect() noexcept override;
  HRESULT SetMaximize(INT value) noexcept override;
  INT GetMaximize() noexcept override;
  HRESULT SetMaskPresetWindowRect(const RECT* rect) noexcept override;
  RECT GetMaskPresetWindowRect() noexcept override;
  HRESULT SetMaskEditWindowRect(const RECT* rect) noexcept override;
  RECT GetMaskEditWindowRect() noexcept override;
  HRESULT SetOverlaySettingWindowRect(const RECT* rect) noexcept override;
  RECT GetOverlaySettingWindowRect() noexcept override;
  HRESULT SetContentWindowShow(INT value) noexcept override;
  INT GetContentWindowShow() noexcept override;
  HRESULT SetContentWindowWidth(INT value) noexcept override;
  INT GetContentWindowWidth() noexcept override;
  HRESULT SetUseMovieExportSelectedInOut(INT value) noexcept override;
  INT GetUseMovieExportSelectedInOut() noexcept override;
  HRESULT SetUseMovieListCheckBox(INT value) noexcept override;
  INT GetUseMovieListCheckBox() noexcept override;
  HRESULT SetUseMultiEditingPreset(INT value) noexcept override;
  INT GetUseMultiEditingPreset() noexcept override;
  HRESULT SetStillListViewType(INT value) noexcept override;
  INT GetStillListViewType() noexcept override;
  HRESULT SetUseStillListCheckBox(INT value) noexcept override;
  INT GetUseStillListCheckBox() noexcept override;
  // Null is stored as empty text. The text returned earlier by GetWorkingFolder stays as it is
  // until that getter is called again.
  HRESULT SetWorkingFolder(LPCWSTR text) noexcept override;
  // The pointer belongs to this object. It holds until the next call of this getter or the end of
  // the object, so a caller that needs the text longer must copy it.
  LPCWSTR GetWorkingFolder() noexcept override;
  HRESULT SetUseAutoTermination(INT value) noexcept override;
  // While the key is not stored, the product decides between 1 and 0. Five more getters work this
  // way: GetHdxTimeLineApplySection, GetRcCounterFrame, GetFileReaderUseTimeBasedSeek,
  // GetFileReaderUseComputeFrameRateForVyra1 and GetChapterMarkOriginalOnly.
  INT GetUseAutoTermination() noexcept override;
  HRESULT SetAutoTerminationTimeSec(INT value) noexcept override;
  INT GetAutoTerminationTimeSec() noexcept override;
  HRESULT SetPauseOnFileOpen(INT value) noexcept override;
  INT GetPauseOnFileOpen() noexcept override;
  HRESULT SetPauseAfterSeek(INT value) noexcept override;
  INT GetPauseAfterSeek() noexcept override;
  HRESULT SetTimelineJumpPeriodSec(INT value) noexcept override;
  INT GetTimelineJumpPeriodSec() noexcept override;
  HRESULT SetPlayInOutPrerollSec(INT value) noexcept override;
  INT GetPlayInOutPrerollSec() noexcept override;
  HRESULT SetAudioVolume(INT value) noexcept override;
  INT GetAudioVolume() noexcept override;
  HRESULT SetAudioMute(INT value) noexcept override;
  INT GetAudioMute() noexcept override;
  HRESULT SetUseHigherFrameRateInMixed(INT value) noexcept override;
  INT GetUseHigherFrameRateInMixed() noexcept override;
  HRESULT SetHdxTimeLineApplySection(INT value) noexcept override;
  INT GetHdxTimeLineApplySection() noexcept override;
  HRESULT SetDisplayTimecodeMode(INT value) noexcept override;
  // When the mode is not stored it is derived from displayTcRelative, a key that has no accessor
  // in this class.
  INT GetDisplayTimecodeMode() noexcept override;
  HRESULT SetTcDropFrame(INT value) noexcept override;
  INT GetTcDropFrame() noexcept override;
  HRESULT SetTcRound24H(INT value) noexcept override;
  INT GetTcRound24H() noexcept override;
  HRESULT SetRcCounterFrame(INT value) noexcept override;
  INT GetRcCounterFrame() noexcept override;
  HRESULT SetUseProxyMode(INT value) noexcept override;
  // Gives 0 when the product does not offer the proxy feature, even right after a successful
  // SetUseProxyMode(1). GetUseProxyFile does the same.
  INT GetUseProxyMode() noexcept override;
  HRESULT SetUseProxyFile(INT value) noexcept override;
  INT GetUseProxyFile() noexcept override;
  HRESULT SetIsAgeAtRecordDate(INT value) noexcept override;
  INT GetIsAgeAtRecordDate() noexcept override;
  HRESULT SetFileReaderHWDecodeTrackSel(INT value) noexcept override;
  INT GetFileReaderHWDecodeTrackSel() noexcept override;
  HRESULT SetRovaFileReaderType(INT value) noexcept override;
  INT GetRovaFileReaderType() noexcept override;
  HRESULT SetPlayerBufferType(INT value) noexcept override;
  INT GetPlayerBufferType() noexcept override;
  HRESULT SetFileReaderUseTimeBasedSeek(INT value) noexcept override;
  INT GetFileReaderUseTimeBasedSeek() noexcept override;
  HRESULT SetFileReaderUseIndexMode(INT value) noexcept override;
  INT GetFileReaderUseIndexMode() noexcept override;
  HRESULT SetFileReaderUseComputeFrameRateForVyra1(INT value) noexcept override;
  INT GetFileReaderUseComputeFrameRateForVyra1() noexcept override;
  HRESULT SetStartupPreviewLayoutMode(INT value) noexcept override;
  INT GetStartupPreviewLayoutMode() noexcept override;
  HRESULT SetStartupPreviewTrackNo(INT value) noexcept override;
  INT GetStartupPreviewTrackNo() noexcept override;
  HRESULT SetActualStartupPreviewLayoutType(INT value) noexcept override;
  INT GetActualStartupPreviewLayoutType() noexcept override;
  HRESULT SetPauseFieldType(INT value) noexcept override;
  INT GetPauseFieldType() noexcept override;
  HRESULT SetDeinterlaceType(INT value) noexcept override;
  INT GetDeinterlaceType() noexcept override;
  HRESULT SetColorConvertPreview(INT value) noexcept override;
  INT GetColorConvertPreview() noexcept override;
  HRESULT SetVsyncPreview(INT value) noexcept override;
  INT GetVsyncPreview() noexcept override;
  HRESULT SetTimelineHeightType(INT value) noexcept override;
  INT GetTimelineHeightType() noexcept override;
  HRESULT SetTimelineThumbnailType(INT value) noexcept override;
  INT GetTimelineThumbnailType() noexcept override;
  HRESULT SetProjectFileDestType(INT value) noexcept override;
  INT GetProjectFileDestType() noexcept override;
  HRESULT SetWaveformFileDestType(INT value) noexcept override;
  INT GetWaveformFileDestType() noexcept override;
  HRESULT SetWaveformHeightType(INT value) noexcept override;
  INT GetWaveformHeightType() noexcept override;
  HRESULT SetWaveformShowType(INT value) noexcept override;
  INT GetWaveformShowType() noexcept override;
  HRESULT SetRecordIndicatePreviewOSD(INT value) noexcept override;
  INT GetRecordIndicatePreviewOSD() noexcept override;
  HRESULT SetRecordIndicateTimeCodeBG(INT value) noexcept override;
  INT GetRecordIndicateTimeCodeBG() noexcept override;
  HRESULT SetRecordIndicateTLClipColor(INT value) noexcept override;
  INT GetRecordIndicateTLClipColor() noexcept override;
  HRESULT SetSeekNearEndAtOpen(INT value) noexcept override;
  INT GetSeekNearEndAtOpen() noexcept override;
  HRESULT SetSeekNearEndTimeSecAtOpen(INT value) noexcept override;
  INT GetSeekNearEndTimeSecAtOpen() noexcept override;
  HRESULT SetAutoRefreshAtReachEnd(INT value) noexcept override;
  INT GetAutoRefreshAtReachEnd() noexcept override;
  HRESULT SetChangeTabPageStill(INT value) noexcept override;
  INT GetChangeTabPageStill() noexcept override;
  HRESULT SetChangeTabPageInOut(INT value) noexcept override;
  INT GetChangeTabPageInOut() noexcept override;
  HRESULT SetStillTextType(INT value) noexcept override;
  INT GetStillTextType() noexcept override;
  HRESULT SetStillFileFormatType(INT value) noexcept override;
  // Can return another number than the one stored, because formats the product does not offer are
  // replaced on reading. Do not compare it with the value last set to find out whether a write
  // worked.
  INT GetStillFileFormatType() noexcept override;
  HRESULT SetStillInterpolationType(INT value) noexcept override;
  INT GetStillInterpolationType() noexcept override;
  HRESULT SetStillConvertBT2020toBT709(INT value) noexcept override;
  INT GetStillConvertBT2020toBT709() noexcept override;
  HRESULT SetMultipleStartup(INT value) noexcept override;
  INT GetMultipleStartup() noexcept override;
  HRESULT SetMultipleStartupCount(INT value) noexcept override;
  INT GetMultipleStartupCount() noexcept override;
  // Replaces the whole stored list that mainList selects; the other list is left alone. Null
  // entries are skipped.
  HRESULT SetConditionTLButtonList(BOOL mainList, const CONDITION_TLBUTTON_LIST& list) noexcept override;
  // Appends to list and does not clear it, so pass an empty one to get just the stored buttons.
  // Entries whose control id is 0 are left out.
  HRESULT GetConditionTLButtonList(BOOL mainList, CONDITION_TLBUTTON_LIST& list) noexcept override;
  HRESULT SetServerSaveUserMark(INT value) noexcept override;
  INT GetServerSaveUserMark() noexcept override;
  HRESULT SetRecreateUserMarkStillFile(INT value) noexcept override;
  INT GetRecreateUserMarkStillFile() noexcept override;
  HRESULT SetServerSaveInOut(INT value) noexcept override;
  INT GetServerSaveInOut() noexcept override;
  HRESULT SetTimeLineMaxDurationHour(INT value) noexcept override;
  INT GetTimeLineMaxDurationHour() noexcept override;
  // There is no setter for this key, so a value other than the default comes from the file.
  INT GetIsTempFilePreserved() noexcept override;
  // Both pointers are required, and a null one gives E_POINTER with neither value written.
  HRESULT GetOldThumbnailFileDeleteSetting(INT* days, LONGLONG* timeout) noexcept override;
  HRESULT GetOldWaveformCacheFileDeleteSetting(INT* days, LONGLONG* timeout) noexcept override;
  HRESULT SetLastStillExporter(REFGUID guid) noexcept override;
  GUID GetLastStillExporter() noexcept override;
  HRESULT SetLastMovieExporter(REFGUID guid) noexcept override;
  GUID GetLastMovieExporter() noexcept override;
  HRESULT SetFixedDestFolderAppName(LPCWSTR text) noexcept override;
  // The pointer follows the same rule as that of GetWorkingFolder, with a string of its own, so
  // calling one getter does not disturb the text of the other.
  LPCWSTR GetFixedDestFolderAppName() noexcept override;
  HRESULT SetStrokeMode(INT value) noexcept override;
  INT GetStrokeMode() noexcept override;
  HRESULT SetInkColor(INT value) noexcept override;
  INT GetInkColor() noexcept override;
  HRESULT SetPenThickness(INT value) noexcept override;
  INT GetPenThickness() noexcept override;
  HRESULT SetIsStrokeAutoClear(INT value) noexcept override;
  INT GetIsStrokeAutoClear() noexcept override;
  HRESULT SetIsHighlight(INT value) noexcept override;
  INT GetIsHighlight() noexcept override;
  HRESULT SetIsStrokeTransparent(INT value) noexcept override;
  INT GetIsStrokeTransparent() noexcept override;
  HRESULT SetStillFrameWindowRect(const RECT* rect) noexcept override;
  RECT GetStillFrameWindowRect() noexcept override;
  HRESULT SetInitialStillSizefitToWindow(INT value) noexcept override;
  INT GetInitialStillSizefitToWindow() noexcept override;
  HRESULT SetUseStillClipping(INT value) noexcept override;
  INT GetUseStillClipping() noexcept override;
  HRESULT SetChapterMarkOriginalOnly(INT value) noexcept override;
  INT GetChapterMarkOriginalOnly() noexcept override;

 private:
  // Gives exactly 1 or 0, whatever nonzero BOOL the product returns, so the result can stand in
  // for a stored flag.
  INT DefaultOn(INT id) const noexcept;
  INT ReadKey(const IntSettingKey& key) noexcept;
  // Marked nodiscard because the setters hand this result to their caller; one that dropped it
  // would hide a failed write.
  [[nodiscard]] HRESULT WriteKey(const IntSettingKey& key, INT value) noexcept;
  // Asks the product at each call. The two proxy getters depend on it; the proxy setters do not.
  bool ProxyKeysOffered() const noexcept;
  RECT ReadWindowRect(const char* section) noexcept;
  [[nodiscard]] HRESULT WriteWindowRect(const char* section, const RECT* rect) noexcept;
  // Shared by the two clean-up getters, which differ just in the key names they pass.
  [[nodiscard]] HRESULT ReadCleanUpSetting(const char* daysKey, const char* timeoutKey, INT* days,
                                           LONGLONG* timeout) noexcept;
  // Puts the key's text into the cache, which keeps its text when memory ran out.
  LPCWSTR ReadTextInto(std::wstring& cache, const char* key, std::wstring_view defaultValue) noexcept;

  // The single store behind the accessors. The destructor's body saves it before any member is
  // destroyed.
  CSettingDocument document_;
  // Kept for the object's whole life, since features and default values are looked up when a
  // setting is read and not once at load.
  platform::ComPtr<IJovProductPlayerSetting> product_;
  // The screens as they were when Load ran.
  MonitorList monitors_;
  // Has two uses: Load puts the default folder in it, and GetWorkingFolder then keeps the text in
  // it that its pointer refers to.
  std::wstring workingFolder_;
  // Empty until its getter first runs, so if memory runs out in that first read the caller gets an
  // empty text and not the default.
  std::wstring fixedDestFolderAppName_;
};
