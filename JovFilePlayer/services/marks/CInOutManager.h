#pragma once
// The IN/OUT ranges marked on one opened content: six presets, each with one
// track record per track of the timeline player, each track with its ranges
// in list order and in time order. Edits come as commands (Execute, Redo and
// commandManager's Undo); the model never decides which edit to make.
//
// Threads: every operation takes the model's lock for its whole length, so
// a worker may read ranges while the UI thread edits; commands, the stacks
// and the messages posted to the main window belong to the UI thread. The
// lock is re-entrant: a caller holding it (GetLock) may call operations.

#include <array>
#include <memory>
#include <string>

#include "JovFilePlayer/services/marks/CCommandInOutManager.h"
#include "JovFilePlayer/services/marks/InOutRange.h"
#include "JovLogWriter.h"
#include "JovProductPlayerSetting.h"
#include "RovaTimeLineFilePlayer.h"
#include "common/log/JovLog.h"
#include "common/threads/CritSec.h"
#include "platform/com/ComPtr.h"

namespace tinyxml2 {
class XMLElement;
}  // namespace tinyxml2

class CInOutManager {
 public:
  static constexpr INT kPresetCount = 6;

  // Reads the track count, the timeline rate and each track's ID (the track
  // tag the open flow set; the 1-based track number when the player has none).
  CInOutManager(IJovLogWriter* log, IJovProductPlayerSetting* product, std::wstring contentKey,
                IRovaTimeLineFilePlayer* player, INT64 recordStart27MHz);
  CInOutManager(const CInOutManager&) = delete;
  CInOutManager& operator=(const CInOutManager&) = delete;

  // An index outside 0-5 is ignored; otherwise posts the in/out-changed
  // message with wParam 0.
  void SelectPreset(INT index);
  INT GetCurrentPreset();
  INT GetTrackCount();

  // Reads and changes of the current preset. An unknown track reads 0 (or
  // leaves the output untouched) and changes nothing.
  INT GetInOutCount(INT track);
  // E_INVALIDARG for a position outside the list.
  [[nodiscard]] HRESULT GetInOut(INT track, INT position, IN_OUT_W_IMAGE_INFO_PTR& range);
  [[nodiscard]] HRESULT GetInOutInTimeOrder(INT track, INT position, IN_OUT_W_IMAGE_INFO_PTR& range);
  // Appends to the time order; puts the range into the list order at its
  // listIndex, or after the ranges whose IN point is not above its own.
  // Sorting is the caller's next step.
  HRESULT AddInOut(INT track, const IN_OUT_W_IMAGE_INFO_PTR& range);
  // Records the range's list position in its listIndex; S_OK also when absent.
  HRESULT RemoveInOut(INT track, const IN_OUT_W_IMAGE_INFO_PTR& range);
  // A drag in the list: to counts positions before the move. Not undoable.
  [[nodiscard]] HRESULT MoveInOut(INT track, INT from, INT to);
  INT GetSortKey(INT track);
  INT IsSortAscending(INT track);
  // The track record of the current preset, null for an unknown track; its
  // sort fields may be changed under GetLock, followed by SortTrack.
  TRACK_INOUT_PTR GetTrackInOut(INT track);

  // The same on a given preset, for commands that keep to the preset they
  // were made on. A preset outside 0-5 counts as an unknown track.
  HRESULT AddInOut(INT preset, INT track, const IN_OUT_W_IMAGE_INFO_PTR& range);
  HRESULT RemoveInOut(INT preset, INT track, const IN_OUT_W_IMAGE_INFO_PTR& range);
  // E_FAIL for a preset outside 0-5 or an unknown track. The list order
  // follows the track's sort unless the product keeps the user's order
  // (feature 12); the time order is always by IN point. Neither is stable.
  [[nodiscard]] HRESULT SortTrack(INT preset, INT track);

  // True while a range of any preset of the track has the frame as its IN
  // or OUT point, that is while a thumbnail of that frame is still shown.
  bool IsThumbnailFrameUsed(INT track, INT frame);
  // "<thumbnail folder>/InOutThumbnail/<content key>/<content key>_<track>_<frame, 8 hex>.jpg";
  // E_FAIL and an empty path when the product names no absolute thumbnail folder.
  [[nodiscard]] HRESULT GetThumbnailPath(INT track, INT frame, std::wstring& path);

  // The in/out file: every range of all six presets in frames, 27 MHz ticks
  // and both counted from the record start. Save returns the result of the
  // shared XML save (a temporary file renamed over the target). Load returns
  // the failure of the shared XML load, or E_FAIL for a document whose root
  // element is not "sov5client", leaving the model and its undo history as
  // they were; otherwise it replaces every range, selects preset 0, starts
  // an empty undo history and posts the in/out-changed message. Ranges whose
  // frames the timeline cannot hold are dropped with a warning, as is a
  // preset numbered outside 0-5; tracks of another content are kept and
  // written back unchanged.
  [[nodiscard]] HRESULT Save(LPCWSTR path);
  [[nodiscard]] HRESULT Load(LPCWSTR path);
  // The same elements below element of a caller's document (the project
  // file): appended to it, or read from it in place of every range. E_POINTER
  // without an element.
  [[nodiscard]] HRESULT SaveXml(tinyxml2::XMLElement* element);
  [[nodiscard]] HRESULT LoadXml(tinyxml2::XMLElement* element);

  // Empties the redo stack and runs the command, kept for undo when it succeeds.
  [[nodiscard]] HRESULT Execute(const COMMAND_INOUT_PTR& command);
  // E_FAIL when there is nothing to redo; a failing command is dropped.
  [[nodiscard]] HRESULT Redo();

  CCritSec& GetLock() { return lock_; }
  INT64 GetRecordStart27MHz() const { return recordStart27MHz_; }
  INT GetFrameRateNum() const { return frameRateNum_; }
  INT GetFrameRateDen() const { return frameRateDen_; }

  std::shared_ptr<CCommandInOutManager> commandManager = std::make_shared<CCommandInOutManager>();

 private:
  struct Preset {
    std::vector<TRACK_INOUT_PTR> tracks;
    std::vector<TRACK_INOUT_PTR> foreignTracks;
  };

  _TRACK_INOUT* Track(INT preset, INT track);
  bool TrackNumberAsID();
  void ReadTrackList(INT preset, tinyxml2::XMLElement* trackList);
  // Under the lock.
  void WriteElements(tinyxml2::XMLElement* root);
  void ReplaceByElements(tinyxml2::XMLElement* root);

  CJovLog log_;
  platform::ComPtr<IJovProductPlayerSetting> product_;
  std::wstring contentKey_;
  INT64 recordStart27MHz_;
  INT frameRateNum_ = 0;
  INT frameRateDen_ = 0;
  CCritSec lock_;
  INT currentPreset_ = 0;
  std::array<Preset, kPresetCount> presets_;
};
using INOUT_MANAGER_PTR = std::shared_ptr<CInOutManager>;
