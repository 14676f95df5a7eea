/*
 * Holds the ranges of each preset and track in two lists that share the same range objects, one in
 * display order and one in time order. Adding and removing touch both lists, and SortTrack puts
 * them back in order afterwards. Operations without a preset argument work on the current preset
 * and look their track up through Track. Execute and Redo run commands, which come back into the
 * model through the overloads that take a preset, and successful ones go to the undo stack.
 */
#include "JovFilePlayer/services/marks/CInOutManager.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "JovFilePlayer/services/marks/InOutMessages.h"
#include "platform/text/Format.h"
#include "platform/text/Path.h"

namespace {

// Feature 12 keeps the in/out list in the user's order.
constexpr INT kFeatureKeepListOrder = 12;

// A range 100-250 gives 100 for key 0, 250 for key 1 and its length 150 otherwise. The length is
// computed in 64 bits because an unset IN of -1 with the largest OUT would overflow an INT.
INT64 SortValue(const _IN_OUT_W_IMAGE_INFO& range, INT key) {
  switch (key) {
    case 0:
      return range.in;
    case 1:
      return range.out;
    default:
      return INT64{range.out} - range.in;
  }
}

}  // namespace

CInOutManager::CInOutManager(IJovLogWriter* log, IJovProductPlayerSetting* product, std::wstring contentKey,
                             IRovaTimeLineFilePlayer* player, INT64 recordStart27MHz)
    : log_(log), product_(product), contentKey_(std::move(contentKey)), recordStart27MHz_(recordStart27MHz) {
  INT trackCount = 0;
  if (player) {
    // Fails only for a null pointer.
    (void)player->GetTrackCount(&trackCount);
    platform::ComPtr<IRovaVideoInfo> format;
    if (SUCCEEDED(player->GetOutputVideoInfo(format.ReleaseAndGetAddressOf())) && format) {
      const UINT64 rate = format->GetFrameRate();
      frameRateNum_ = RovaPairFirst(rate);
      frameRateDen_ = RovaPairSecond(rate);
    }
  }
  for (Preset& preset : presets_) {
    // Without a player the count is still 0, so the body, which uses the pointer unchecked, does
    // not run.
    for (INT track = 0; track < trackCount; ++track) {
      // Each preset gets records of its own, so ranges and sort settings are separate per preset.
      auto record = std::make_shared<_TRACK_INOUT>();
      // The tag the open flow gave the track is its ID in the in/out file.
      record->trackID = track + 1;
      player->GetFileTag(track, &record->trackID);
      preset.tracks.push_back(std::move(record));
    }
  }
}

// Null for an index outside the presets or tracks, which callers take as an unknown track. The
// pointer is owned by the preset, and callers hold the lock while they use it.
_TRACK_INOUT* CInOutManager::Track(INT preset, INT track) {
  if (preset < 0 || preset >= kPresetCount) return nullptr;
  auto& tracks = presets_[static_cast<size_t>(preset)].tracks;
  if (track < 0 || static_cast<size_t>(track) >= tracks.size()) return nullptr;
  return tracks[static_cast<size_t>(track)].get();
}

void CInOutManager::SelectPreset(INT index) {
  if (index < 0 || index >= kPresetCount) return;
  {
    CAutoLock held(&lock_);
    currentPreset_ = index;
  }
  PostInOutChanged(0);
}

INT CInOutManager::GetCurrentPreset() {
  CAutoLock held(&lock_);
  return currentPreset_;
}

INT CInOutManager::GetTrackCount() {
  CAutoLock held(&lock_);
  return static_cast<INT>(presets_[static_cast<size_t>(currentPreset_)].tracks.size());
}

INT CInOutManager::GetInOutCount(INT track) {
  CAutoLock held(&lock_);
  const _TRACK_INOUT* record = Track(currentPreset_, track);
  return record ? static_cast<INT>(record->listOrder.size()) : 0;
}

