/*
 * Publishes the stored player options as an abstract COM interface, mostly as setter and getter
 * pairs over named keys. A setter changes what the object holds; the change reaches the disk at
 * the next Save or at the last Release, so a process that ends in another way loses it. A getter
 * counts as a change too, because it adds a missing key, so reading from a second thread needs the
 * same care as writing. Callers built apart find an operation by its position alone, which makes
 * position, parameters and result type all fixed.
 */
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
  // An entry with 0 here is left out by GetConditionTLButtonList, so a button needs a non-zero id
  // to survive being stored and read back.
  UINT controlId;
  // Not a filter: an entry with 0 here still comes back from GetConditionTLButtonList, which
  // selects by the control id alone.
  INT show;
};
using CONDITION_TLBUTTON_LIST = std::vector<std::shared_ptr<CONDITION_TLBUTTON>>;

// Integer setters answer S_OK (E_OUTOFMEMORY when memory ran out). Window
// rectangles whose top-left corner lies on no monitor's work area read as
// 10, 10, 810, 610. A returned text belongs to the object and stays valid
// until the same getter is called again.
struct IJovPlayerSetting : IUnknown {
  // Writes the file now.
  [[nodiscard]] virtual HRESULT Save() noexcept = 0;
  // right and bottom are edges, not sizes: the fallback 10, 10, 810, 610 is a window of 800 by
  // 600. What is stored here can therefore differ from what is read later. With one monitor whose
  // work area spans 0 to 1920, a stored 2000, 100, 3000, 900 has its corner outside and reads as
  // the fallback, so its size of 1000 by 800 is lost as well as its place.
  [[nodiscard]] virtual HRESULT SetMainWindowRect(const RECT* rect) noexcept = 0;
  // Returned by value with no result code, so a caller cannot tell a stored rectangle from the
  // fallback except by comparing the numbers.
  virtual RECT GetMainWindowRect() noexcept = 0;
  // Counting Save as 0, this is operation 3 and GetMaximize is 4. A pair inserted above would move
  // them to 5 and 6, while a component built with the earlier order would still call 3 and 4 and
  // reach the new pair. As the integer pairs share their signatures, nothing would fail visibly;
  // the value would land in the wrong setting.
  [[nodiscard]] virtual HRESULT SetMaximize(INT value) noexcept = 0;
  virtual INT GetMaximize() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetMaskPresetWindowRect(const RECT* rect) noexcept = 0;
  virtual RECT GetMaskPresetWindowRect() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetMaskEditWindowRect(const RECT* rect) noexcept = 0;
  virtual RECT GetMaskEditWindowRect() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetOverlaySettingWindowRect(const RECT* rect) noexcept = 0;
  virtual RECT GetOverlaySettingWindowRect() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetContentWindowShow(INT value) noexcept = 0;
  virtual INT GetContentWindowShow() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetContentWindowWidth(INT value) noexcept = 0;
  virtual INT GetContentWindowWidth() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetUseMovieExportSelectedInOut(INT value) noexcept = 0;
  virtual INT GetUseMovieExportSelectedInOut() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetUseMovieListCheckBox(INT value) noexcept = 0;
  virtual INT GetUseMovieListCheckBox() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetUseMultiEditingPreset(INT value) noexcept = 0;
  virtual INT GetUseMultiEditingPreset() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetStillListViewType(INT value) noexcept = 0;
  virtual INT GetStillListViewType() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetUseStillListCheckBox(INT value) noexcept = 0;
  virtual INT GetUseStillListCheckBox() noexcept = 0;
  // A caller that wants to restore the former folder must copy the text of GetWorkingFolder first.
  // Holding only the pointer, then setting a new folder and calling the getter again, leaves the
  // first pointer no longer valid.
  [[nodiscard]] virtual HRESULT SetWorkingFolder(LPCWSTR text) noexcept = 0;
  // By default the folder "work" in the data folder.
  virtual LPCWSTR GetWorkingFolder() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetUseAutoTermination(INT value) noexcept = 0;
  virtual INT GetUseAutoTermination() noexcept = 0;
  // The switch above and this time are set by separate calls, each with its own result to check; a
  // failure of the second leaves the first already changed.
  [[nodiscard]] virtual HRESULT SetAutoTerminationTimeSec(INT value) noexcept = 0;
  virtual INT GetAutoTerminationTimeSec() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetPauseOnFileOpen(INT value) noexcept = 0;
  virtual INT GetPauseOnFileOpen() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetPauseAfterSeek(INT value) noexcept = 0;
  virtual INT GetPauseAfterSeek() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetTimelineJumpPeriodSec(INT value) noexcept = 0;
  virtual INT GetTimelineJumpPeriodSec() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetPlayInOutPrerollSec(INT value) noexcept = 0;
  virtual INT GetPlayInOutPrerollSec() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetAudioVolume(INT value) noexcept = 0;
  virtual INT GetAudioVolume() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetAudioMute(INT value) noexcept = 0;
  virtual INT GetAudioMute() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetUseHigherFrameRateInMixed(INT value) noexcept = 0;
  virtual INT GetUseHigherFrameRateInMixed() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetHdxTimeLineApplySection(INT value) noexcept = 0;
  virtual INT GetHdxTimeLineApplySection() noexcept = 0;
  // Once a mode is stored, the older key no longer matters. Without one, an older value of 1 reads
  // as mode 0 and an older 0 as mode 1; since that read also creates the missing key, a later
  // change of the older key has no effect on the mode.
  [[nodiscard]] virtual HRESULT SetDisplayTimecodeMode(INT value) noexcept = 0;
  // Without a stored mode, the negation of the older "displayTcRelative".
  virtual INT GetDisplayTimecodeMode() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetTcDropFrame(INT value) noexcept = 0;
  virtual INT GetTcDropFrame() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetTcRound24H(INT value) noexcept = 0;
  virtual INT GetTcRound24H() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetRcCounterFrame(INT value) noexcept = 0;
  virtual INT GetRcCounterFrame() noexcept = 0;
  // A value set here need not read back: while the product offers no proxies the getter answers 0
  // and leaves the key alone. A stored 1 thus survives and reads as 1 again under a product that
  // offers them.
  [[nodiscard]] virtual HRESULT SetUseProxyMode(INT value) noexcept = 0;
  // The proxy keys read 0, untouched, while the product offers no proxies.
  virtual INT GetUseProxyMode() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetUseProxyFile(INT value) noexcept = 0;
  // The proxy rule above holds here too, so a 0 can mean either a stored 0 or a product without
  // proxies, and a missing key is not created in the second case.
  virtual INT GetUseProxyFile() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetIsAgeAtRecordDate(INT value) noexcept = 0;
  virtual INT GetIsAgeAtRecordDate() noexcept = 0;
  // This pair and the integer pairs around it have identical signatures, so swapping two of them
  // still compiles in every component. Order has to be checked by eye against what the other
  // components were built with.
  [[nodiscard]] virtual HRESULT SetFileReaderHWDecodeTrackSel(INT value) noexcept = 0;
  virtual INT GetFileReaderHWDecodeTrackSel() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetRovaFileReaderType(INT value) noexcept = 0;
  virtual INT GetRovaFileReaderType() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetPlayerBufferType(INT value) noexcept = 0;
  virtual INT GetPlayerBufferType() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetFileReaderUseTimeBasedSeek(INT value) noexcept = 0;
  virtual INT GetFileReaderUseTimeBasedSeek() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetFileReaderUseIndexMode(INT value) noexcept = 0;
  virtual INT GetFileReaderUseIndexMode() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetFileReaderUseComputeFrameRateForVyra1(INT value) noexcept = 0;
  virtual INT GetFileReaderUseComputeFrameRateForVyra1() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetStartupPreviewLayoutMode(INT value) noexcept = 0;
  virtual INT GetStartupPreviewLayoutMode() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetStartupPreviewTrackNo(INT value) noexcept = 0;
  virtual INT GetStartupPreviewTrackNo() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetActualStartupPreviewLayoutType(INT value) noexcept = 0;
  virtual INT GetActualStartupPreviewLayoutType() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetPauseFieldType(INT value) noexcept = 0;
  virtual INT GetPauseFieldType() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetDeinterlaceType(INT value) noexcept = 0;
  virtual INT GetDeinterlaceType() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetColorConvertPreview(INT value) noexcept = 0;
  virtual INT GetColorConvertPreview() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetVsyncPreview(INT value) noexcept = 0;
  virtual INT GetVsyncPreview() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetTimelineHeightType(INT value) noexcept = 0;
  virtual INT GetTimelineHeightType() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetTimelineThumbnailType(INT value) noexcept = 0;
  virtual INT GetTimelineThumbnailType() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetProjectFileDestType(INT value) noexcept = 0;
  virtual INT GetProjectFileDestType() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetWaveformFileDestType(INT value) noexcept = 0;
  virtual INT GetWaveformFileDestType() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetWaveformHeightType(INT value) noexcept = 0;
  virtual INT GetWaveformHeightType() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetWaveformShowType(INT value) noexcept = 0;
  virtual INT GetWaveformShowType() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetRecordIndicatePreviewOSD(INT value) noexcept = 0;
  virtual INT GetRecordIndicatePreviewOSD() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetRecordIndicateTimeCodeBG(INT value) noexcept = 0;
  virtual INT GetRecordIndicateTimeCodeBG() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetRecordIndicateTLClipColor(INT value) noexcept = 0;
  virtual INT GetRecordIndicateTLClipColor() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetSeekNearEndAtOpen(INT value) noexcept = 0;
  virtual INT GetSeekNearEndAtOpen() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetSeekNearEndTimeSecAtOpen(INT value) noexcept = 0;
  virtual INT GetSeekNearEndTimeSecAtOpen() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetAutoRefreshAtReachEnd(INT value) noexcept = 0;
  virtual INT GetAutoRefreshAtReachEnd() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetChangeTabPageStill(INT value) noexcept = 0;
  virtual INT GetChangeTabPageStill() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetChangeTabPageInOut(INT value) noexcept = 0;
  virtual INT GetChangeTabPageInOut() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetStillTextType(INT value) noexcept = 0;
  virtual INT GetStillTextType() noexcept = 0;
  // The getter may answer another format than the one stored here. A caller that reads the format
  // and writes it back unchanged can therefore replace the user's stored choice with the
  // substitute.
  [[nodiscard]] virtual HRESULT SetStillFileFormatType(INT value) noexcept = 0;
  // Formats the product does not offer read as their nearest offered one.
  virtual INT GetStillFileFormatType() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetStillInterpolationType(INT value) noexcept = 0;
  virtual INT GetStillInterpolationType() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetStillConvertBT2020toBT709(INT value) noexcept = 0;
  virtual INT GetStillConvertBT2020toBT709() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetMultipleStartup(INT value) noexcept = 0;
  virtual INT GetMultipleStartup() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetMultipleStartupCount(INT value) noexcept = 0;
  virtual INT GetMultipleStartupCount() noexcept = 0;
  // mainList non-zero selects the player's timeline buttons, 0 the still viewer's.
  // Set replaces the list; Get appends the entries whose control id is not 0.
  [[nodiscard]] virtual HRESULT SetConditionTLButtonList(BOOL mainList,
                                                         const CONDITION_TLBUTTON_LIST& list) noexcept = 0;
  // Pass an empty list unless the entries are meant to be added to those already there: a list of
  // 3 that receives 5 ends with 8. If the stored entries have the ids 100, 0 and 101, two are
  // appended, so the count read can be smaller than the count set.
  [[nodiscard]] virtual HRESULT GetConditionTLButtonList(BOOL mainList, CONDITION_TLBUTTON_LIST& list) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetServerSaveUserMark(INT value) noexcept = 0;
  virtual INT GetServerSaveUserMark() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetRecreateUserMarkStillFile(INT value) noexcept = 0;
  virtual INT GetRecreateUserMarkStillFile() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetServerSaveInOut(INT value) noexcept = 0;
  virtual INT GetServerSaveInOut() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetTimeLineMaxDurationHour(INT value) noexcept = 0;
  virtual INT GetTimeLineMaxDurationHour() noexcept = 0;
  // Has no setter in this interface: a player component can read the value but not change it here.
  virtual INT GetIsTempFilePreserved() noexcept = 0;
  // Days to keep old files and the time-out of the clean-up.
  [[nodiscard]] virtual HRESULT GetOldThumbnailFileDeleteSetting(INT* days, LONGLONG* timeout) noexcept = 0;
  // Also without a setter. Both values come back through pointers, and the time-out is 64 bits
  // wide, so the variable behind the second pointer must be a full LONGLONG.
  [[nodiscard]] virtual HRESULT GetOldWaveformCacheFileDeleteSetting(INT* days, LONGLONG* timeout) noexcept = 0;
  // REFGUID is a reference in C++, so a caller with no exporter to name has to pass some GUID
  // value; there is no null to pass.
  [[nodiscard]] virtual HRESULT SetLastStillExporter(REFGUID guid) noexcept = 0;
  // A GUID comes back as a copy and, unlike the returned texts, stays usable after further calls
  // and after the object is gone.
  virtual GUID GetLastStillExporter() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetLastMovieExporter(REFGUID guid) noexcept = 0;
  virtual GUID GetLastMovieExporter() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetFixedDestFolderAppName(LPCWSTR text) noexcept = 0;
  // The pointer must not be freed, nor kept beyond the caller's reference to this object; copy the
  // text when it has to outlive either the next call or the Release.
  virtual LPCWSTR GetFixedDestFolderAppName() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetStrokeMode(INT value) noexcept = 0;
  virtual INT GetStrokeMode() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetInkColor(INT value) noexcept = 0;
  virtual INT GetInkColor() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetPenThickness(INT value) noexcept = 0;
  virtual INT GetPenThickness() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetIsStrokeAutoClear(INT value) noexcept = 0;
  virtual INT GetIsStrokeAutoClear() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetIsHighlight(INT value) noexcept = 0;
  virtual INT GetIsHighlight() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetIsStrokeTransparent(INT value) noexcept = 0;
  virtual INT GetIsStrokeTransparent() noexcept = 0;
  // The monitor rule for window rectangles applies here as well: after a monitor is removed, a
  // still frame stored on it reads as the fallback, not as the nearest visible place.
  [[nodiscard]] virtual HRESULT SetStillFrameWindowRect(const RECT* rect) noexcept = 0;
  virtual RECT GetStillFrameWindowRect() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetInitialStillSizefitToWindow(INT value) noexcept = 0;
  virtual INT GetInitialStillSizefitToWindow() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetUseStillClipping(INT value) noexcept = 0;
  virtual INT GetUseStillClipping() noexcept = 0;
  [[nodiscard]] virtual HRESULT SetChapterMarkOriginalOnly(INT value) noexcept = 0;
  // The last operation before the destructor, whose slot Release depends on. An operation added
  // even here, at the end, would still come before the destructor and push that slot back.
  virtual INT GetChapterMarkOriginalOnly() noexcept = 0;

 protected:
  // Release destroys the object through this slot after saving the file.
  virtual ~IJovPlayerSetting() noexcept = default;
};
// Callers ask for the interface by this id and then trust the order declared above. Changing the
// order under the same id would go unnoticed by QueryInterface.
PLATFORM_INTERFACE_ID(IJovPlayerSetting, "A718CCFC-2E98-4383-8C18-504190FCC884");
