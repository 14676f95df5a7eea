/*
 * Queues the host's files per track, answers questions about the tracks built from them, and
 * passes playback calls to the base player. Added files wait in slots_, while the track and file
 * queries read tracks_, so an index that AddFile accepts is still refused by GetFileInfo until its
 * track is built. Calls that change the mode, the position or the run state take the player lock
 * first, and Play and PlayPause also need an engine. The function-level try blocks turn an
 * exception into an HRESULT before it can leave a noexcept method.
 */
#include "RovaPlayer/timeline/CTimeLineFilePlayer.h"

#include <algorithm>
#include <utility>
#include "platform/com/Boundary.h"
#include "platform/com/OutValue.h"

namespace {

constexpr INT kPreroll = 5;

// Timeline frames of a 27 MHz tick count at rate, multiplication first.
INT64 TicksToFrames(INT64 ticks, UINT64 rate) {
  const INT64 numerator = RovaPairFirst(rate);
  const INT64 denominator = RovaPairSecond(rate);
  // A rate without a positive denominator counts as 0 frames, so GetTotalFrames then goes by the
  // file ends alone.
  if (denominator <= 0) return 0;
  // Each division drops its remainder, so a partial frame is not counted: 54000000 ticks (2 s) at
  // 30000/1001 give 1618381618 after the first division and 59 after the second.
  return ticks * numerator / denominator / 27000000;
}

}  // namespace

CTimeLineFilePlayer::CTimeLineFilePlayer(IRovaLogger* logger) : CTimeLineFilePlayer(logger, nullptr) {}

// An empty makePreview is replaced by CreateRovaPreview, so makePreview_ always has a target;
// makeOutput is stored as it comes, empty or not.
CTimeLineFilePlayer::CTimeLineFilePlayer(IRovaLogger* logger, AudioOutputMaker makeOutput, PreviewMaker makePreview)
    : CFilePlayerBase(logger),
      logger_(logger),
      log_(logger),
      makeOutput_(std::move(makeOutput)),
      makePreview_(makePreview ? std::move(makePreview) : PreviewMaker(&CreateRovaPreview)) {}

// Cleanup has to start here, while this class's members still exist; from the base's destructor a
// virtual call would no longer reach this override.
CTimeLineFilePlayer::~CTimeLineFilePlayer() { Uninitialize(); }

// Each cast selects the base subobject whose method table matches the interface asked for.
// IUnknown shares the IRovaTimeLineFilePlayer pointer, because COM compares objects by that
// pointer and it must be the same on every query. Identifiers not listed here are left to the
// base.
void* CTimeLineFilePlayer::FindInterface(REFIID iid) noexcept {
  if (iid == platform::IidOf<IUnknown>() || iid == platform::IidOf<IRovaTimeLineFilePlayer>())
    return static_cast<IRovaTimeLineFilePlayer*>(this);
  if (iid == platform::IidOf<IRovaTimeLineFilePlayer2>()) return static_cast<IRovaTimeLineFilePlayer2*>(this);
  if (iid == platform::IidOf<IRovaTimeLineFilePlayer3>()) return static_cast<IRovaTimeLineFilePlayer3*>(this);
  if (iid == platform::IidOf<IRovaTimeLineFilePlayer4>()) return static_cast<IRovaTimeLineFilePlayer4*>(this);
  if (iid == platform::IidOf<IRovaTimeLineFilePlayer5>()) return static_cast<IRovaTimeLineFilePlayer5*>(this);
  if (iid == platform::IidOf<IRovaPlayerTrackSelection>()) return static_cast<IRovaPlayerTrackSelection*>(this);
  if (iid == platform::IidOf<IRovaTimeLineProxyFilePlayer>()) return static_cast<IRovaTimeLineProxyFilePlayer*>(this);
  if (iid == platform::IidOf<IRovaPlayerPreviewControl>()) return static_cast<IRovaPlayerPreviewControl*>(this);
  if (iid == platform::IidOf<IRovaPlayerPreviewControl2>()) return static_cast<IRovaPlayerPreviewControl2*>(this);
  return CFilePlayerBase::FindInterface(iid);
}

