#pragma once
// The marker manager: six marker presets of one content, kept sorted, the
// seek bar's sorted positions and the naming of still files. With a
// timeline player clip markers are placed through the files of its tracks;
// without one (the still viewer) they stand on a 30000/1001 grid from the
// content's start time, and the user marker files,
// which need the player's rate and tracks, are not read or written. Still
// paths carry patients' names, so the log holds tracks and positions only.

#include <array>
#include <string>
#include <vector>

#include "JovLogWriter.h"
#include "JovMarkerManager.h"
#include "JovPlayerSetting.h"
#include "RovaTimeLineFilePlayer.h"
#include "common/log/JovLog.h"
#include "common/markers/UserMarkerFile.h"
#include "common/threads/CritSec.h"
#include "platform/com/ComObject.h"

// E_POINTER without out; E_OUTOFMEMORY or E_FAIL when the object cannot be made.
[[nodiscard]] HRESULT CreateMarkerManager(IJovMarkerManager** out, IJovLogWriter* log, IJovPlayerSetting* settings,
                                          const std::wstring& stillRootFolder, const std::wstring& stillSubFolderName);
// The player's manager: positions of the user marker files are frames of
// the player's timeline, whose frame 0 lies recordStart27MHz after the
// recording's start.
[[nodiscard]] HRESULT CreateMarkerManager(IJovMarkerManager** out, IJovLogWriter* log, IJovPlayerSetting* settings,
                                          const std::wstring& stillRootFolder, const std::wstring& stillSubFolderName,
                                          IRovaTimeLineFilePlayer* player, INT64 recordStart27MHz);

// The extension a still of the format code gets (".bmp", ".tiff", ".png", ".jxr", ".jpg").
const wchar_t* StillFileExtension(INT stillFileType);

class CMarkerManager final : public platform::ComObject<IJovMarkerManager, IJovMarkerManager2, IJovMarkerManager3> {
 public:
  static constexpr int kPresetCount = 6;

  CMarkerManager(IJovLogWriter* log, IJovPlayerSetting* settings, std::wstring stillRootFolder,
                 std::wstring stillSubFolderName, IRovaTimeLineFilePlayer* player = nullptr,
                 INT64 recordStart27MHz = 0);

  HRESULT LoadFromContentParser(IPaxContentParser* content, LPCWSTR contentPath) noexcept override;
  HRESULT LoadUserMarkerFile(LPCWSTR path) noexcept override;
  HRESULT SaveUserMarkerFile(LPCWSTR path) noexcept override;
  HRESULT LoadUserMarkerXml(const std::shared_ptr<tinyxml2::XMLDocument>& document,
                            tinyxml2::XMLElement* element) noexcept override;
  HRESULT SaveUserMarkerXml(const std::shared_ptr<tinyxml2::XMLDocument>& document,
                            tinyxml2::XMLElement* element) noexcept override;
  HRESULT AddMarker(INT markerType, INT trackID, INT trackNo, INT frame, LPCWSTR path, INT detailType,
                    INT previewLayout) noexcept override;
  HRESULT Refresh() noexcept override;
  INT GetMarkerCount() noexcept override;
  HRESULT GetMarker(INT index, JOV_UI_STATE_MARKER_INFO_PTR& marker) noexcept override;
  HRESULT DeleteMarker(INT index, BOOL deleteFile) noexcept override;
  HRESULT SetSortOrder(INT sortKey, INT ascending) noexcept override;
  INT GetSortKey() noexcept override { return sortKey_; }
  INT IsSortAscending() noexcept override { return sortAscending_; }
  MarkerPositions GetMarkerPositions() noexcept override;
  HRESULT MakeStillFilePath(INT sequence, INT trackNo, INT frame, INT stillFileType,
                            std::wstring& path) noexcept override;
  std::wstring GetStillFolder() noexcept override try { return stillFolder_; } catch (...) {
    return {};
  }

  HRESULT MakeStillFilePathWithBase(LPCWSTR baseName, INT sequence, INT trackNo, INT frame, INT stillFileType,
                                    std::wstring& path) noexcept override;
  HRESULT ClearCustomMarker() noexcept override;
  HRESULT AddCustomMarker(INT markerType, LPCWSTR markerName, LPCWSTR markerDescription, INT trackID, INT trackNo,
                          INT frame, LPCWSTR path, INT detailType, INT previewLayout,
                          LPCWSTR markComment) noexcept override;

  HRESULT SelectPreset(INT index) noexcept override;
  INT GetCurrentPreset() noexcept override;

 private:
  std::vector<JOV_UI_STATE_MARKER_INFO_PTR>& Current() noexcept { return presets_[currentPreset_]; }
  void SortCurrent();
  [[nodiscard]] HRESULT Append(const JOV_UI_STATE_MARKER_INFO_PTR& marker);
  // False without a player: the user marker documents need its rate and tracks.
  [[nodiscard]] bool Timeline(UserMarkerTimeline& timeline);
  bool ChapterMarksOnly() const;

  CJovLog log_;
  platform::ComPtr<IJovPlayerSetting> settings_;
  CCritSec lock_;
  int currentPreset_ = 0;
  MarkerPresetLists presets_;
  // Handed out as it stands; a change while a caller holds it goes to a copy.
  std::shared_ptr<std::vector<MarkerPosition>> positions_ = std::make_shared<std::vector<MarkerPosition>>();
  // chapterMarkOriginalOnly as it read when positions_ was last rebuilt.
  bool positionsClipOnly_ = false;
  platform::ComPtr<IRovaTimeLineFilePlayer> player_;
  INT64 recordStart27MHz_ = 0;
  std::wstring stillRootFolder_;
  std::wstring stillSubFolderName_;
  std::wstring stillFolder_;
  INT sortKey_ = 4;
  INT sortAscending_ = 1;
  // The current preset stands sorted by a key no holder of a marker changes
  // (as the empty preset does by the frame, the key at first).
  bool inFixedOrder_ = true;
};
