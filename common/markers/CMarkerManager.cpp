/*
 * Keeps the marker lists of several presets, one of them current, together with the distinct
 * timeline positions of the current list. Loading, clearing and switching presets sort the current
 * list and rebuild the positions, while adding a marker updates both in place where it can. The
 * lists, the sort settings and the positions are shared state under lock_, which the public
 * methods take and which nested calls take again. Positions are handed out as a shared vector that
 * is replaced or copied, not altered, while a caller holds it.
 */
#include "common/markers/CMarkerManager.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <system_error>

#include "RovaVideoInfo.h"
#include "common/markers/ContentMarkers.h"
#include "common/time/CivilDate.h"
#include "platform/com/Boundary.h"
#include "platform/text/Format.h"
#include "platform/text/Path.h"
#include "platform/text/WideField.h"

namespace {

// Compares letter by letter in lower case; when one text begins with the other, the shorter comes
// first, so "clip1" sorts before "Clip10".
int CompareIgnoringCase(std::wstring_view a, std::wstring_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i) {
    const wint_t left = std::towlower(a[i]);
    const wint_t right = std::towlower(b[i]);
    if (left != right) return left < right ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::wstring_view FileNamePart(std::wstring_view path) {
  const std::size_t slash = path.find_last_of(L"/\\");
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring_view ShownComment(const _JOV_UI_STATE_MARKER_INFO& marker) {
  return marker.markerType == JOV_MARKER_TYPE_USER ? marker.comment : marker.markComment;
}

// A time that cannot be converted counts as 0, so such markers tie with each other instead of
// failing the sort.
std::int64_t FileTimeKey(const SYSTEMTIME& time) { return civil::MillisecondsSince1601(time).value_or(0); }

// Negative, zero or positive as a sorts before, with or after b by the key.
int CompareByKey(INT key, const _JOV_UI_STATE_MARKER_INFO& a, const _JOV_UI_STATE_MARKER_INFO& b) {
  auto order = [](auto left, auto right) { return left < right ? -1 : (right < left ? 1 : 0); };
  switch (key) {
    case 0:
      // Negated so that checked markers lead in ascending order: 1 against 0 gives 1, turned into
      // -1.
      return -order(static_cast<UINT>(a.checked), static_cast<UINT>(b.checked));
    case 1:
      return CompareIgnoringCase(FileNamePart(a.filePath), FileNamePart(b.filePath));
    case 2:
      return order(a.trackNo, b.trackNo);
    case 3:
      return order(a.markerType, b.markerType);
    case 4:
      return order(a.markerFrame, b.markerFrame);
    case 5:
      return CompareIgnoringCase(ShownComment(a), ShownComment(b));
    case 6:
      return order(FileTimeKey(a.fileTime), FileTimeKey(b.fileTime));
    default:
      return 0;
  }
}

// Both paths are made canonical first, so links and ".." cannot pass for a place in the folder:
// with folder "/s/a", the file "/s/a/../b/x.png" becomes "/s/b/x.png" and differs at the second
// name. The folder itself is not inside. A path that cannot be resolved answers false, which makes
// DeleteMarker keep the file.
bool IsInsideFolder(const std::filesystem::path& folder, const std::filesystem::path& file) {
  std::error_code failed;
  const auto base = std::filesystem::weakly_canonical(folder, failed);
  if (failed) return false;
  const auto target = std::filesystem::weakly_canonical(file, failed);
  if (failed) return false;
  const auto [inBase, inTarget] = std::mismatch(base.begin(), base.end(), target.begin(), target.end());
  return inBase == base.end() && inTarget != target.end();
}

}  // namespace

// Several types share an extension, and any number not listed gives ".jpg".
const wchar_t* StillFileExtension(INT stillFileType) {
  switch (stillFileType) {
    case 0:
      return L".bmp";
    case 2:
    case 5:
      return L".tiff";
    case 3:
    case 6:
      return L".png";
    case 7:
    case 8:
      return L".jxr";
    default:
      return L".jpg";
  }
}

HRESULT CreateMarkerManager(IJovMarkerManager** out, IJovLogWriter* log, IJovPlayerSetting* settings,
                            const std::wstring& stillRootFolder, const std::wstring& stillSubFolderName) {
  // Without a player the user marker documents cannot be loaded or saved; those calls answer
  // E_NOTIMPL.
  return CreateMarkerManager(out, log, settings, stillRootFolder, stillSubFolderName, nullptr, 0);
}

HRESULT CreateMarkerManager(IJovMarkerManager** out, IJovLogWriter* log, IJovPlayerSetting* settings,
                            const std::wstring& stillRootFolder, const std::wstring& stillSubFolderName,
                            IRovaTimeLineFilePlayer* player, INT64 recordStart27MHz) {
  if (!out) return E_POINTER;
  return platform::CreateComObject<CMarkerManager>(out, platform::NoInit{}, log, settings, stillRootFolder,
                                                   stillSubFolderName, player, recordStart27MHz);
}

// The still folder is joined from the members, since the parameters have been moved from by then.
// Both name members must therefore be declared before stillFolder_ in the class.
CMarkerManager::CMarkerManager(IJovLogWriter* log, IJovPlayerSetting* settings, std::wstring stillRootFolder,
                               std::wstring stillSubFolderName, IRovaTimeLineFilePlayer* player, INT64 recordStart27MHz)
    : log_(log),
      settings_(settings),
      player_(player),
      recordStart27MHz_(recordStart27MHz),
      stillRootFolder_(std::move(stillRootFolder)),
      stillSubFolderName_(std::move(stillSubFolderName)),
      stillFolder_(platform::WideFromPath(platform::PathFromWide(stillRootFolder_) /
                                          platform::PathFromWide(stillSubFolderName_))) {}

HRESULT CMarkerManager::LoadFromContentParser(IPaxContentParser* content, LPCWSTR contentPath) noexcept try {
  CAutoLock held(&lock_);
  // The markers go into preset 0 whichever preset is current; SelectPreset sorts that list when it
  // is chosen later.
  const HRESULT loaded = ContentParserMarkerHelper::LoadFromContentParser(
      log_, content, contentPath ? contentPath : L"", player_.Get(), recordStart27MHz_, presets_[0]);
  SortCurrent();
  Refresh();
  return loaded;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Collects what the user marker documents need to turn positions into frames and tracks. The
// callers run it before they take lock_. If the player gives no format, the rate fields keep their
// initial values.
bool CMarkerManager::Timeline(UserMarkerTimeline& timeline) {
  if (!player_) return false;
  timeline.recordStart27MHz = recordStart27MHz_;
  platform::ComPtr<IRovaVideoInfo> format;
  if (SUCCEEDED(player_->GetOutputVideoInfo(format.ReleaseAndGetAddressOf())) && format) {
    const UINT64 rate = format->GetFrameRate();
    timeline.rateNum = RovaPairFirst(rate);
    timeline.rateDen = RovaPairSecond(rate);
  }
  INT tracks = 0;
  (void)player_->GetTrackCount(&tracks);  // refuses only a null pointer
  for (INT track = 0; track < tracks; ++track) {
    // The start value, 1 for track 0, stands when the player writes no tag; the result is not
    // checked.
    INT trackID = track + 1;
    player_->GetFileTag(track, &trackID);
    timeline.trackIDs.push_back(trackID);
  }
  return true;
}

// The user marker documents hold timeline positions, which only a bound
// timeline player can give; the still viewer's manager has none.
HRESULT CMarkerManager::LoadUserMarkerFile(LPCWSTR path) noexcept try {
  UserMarkerTimeline timeline;
  if (!Timeline(timeline)) return E_NOTIMPL;
  CAutoLock held(&lock_);
  // The helper gets all presets, not just the current one. Sorting and refreshing follow even
  // after a failure, so that order and positions match whatever the lists then hold.
  const HRESULT hr =
      UserMarkerFileHelper::LoadUserMarkerFile(log_, path ? path : L"", timeline, stillRootFolder_, presets_);
  SortCurrent();
  Refresh();
  return hr;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMarkerManager::SaveUserMarkerFile(LPCWSTR path) noexcept try {
  UserMarkerTimeline timeline;
  if (!Timeline(timeline)) return E_NOTIMPL;
  CAutoLock held(&lock_);
  return UserMarkerFileHelper::SaveUserMarkerFile(log_, path ? path : L"", timeline, stillRootFolder_, presets_);
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Works as LoadUserMarkerFile does, but reads from an element of a document the caller already
// has.
HRESULT CMarkerManager::LoadUserMarkerXml(const std::shared_ptr<tinyxml2::XMLDocument>&,
                                          tinyxml2::XMLElement* element) noexcept try {
  UserMarkerTimeline timeline;
  if (!Timeline(timeline)) return E_NOTIMPL;
  CAutoLock held(&lock_);
  const HRESULT hr = UserMarkerFileHelper::ReadMarkerXml(log_, element, timeline, stillRootFolder_, presets_);
  SortCurrent();
  Refresh();
  return hr;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMarkerManager::SaveUserMarkerXml(const std::shared_ptr<tinyxml2::XMLDocument>&,
                                          tinyxml2::XMLElement* element) noexcept try {
  UserMarkerTimeline timeline;
  if (!Timeline(timeline)) return E_NOTIMPL;
  CAutoLock held(&lock_);
  return UserMarkerFileHelper::WriteMarkerXml(log_, element, timeline, stillRootFolder_, presets_);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMarkerManager::AddMarker(INT markerType, INT trackID, INT trackNo, INT frame, LPCWSTR path, INT detailType,
                                  INT previewLayout) noexcept try {
  log_.Info(L"CMarkerManager::AddMarker()");
  auto marker = std::make_shared<_JOV_UI_STATE_MARKER_INFO>();
  // A path that does not fit is refused, not cut, since a shortened path would name another file.
  // The marker is not listed yet, so nothing has to be undone.
  if (path && !platform::CopyToWideField(marker->filePath, path)) {
    log_.Error(L"still file path too long for a marker");
    return E_INVALIDARG;
  }
  marker->markerType = markerType;
  marker->trackID = trackID;
  marker->trackNo = trackNo;
  marker->markerFrame = frame;
  marker->userMarkerDetailType = detailType;
  marker->previewLayoutType = previewLayout;
  log_.Info(L"add marker. track : %d, pos : %d, detail type : %08x, layout : %08x", trackNo, frame,
            static_cast<UINT>(detailType), static_cast<UINT>(previewLayout));
  return Append(marker);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMarkerManager::AddCustomMarker(INT markerType, LPCWSTR markerName, LPCWSTR markerDescription, INT trackID,
                                        INT trackNo, INT frame, LPCWSTR path, INT detailType, INT previewLayout,
                                        LPCWSTR markComment) noexcept try {
  log_.Info(L"CMarkerManager::AddCustomMarker()");
  auto marker = std::make_shared<_JOV_UI_STATE_MARKER_INFO>();
  if ((path && !platform::CopyToWideField(marker->filePath, path)) ||
      (markComment && !platform::CopyToWideField(marker->markComment, markComment))) {
    log_.Error(L"still file path or comment too long for a marker");
    return E_INVALIDARG;
  }
  marker->markerType = markerType;
  // A null name must become empty text here, because a standard string cannot be assigned from a
  // null pointer.
  marker->markerName = markerName ? markerName : L"";
  marker->markerDescription = markerDescription ? markerDescription : L"";
  marker->trackID = trackID;
  marker->trackNo = trackNo;
  marker->markerFrame = frame;
  marker->userMarkerDetailType = detailType;
  marker->previewLayoutType = previewLayout;
  // The comment may describe the patient: only its length is logged.
  log_.Info(
      L"add custom marker. marker name : %s, comment length : %d, track : %d, pos : %d, detail type : %08x, "
      L"layout : %08x",
      marker->markerName.c_str(), static_cast<INT>(std::wcslen(marker->markComment)), trackNo, frame,
      static_cast<UINT>(detailType), static_cast<UINT>(previewLayout));
  return Append(marker);
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Places the marker in the current list, then its position among the sorted positions. It has no
// catch of its own: AddMarker and AddCustomMarker turn exceptions into results.
HRESULT CMarkerManager::Append(const JOV_UI_STATE_MARKER_INFO_PTR& marker) {
  CAutoLock held(&lock_);
  // An analysis result adds thousands of markers one by one: into a list
  // already in order the new one goes where a stable sort would put it, and
  // its position joins the sorted positions, instead of sorting both anew.
  // Whether the list is in order needs no look at every marker while it is
  // sorted by a field that does not change.
  auto& markers = Current();
  const INT key = sortKey_;
  const bool ascending = sortAscending_ != 0;
  // Must order exactly as SortCurrent does, or the binary search below would insert at a wrong
  // place. Equal markers answer false in both directions.
  auto before = [key, ascending](const auto& a, const auto& b) {
    const int order = CompareByKey(key, *a, *b);
    return ascending ? order < 0 : order > 0;
  };
  // With a key outside 0 to 6 the list is unsorted and keeps the order of arrival.
  if (key < 0 || key > 6) {
    markers.push_back(marker);
  } else if (inFixedOrder_ || std::is_sorted(markers.begin(), markers.end(), before)) {
    // The upper bound puts the marker behind its equals: adding frame 20 to frames 10, 20, 20, 30
    // inserts at index 3.
    markers.insert(std::upper_bound(markers.begin(), markers.end(), marker, before), marker);
  } else {
    // Fields changed since the last sort have put the list out of order, so only a full sort finds
    // the right place.
    markers.push_back(marker);
    SortCurrent();
  }
  const INT type = marker->markerType;
  const bool clipOnly = ChapterMarksOnly();
  if (clipOnly && type != JOV_MARKER_TYPE_CLIP && type != JOV_MARKER_TYPE_CUSTOM) return S_OK;
  // Positions built while the setting read otherwise miss markers or hold
  // ones it now leaves out: only a rebuild brings them in line.
  if (clipOnly != positionsClipOnly_) return Refresh();
  // Frame -1 means the marker has no place on the timeline; it is listed but gives no position.
  if (marker->markerFrame != -1 && (!clipOnly || type == JOV_MARKER_TYPE_CLIP)) {
    const MarkerPosition position{marker->markerFrame, type};
    const auto at = std::lower_bound(positions_->begin(), positions_->end(), position);
    // Markers of the same frame and type share one position, so a second one adds nothing.
    if (at == positions_->end() || *at != position) {
      // Kept as an index because the copy below would leave the iterator pointing into the old
      // vector.
      const auto index = at - positions_->begin();
      // A count above 1 means someone still holds the vector from GetMarkerPositions, so it is
      // copied before the change. New holders come in only under lock_, so a count of 1 cannot
      // rise here; a holder letting go meanwhile costs at most a needless copy.
      if (positions_.use_count() > 1) positions_ = std::make_shared<std::vector<MarkerPosition>>(*positions_);
      positions_->insert(positions_->begin() + index, position);
    }
  }
  return S_OK;
}

HRESULT CMarkerManager::ClearCustomMarker() noexcept try {
  CAutoLock held(&lock_);
  log_.Info(L"CMarkerManager::ClearCustomMarker()");
  std::erase_if(Current(), [](const auto& marker) { return marker->markerType == JOV_MARKER_TYPE_CUSTOM; });
  SortCurrent();
  // A rebuild under this setting takes clip markers only, so removing custom markers would not
  // alter its result.
  if (!ChapterMarksOnly()) Refresh();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CMarkerManager::SelectPreset(INT index) noexcept try {
  if (index < 0 || index >= kPresetCount) return E_INVALIDARG;
  CAutoLock held(&lock_);
  currentPreset_ = index;
  // SetSortOrder sorts just the list that is current at the time, so the newly chosen one may
  // still be in an older order.
  SortCurrent();
  Refresh();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

INT CMarkerManager::GetCurrentPreset() noexcept {
  CAutoLock held(&lock_);
  return currentPreset_;
}

// The caller gets a snapshot: later additions and rebuilds leave this vector as it is, so it can
// be read without the lock.
MarkerPositions CMarkerManager::GetMarkerPositions() noexcept {
  CAutoLock held(&lock_);
  return positions_;
}

// Builds the positions anew from the current list and puts them in place of the old vector in one
// step. Most callers already hold lock_, so this relies on the lock being re-entrant.
HRESULT CMarkerManager::Refresh() noexcept try {
  CAutoLock held(&lock_);
  auto positions = std::make_shared<std::vector<MarkerPosition>>();
  const bool clipOnly = ChapterMarksOnly();
  // Remembered so that Append notices when the setting has changed since the positions were built.
  positionsClipOnly_ = clipOnly;
  for (const auto& marker : Current()) {
    if (marker->markerFrame == -1) continue;
    if (!clipOnly || marker->markerType == JOV_MARKER_TYPE_CLIP)
      positions->emplace_back(marker->markerFrame, marker->markerType);
  }
  // Sorting must come first, as unique drops only neighbours: frames 20, 10, 20 of one type become
  // 10, 20, 20 and then 10, 20. Append's binary search needs this order too.
  std::sort(positions->begin(), positions->end());
  positions->erase(std::unique(positions->begin(), positions->end()), positions->end());
  positions_ = std::move(positions);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

INT CMarkerManager::GetMarkerCount() noexcept {
  CAutoLock held(&lock_);
  return static_cast<INT>(Current().size());
}

// The index counts in the current sort order, so it holds only until the list is sorted or
// changed. The marker is shared, not copied: what the caller changes in it shows in the list.
HRESULT CMarkerManager::GetMarker(INT index, JOV_UI_STATE_MARKER_INFO_PTR& marker) noexcept {
  CAutoLock held(&lock_);
  if (index < 0 || static_cast<std::size_t>(index) >= Current().size()) return E_INVALIDARG;
  marker = Current()[static_cast<std::size_t>(index)];
  return S_OK;
}

// Removes user markers only; for any other type the list stays as it is and the answer is still
// S_OK.
HRESULT CMarkerManager::DeleteMarker(INT index, BOOL deleteFile) noexcept try {
  CAutoLock held(&lock_);
  log_.Info(L"CMarkerManager::DeleteMarker(Index : %d, bDelete : %d)", index, deleteFile);
  if (index < 0 || static_cast<std::size_t>(index) >= Current().size()) return E_INVALIDARG;
  const auto at = Current().begin() + index;
  const JOV_UI_STATE_MARKER_INFO_PTR marker = *at;
  if (marker->markerType == JOV_MARKER_TYPE_USER) {
    if (deleteFile && marker->filePath[0]) {
      // Paths come from exchange and project files too: only the content's
      // own stills are ever deleted, any other file is a reference.
      const std::filesystem::path file = platform::PathFromWide(marker->filePath);
      if (IsInsideFolder(platform::PathFromWide(stillFolder_), file)) {
        std::error_code ignored;
        // A file that cannot be removed does not stop the marker from leaving the list.
        std::filesystem::remove(file, ignored);
      } else {
        log_.Warn(L"still file outside the still folder kept. track : %d, pos : %d", marker->trackNo,
                  marker->markerFrame);
      }
    }
    log_.Info(L"delete marker. track : %d, pos : %d", marker->trackNo, marker->markerFrame);
    Current().erase(at);
  }
  if (!ChapterMarksOnly()) Refresh();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Any key is accepted; one outside 0 to 6 leaves the list in its present order. The positions have
// an order of their own and need no refresh.
HRESULT CMarkerManager::SetSortOrder(INT sortKey, INT ascending) noexcept try {
  CAutoLock held(&lock_);
  sortKey_ = sortKey;
  sortAscending_ = ascending;
  SortCurrent();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// The sub-folder's name serves as the base name too, so it appears both in the folder and at the
// start of the file name.
HRESULT CMarkerManager::MakeStillFilePath(INT sequence, INT trackNo, INT frame, INT stillFileType,
                                          std::wstring& path) noexcept {
  return MakeStillFilePathWithBase(stillSubFolderName_.c_str(), sequence, trackNo, frame, stillFileType, path);
}

HRESULT CMarkerManager::MakeStillFilePathWithBase(LPCWSTR baseName, INT sequence, INT trackNo, INT frame,
                                                  INT stillFileType, std::wstring& path) noexcept try {
  const wchar_t* extension = StillFileExtension(stillFileType);
  // A base name comes from an analysis result's display name: a separator in
  // it must not lead the still out of the still folder.
  std::wstring safeBase = baseName ? baseName : L"";
  std::replace_if(
      safeBase.begin(), safeBase.end(), [](wchar_t c) { return c == L'/' || c == L'\\'; }, L'_');
  const wchar_t* base = safeBase.c_str();
  std::wstring name;
  // Base "still", track 2, frame 150 and type 3 give "still_2_00000150.png", and sequence 3 makes
  // it "still_2_00000150-0003.png". A negative track is left out: "still_00000150.png".
  if (trackNo >= 0) {
    name = sequence == 0 ? platform::FormatWide(L"%s_%d_%08d%s", base, trackNo, frame, extension)
                         : platform::FormatWide(L"%s_%d_%08d-%04d%s", base, trackNo, frame, sequence, extension);
  } else {
    name = sequence == 0 ? platform::FormatWide(L"%s_%08d%s", base, frame, extension)
                         : platform::FormatWide(L"%s_%08d-%04d%s", base, frame, sequence, extension);
  }
  // Joining with an absolute path would drop the still folder, another reason why the separators
  // are replaced before this step.
  path = platform::WideFromPath(platform::PathFromWide(stillFolder_) / platform::PathFromWide(name));
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Callers hold lock_. The sort is stable, so markers equal in the new key keep their earlier
// order: sorting by frame and then by track leaves the frames ordered within each track.
void CMarkerManager::SortCurrent() {
  // The track and the frame of a marker never change once it is listed;
  // the other keys read fields the still list and the exporters change.
  inFixedOrder_ = sortKey_ == 2 || sortKey_ == 4;
  // The flag above is set before this return, so it is false for a key that does not sort.
  if (sortKey_ < 0 || sortKey_ > 6) return;
  const INT key = sortKey_;
  const bool ascending = sortAscending_ != 0;
  std::stable_sort(Current().begin(), Current().end(), [key, ascending](const auto& a, const auto& b) {
    const int order = CompareByKey(key, *a, *b);
    return ascending ? order < 0 : order > 0;
  });
}

// Read afresh on each call, since the setting can change while markers are listed; without
// settings all marker types count.
bool CMarkerManager::ChapterMarksOnly() const { return settings_ && settings_->GetChapterMarkOriginalOnly() != 0; }