HRESULT CTimeLineFilePlayer::Initialize() {
  // The base comes first, and each later step runs only if the one before succeeded, so the first
  // failure is the one returned.
  HRESULT hr = CFilePlayerBase::Initialize();
  if (SUCCEEDED(hr)) hr = LoadReaderFactories(&factories_);
  if (SUCCEEDED(hr)) hr = CreateRovaVideoFrameFiller(filler_.ReleaseAndGetAddressOf(), logger_);
  return hr;
}

HRESULT CTimeLineFilePlayer::Uninitialize() {
  // Takes down in the reverse order of Initialize: the open files go first, then the filler, and
  // the base last.
  Close();
  filler_ = nullptr;
  return CFilePlayerBase::Uninitialize();
}

// --- files and tracks ---

HRESULT CTimeLineFilePlayer::AddAddedFile(INT track, std::shared_ptr<ADDED_FILE> file) {
  // Slots 0 to 3 exist from the start, so files can be added before any track is built. The file
  // is only queued here; nothing is opened.
  if (track < 0 || track >= kTrackSlots) return E_INVALIDARG;
  slots_[static_cast<size_t>(track)].files.push_back(std::move(file));
  return S_OK;
}

HRESULT CTimeLineFilePlayer::AddFile(INT track, INT64 position, const wchar_t* path, void* userPointer,
                                     UINT64 userValue) noexcept try {
  if (!path) return E_POINTER;
  return AddAddedFile(track, ADDED_FILE::Make(position, path, userPointer, userValue));
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CTimeLineFilePlayer::AddFileWithProxy(INT track, INT64 position, const wchar_t* path, void* userPointer,
                                              UINT64 userValue, const wchar_t* proxyPath) noexcept try {
  if (!path || !proxyPath) return E_POINTER;
  auto file = ADDED_FILE::Make(position, path, userPointer, userValue);
  // Filled in before the hand-over, since the move leaves the local pointer empty.
  file->proxyPath = proxyPath;
  return AddAddedFile(track, std::move(file));
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CTimeLineFilePlayer::AddFileSection64(INT track, INT64 position, INT64 startTicks, INT64 lengthTicks,
                                              const wchar_t* path, void* userPointer, UINT64 userValue) noexcept try {
  if (!path) return E_POINTER;
  auto file = ADDED_FILE::Make(position, path, userPointer, userValue);
  // Holds start and length in ticks, not start and end. AddFileSection32 fills frameSection
  // instead, so a file added here carries one kind of section at most.
  file->timeSection = std::make_pair(startTicks, lengthTicks);
  return AddAddedFile(track, std::move(file));
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CTimeLineFilePlayer::AddFileSection32(INT track, INT64 position, INT startFrame, INT frameCount,
                                              const wchar_t* path, void* userPointer, UINT64 userValue) noexcept try {
  if (!path) return E_POINTER;
  auto file = ADDED_FILE::Make(position, path, userPointer, userValue);
  file->frameSection = std::make_pair(startFrame, frameCount);
  return AddAddedFile(track, std::move(file));
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CTimeLineFilePlayer::GetTrackCount(INT* count) noexcept {
  return platform::WriteOut(count, static_cast<INT>(tracks_.size()));
}

HRESULT CTimeLineFilePlayer::GetFileCount(INT track, INT* count) noexcept try {
  if (!count) return E_POINTER;
  if (!IsBuiltTrack(track)) return E_INVALIDARG;
  *count = static_cast<INT>(tracks_[static_cast<size_t>(track)].reader->Files().size());
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CTimeLineFilePlayer::DescribeFile(INT track, INT file, INT* start, INT* end, IRovaFileReader** reader,
                                          UINT64* userValue) {
  // The track index is used unchecked: callers must have passed it through IsBuiltTrack.
  const auto& files = tracks_[static_cast<size_t>(track)].reader->Files();
  if (file < 0 || file >= static_cast<INT>(files.size())) return E_INVALIDARG;
  const auto& placed = *files[static_cast<size_t>(file)];
  // The host's value lives in the reader's user data, and fetching it can fail. It is read before
  // the other outputs are written, so a failure leaves start, end and reader untouched. Outputs
  // passed as null are skipped.
  if (userValue) {
    platform::ComPtr<IRovaUserData> data;
    HRESULT hr = placed.reader->GetUserData(data.ReleaseAndGetAddressOf());
    if (SUCCEEDED(hr)) hr = data->GetValue(kUserValueKey, userValue);
    if (FAILED(hr)) return hr;
  }
  if (start) *start = placed.startFrame;
  if (end) *end = placed.endFrame;
  // The caller gets a reference of its own and must release it.
  if (reader) {
    *reader = placed.reader.Get();
    (*reader)->AddRef();
  }
  return S_OK;
}

HRESULT CTimeLineFilePlayer::GetFileInfo(INT track, INT file, INT* start, INT* end, IRovaFileReader** reader,
                                         UINT64* userValue) noexcept try {
  if (!IsBuiltTrack(track)) return E_INVALIDARG;
  return DescribeFile(track, file, start, end, reader, userValue);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CTimeLineFilePlayer::GetFileInfoAtFrame(INT track, INT frame, INT* start, INT* end, IRovaFileReader** reader,
                                                UINT64* userValue) noexcept try {
  if (!IsBuiltTrack(track)) return E_INVALIDARG;
  INT file = 0;
  // FindFile takes the frame multiplied by 16. Widening comes first because the product can
  // outgrow an INT: frame 200000000 becomes 3200000000, above the limit of 2147483647.
  const HRESULT hr =
      tracks_[static_cast<size_t>(track)].reader->FindFile(INT64{frame} * 16, &file, nullptr, nullptr, nullptr);
  if (FAILED(hr)) return hr;
  return DescribeFile(track, file, start, end, reader, userValue);
} catch (...) {
  return platform::ResultOfCurrentException();
}

INT CTimeLineFilePlayer::IsFrameAvailable(INT track, INT frame) noexcept {
  if (!IsBuiltTrack(track)) return 0;
  // Only success or failure matters here, so no outputs are asked for. A frame that FindFile can't
  // place and a track that isn't built both give 0.
  const HRESULT hr =
      tracks_[static_cast<size_t>(track)].reader->FindFile(INT64{frame} * 16, nullptr, nullptr, nullptr, nullptr);
  return SUCCEEDED(hr) ? 1 : 0;
}

HRESULT CTimeLineFilePlayer::SetTrackCount(INT count) noexcept {
  if (count > kTrackSlots) return E_INVALIDARG;
  // Stores a minimum only: no track is made here, and GetTrackCount goes on reporting the size of
  // tracks_.
  minimumTrackCount_ = count;
  return S_OK;
}

HRESULT CTimeLineFilePlayer::SetTrackTag(INT track, UINT64 value) noexcept {
  if (!IsBuiltTrack(track)) return E_INVALIDARG;
  // The tag is part of the built track, so it can't be set ahead of opening as files can.
  tracks_[static_cast<size_t>(track)].tag = value;
  return S_OK;
}

HRESULT CTimeLineFilePlayer::GetTrackTag(INT track, UINT64* value) noexcept {
  if (!value) return E_POINTER;
  if (!IsBuiltTrack(track)) return E_INVALIDARG;
  *value = tracks_[static_cast<size_t>(track)].tag;
  return S_OK;
}

HRESULT CTimeLineFilePlayer::SetMinimumDuration(INT64 ticks) noexcept {
  // Kept in ticks and converted in GetTotalFrames, so it can be set before an output format, and
  // with it a frame rate, is known.
  minimumDuration_ = ticks;
  return S_OK;
}

HRESULT CTimeLineFilePlayer::GetTotalFrames(INT* total) {
  if (!total) return E_POINTER;
  // The furthest endFrame over all tracks is the length, and an empty timeline gives 0. Counting
  // in INT64 leaves room for a long minimum duration, which is capped to the INT range at the end.
  INT64 frames = 0;
  for (const auto& track : tracks_)
    for (const auto& file : track.reader->Files()) frames = std::max<INT64>(frames, file->endFrame);
  // The minimum can lengthen the timeline but never shorten it. With files ending at frame 250, a
  // minimum of 324000000 ticks at 25/1 gives 300 frames, while 27000000 ticks give 25 and the
  // total stays 250.
  if (minimumDuration_ > 0 && outputFormat_)
    frames = std::max(frames, TicksToFrames(minimumDuration_, outputFormat_->GetFrameRate()));
  *total = static_cast<INT>(std::min<INT64>(frames, 0x7FFFFFFF));
  return S_OK;
}

HRESULT CTimeLineFilePlayer::GetTotalFrameCount(INT* count) noexcept try { return GetTotalFrames(count); } catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CTimeLineFilePlayer::GetOutputVideoInfo(IRovaVideoInfo** out) noexcept {
  if (!out) return E_POINTER;
  // Once a format exists, the caller receives it with an added reference to release.
  if (!outputFormat_) return E_FAIL;
  *out = outputFormat_.Get();
  (*out)->AddRef();
  return S_OK;
}

// --- allowed formats ---

namespace {

[[nodiscard]] HRESULT Append(std::vector<UINT>& list, const INT* codes, INT count) {
  // A null list is accepted when count is 0. Codes are added behind those of earlier calls, so
  // replacing a list takes a Clear call first.
  if (count < 0 || (count > 0 && !codes)) return E_INVALIDARG;
  for (INT i = 0; i < count; ++i) list.push_back(static_cast<UINT>(codes[i]));
  return S_OK;
}

}  // namespace

HRESULT CTimeLineFilePlayer::AddAllowedVideoFormats(const INT* codes, INT count) noexcept try {
  return Append(allowedVideo_, codes, count);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CTimeLineFilePlayer::AddAllowedAudioFormats(const INT* codes, INT count) noexcept try {
  return Append(allowedAudio_, codes, count);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CTimeLineFilePlayer::AddAllowedContainerFormats(const INT* codes, INT count) noexcept try {
  return Append(allowedContainer_, codes, count);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CTimeLineFilePlayer::ClearAllowedVideoFormats() noexcept {
  allowedVideo_.clear();
  return S_OK;
}
HRESULT CTimeLineFilePlayer::ClearAllowedAudioFormats() noexcept {
  allowedAudio_.clear();
  return S_OK;
}
HRESULT CTimeLineFilePlayer::ClearAllowedContainerFormats() noexcept {
  allowedContainer_.clear();
  return S_OK;
}

// --- selection ---

HRESULT CTimeLineFilePlayer::SelectTrack(INT track) noexcept try {
  if (!IsBuiltTrack(track)) return E_INVALIDARG;
  // Keeping duplicates out makes the selected count a count of distinct tracks, and lets
  // DeselectTrack remove a track with a single erase. S_FALSE still passes SUCCEEDED.
  if (std::find(selection_.begin(), selection_.end(), track) != selection_.end()) return S_FALSE;
  selection_.push_back(track);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CTimeLineFilePlayer::DeselectTrack(INT track) noexcept try {
  const auto found = std::find(selection_.begin(), selection_.end(), track);
  // The last selected track stays: with only track 2 selected, DeselectTrack(2) changes nothing
  // and returns S_FALSE, as it does for a track that wasn't selected.
  if (found == selection_.end() || selection_.size() == 1) return S_FALSE;
  selection_.erase(found);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

INT CTimeLineFilePlayer::GetSelectedTrackCount() noexcept { return static_cast<INT>(selection_.size()); }

INT CTimeLineFilePlayer::GetSelectedTrack(INT index) noexcept {
  // An empty selection has no first track to fall back on.
  if (selection_.empty()) return -1;
  // An index out of range falls back to the track selected earliest: with 2 and then 0 selected,
  // index 5 gives 2.
  if (index < 0 || index >= static_cast<INT>(selection_.size())) index = 0;
  return selection_[static_cast<size_t>(index)];
}

HRESULT CTimeLineFilePlayer::SelectSingleTrack(INT track) noexcept try {
  if (!IsBuiltTrack(track)) return E_INVALIDARG;
  // Replaces the whole selection in one step, so it is not empty in between.
  selection_.assign(1, track);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

INT CTimeLineFilePlayer::GetFirstSelectedTrack() noexcept { return GetSelectedTrack(0); }

// --- playback, through the base ---

HRESULT CTimeLineFilePlayer::SetNotifyCallback(PlayerNotifyCallback callback, void* context) noexcept try {
  CFilePlayerBase::SetNotifyCallback(callback, context);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CTimeLineFilePlayer::SetMode(INT mode) noexcept try {
  // Held over both steps, so no other holder of the lock comes between the new mode and its
  // redraw.
  CAutoLock lock(&PlayerLock());
  CFilePlayerBase::SetMode(mode);
  (void)RefreshDisplay(1);  // the mode holds whether or not a picture is redrawn
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CTimeLineFilePlayer::GetMode(INT* mode) noexcept try {
  if (!mode) return E_POINTER;
  *mode = CFilePlayerBase::GetMode();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CTimeLineFilePlayer::SetPlaySpeed(INT code) noexcept try {
  return CFilePlayerBase::SetPlaySpeed(code);
} catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CTimeLineFilePlayer::GetPlaySpeed(INT* code) noexcept try {
  return CFilePlayerBase::GetPlaySpeed(code);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CTimeLineFilePlayer::Play() noexcept try {
  CAutoLock lock(&PlayerLock());
  // Tested under the lock, so that the check and the start are one step to other holders of it.
  if (!engine_) return E_FAIL;
  return CFilePlayerBase::Play(kPreroll);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CTimeLineFilePlayer::PlayPause(INT allowResume) noexcept try {
  CAutoLock lock(&PlayerLock());
  if (!engine_) return E_FAIL;
  return CFilePlayerBase::PlayPause(allowResume);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CTimeLineFilePlayer::Stop() noexcept try {
  CAutoLock lock(&PlayerLock());
  // The base's name is required: a plain Stop() would find this method again and recurse without
  // end. No engine is needed to stop.
  return CFilePlayerBase::Stop();
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CTimeLineFilePlayer::GetPlayState(PlayState* state) noexcept try {
  if (!state) return E_POINTER;
  *state = CFilePlayerBase::GetPlayState();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CTimeLineFilePlayer::SetCurrentFrame(INT frame, INT flags) noexcept try {
  CAutoLock lock(&PlayerLock());
  return CFilePlayerBase::SetCurrentFrame(frame, flags);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CTimeLineFilePlayer::GetCurrentFrame(INT* frame) noexcept try {
  return CFilePlayerBase::GetCurrentFrame(frame);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CTimeLineFilePlayer::GetAudioLevel(INT channel, double* level, double* peak) noexcept try {
  return CFilePlayerBase::GetAudioLevel(channel, level, peak);
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CTimeLineFilePlayer::SetAudioTrack(INT track) noexcept try {
  CAutoLock lock(&PlayerLock());
  // Stored ahead of the refresh, which would otherwise run with the former track. The value is
  // atomic, so GetAudioTrack reads it without the lock.
  audioTrack_ = track;
  (void)RefreshDisplay(0);  // the track holds whether or not the sound is redone
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

INT CTimeLineFilePlayer::GetAudioTrack() noexcept { return audioTrack_; }