HRESULT CInOutManager::GetInOut(INT track, INT position, IN_OUT_W_IMAGE_INFO_PTR& range) {
  CAutoLock held(&lock_);
  const _TRACK_INOUT* record = Track(currentPreset_, track);
  if (!record) return S_OK;
  if (position < 0 || static_cast<size_t>(position) >= record->listOrder.size()) return E_INVALIDARG;
  range = record->listOrder[static_cast<size_t>(position)];
  return S_OK;
}

HRESULT CInOutManager::GetInOutInTimeOrder(INT track, INT position, IN_OUT_W_IMAGE_INFO_PTR& range) {
  CAutoLock held(&lock_);
  const _TRACK_INOUT* record = Track(currentPreset_, track);
  if (!record) return S_OK;
  if (position < 0 || static_cast<size_t>(position) >= record->timeOrder.size()) return E_INVALIDARG;
  range = record->timeOrder[static_cast<size_t>(position)];
  return S_OK;
}

HRESULT CInOutManager::AddInOut(INT track, const IN_OUT_W_IMAGE_INFO_PTR& range) {
  CAutoLock held(&lock_);
  return AddInOut(currentPreset_, track, range);
}

HRESULT CInOutManager::AddInOut(INT preset, INT track, const IN_OUT_W_IMAGE_INFO_PTR& range) {
  CAutoLock held(&lock_);
  _TRACK_INOUT* record = Track(preset, track);
  if (!record || !range) return S_OK;
  record->timeOrder.push_back(range);
  auto& list = record->listOrder;
  // -1 means that no position has been recorded yet. With IN points 10, 20, 20, 30 in the list, a
  // new range at 20 goes to index 3, behind its equals. If the list is sorted by another key, it
  // lands before the first larger IN, and a following sort settles its place.
  if (range->listIndex == -1) {
    auto place = std::find_if(list.begin(), list.end(), [&](const auto& other) { return other->in > range->in; });
    list.insert(place, range);
  } else {
    // Commands undo in reverse order, so a recorded position is never
    // beyond the end; clamping keeps a stray one from corrupting the list.
    const auto index = std::clamp<INT64>(range->listIndex, 0, static_cast<INT64>(list.size()));
    list.insert(list.begin() + index, range);
  }
  return S_OK;
}

HRESULT CInOutManager::RemoveInOut(INT track, const IN_OUT_W_IMAGE_INFO_PTR& range) {
  CAutoLock held(&lock_);
  return RemoveInOut(currentPreset_, track, range);
}

HRESULT CInOutManager::RemoveInOut(INT preset, INT track, const IN_OUT_W_IMAGE_INFO_PTR& range) {
  CAutoLock held(&lock_);
  _TRACK_INOUT* record = Track(preset, track);
  if (!record) return S_OK;
  auto& list = record->listOrder;
  // Compares pointers, not frames, so of two ranges with equal frames exactly the given one goes.
  if (auto found = std::find(list.begin(), list.end(), range); found != list.end()) {
    // AddInOut reads this position when the range comes back, which is how an undo restores the
    // place in the list. A range that is not in the list keeps its old value.
    range->listIndex = static_cast<INT>(found - list.begin());
    list.erase(found);
  }
  auto& time = record->timeOrder;
  if (auto found = std::find(time.begin(), time.end(), range); found != time.end()) time.erase(found);
  return S_OK;
}

HRESULT CInOutManager::MoveInOut(INT track, INT from, INT to) {
  CAutoLock held(&lock_);
  _TRACK_INOUT* record = Track(currentPreset_, track);
  if (!record) return S_OK;
  auto& list = record->listOrder;
  const INT size = static_cast<INT>(list.size());
  if (from < 0 || from >= size || to < 0 || to > size) return E_INVALIDARG;
  IN_OUT_W_IMAGE_INFO_PTR moved = list[static_cast<size_t>(from)];
  list.erase(list.begin() + from);
  // Erasing has shifted everything behind from down by one. In A B C D, moving 0 to 3 inserts at 2
  // and gives B C A D; moving 3 to 1 needs no correction and gives A D B C. A to equal to the size
  // moves the range to the end.
  list.insert(list.begin() + (from < to ? to - 1 : to), std::move(moved));
  return S_OK;
}

INT CInOutManager::GetSortKey(INT track) {
  CAutoLock held(&lock_);
  const _TRACK_INOUT* record = Track(currentPreset_, track);
  return record ? record->sortKey : 0;
}

INT CInOutManager::IsSortAscending(INT track) {
  CAutoLock held(&lock_);
  const _TRACK_INOUT* record = Track(currentPreset_, track);
  return record ? record->sortAscending : 1;
}

TRACK_INOUT_PTR CInOutManager::GetTrackInOut(INT track) {
  CAutoLock held(&lock_);
  if (!Track(currentPreset_, track)) return nullptr;
  return presets_[static_cast<size_t>(currentPreset_)].tracks[static_cast<size_t>(track)];
}

HRESULT CInOutManager::SortTrack(INT preset, INT track) {
  CAutoLock held(&lock_);
  _TRACK_INOUT* record = Track(preset, track);
  if (!record) return E_FAIL;
  const INT key = record->sortKey;
  // A sort key outside 0-2 leaves the list order as it is; the time order below is sorted in
  // either case.
  if (!(product_ && product_->IsPlayerFeatureEnabled(kFeatureKeepListOrder)) && key >= 0 && key <= 2) {
    const bool ascending = record->sortAscending != 0;
    std::sort(record->listOrder.begin(), record->listOrder.end(), [key, ascending](const auto& a, const auto& b) {
      // Descending swaps the operands instead of negating the result, since std::sort requires
      // that equal elements compare false both ways.
      return ascending ? SortValue(*a, key) < SortValue(*b, key) : SortValue(*b, key) < SortValue(*a, key);
    });
  }
  std::sort(record->timeOrder.begin(), record->timeOrder.end(),
            [](const auto& a, const auto& b) { return a->in < b->in; });
  return S_OK;
}

bool CInOutManager::IsThumbnailFrameUsed(INT track, INT frame) {
  CAutoLock held(&lock_);
  // Looks through all presets because the thumbnail path carries no preset number: the same frame
  // marked in two presets shares one file.
  for (INT preset = 0; preset < kPresetCount; ++preset) {
    const _TRACK_INOUT* record = Track(preset, track);
    if (!record) continue;
    for (const auto& range : record->listOrder)
      if (range->in == frame || range->out == frame) return true;
  }
  return false;
}

HRESULT CInOutManager::GetThumbnailPath(INT track, INT frame, std::wstring& path) {
  path.clear();
  const wchar_t* root = product_ ? product_->GetThumbnailFolder() : nullptr;
  const std::filesystem::path folder = platform::PathFromWide(root ? root : L"");
  // Anything else would lie wherever the player happens to run.
  if (!folder.is_absolute()) return E_FAIL;
  // The frame is printed as an unsigned number, so frame 300 becomes 0000012c and an unset frame
  // of -1 becomes ffffffff.
  const std::wstring name =
      platform::FormatWide(L"%s_%d_%08x.jpg", contentKey_.c_str(), track, static_cast<UINT>(frame));
  path = platform::WideFromPath(folder / "InOutThumbnail" / platform::PathFromWide(contentKey_) /
                                platform::PathFromWide(name));
  return S_OK;
}

HRESULT CInOutManager::Execute(const COMMAND_INOUT_PTR& command) {
  // Comes first, so the redo stack is emptied even when the command is null or fails.
  commandManager->ClearRedo();
  if (!command) return E_POINTER;
  const HRESULT result = command->Do();
  if (SUCCEEDED(result)) commandManager->PushUndo(command);
  return result;
}

HRESULT CInOutManager::Redo() {
  // Unlike Execute, this leaves the rest of the redo stack in place, so several undone edits can
  // be redone one after another.
  COMMAND_INOUT_PTR command = commandManager->PopRedo();
  if (!command) return E_FAIL;
  const HRESULT result = command->Redo();
  if (SUCCEEDED(result)) commandManager->PushUndo(std::move(command));
  return result;
}
