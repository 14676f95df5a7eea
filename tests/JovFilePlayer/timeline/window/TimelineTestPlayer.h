/*
 * Keeps a scripted player state in plain fields that the interface methods read and change, and
 * logs what was asked so a test can check it afterwards. Nothing advances by itself: Play only
 * changes the state, and among the interface methods only SetCurrentFrame moves the position. A
 * test fills the fields before binding and later goes through Locked, Seeks or the atomics,
 * because a seek worker may be calling at the same time. The private helpers take no lock and
 * count on their caller holding it.
 */
#pragma once
// A timeline player for the timeline window's tests: files on tracks, a
// play state, speed, mode and position that the window's calls change, the
// IN/OUT list for segment playback, an audio control and a track selection
// (each offered or not), and a record of every seek with its flags. Every
// call takes one lock, as the real player serialises its callers, since the
// seek worker calls it beside the UI thread. A player set not to arrive
// keeps its position whatever it is asked; a seek may be made to take a
// while, and a cleared player counts the seeks that were still under way or
// came later.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "RovaPlayerAudioControl.h"
#include "RovaTimeLineFilePlayer.h"
#include "RovaVideoInfo.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class TimelineTestPlayer final
    : public platform::ComObject<IRovaTimeLineFilePlayer, IRovaTimeLineFilePlayer2, IRovaPlayerInOutSelect,
                                 IRovaPlayerAudioControl, IRovaPlayerTrackSelection> {
 public:
  // Covers start up to but not including end, so the default file 0 to 3000 holds frames 0 to
  // 2999.
  struct File {
    INT start = 0;
    INT end = 0;  // exclusive
    platform::ComPtr<IRovaFileReader> reader;
  };
  // The defaulted equality lets a test compare a whole list of seeks with an expected one.
  struct Seek {
    INT frame;
    INT flags;
    bool operator==(const Seek&) const = default;
  };

  static platform::ComPtr<TimelineTestPlayer> Create() {
    return platform::ComPtr<TimelineTestPlayer>(new TimelineTestPlayer());
  }

  // Scripted before binding.
  std::vector<std::vector<File>> tracks{{File{0, 3000, {}}}};
  // Independent of tracks: seeks are checked against this count, while file lookups and
  // IsFrameAvailable use the files' ranges. A test that changes one has to keep the other in step.
  INT totalFrames = 3000;
  // 30000 / 1001 is about 29.97 frames a second, so the default 3000 frames last about 100.1
  // seconds.
  UINT rateNumerator = 30000;
  UINT rateDenominator = 1001;
  bool offersSelection = true;
  bool offersAudio = true;
  // false: SetCurrentFrame never moves the position.
  std::atomic<bool> arrives{true};
  // Set once the window was cleared of this player.
  std::atomic<bool> cleared{false};
  // Counts on leaving the delay, not on entry, so a seek that began before the clear and finished
  // after it is included.
  std::atomic<int> seeksAfterClear{0};
  // Atomic because SetCurrentFrame reads it before taking the lock.
  std::atomic<int> seekMilliseconds{0};
  // Raised before the delay and the lock, so a test can wait until a seek is really under way and
  // then act during it.
  std::atomic<int> seeksEntered{0};

  // State the window reads and changes.
  PlayState playState = PlayState_Paused;
  INT speed = PlaySpeed_Forward;
  INT mode = 0;
  INT current = 0;
  INT layout = 0x10000000;
  // Kept in the order of selection, not sorted; the front one is reported as the first selected
  // track.
  std::vector<INT> selection{0};
  std::vector<std::pair<INT, INT>> sections;
  std::vector<std::pair<INT, INT>> views3D;
  INT volume = 100;
  INT muted = 0;
  // Gets an entry for each call, even when the speed does not change, so repeated commands can be
  // told apart from one.
  std::vector<INT> speedsSet;
  int plays = 0;
  std::vector<INT> pauses;  // PlayPause's arguments
  std::vector<INT> modesSet;

  // Returns a copy made under the lock, so the caller can walk it while the worker adds more
  // seeks.
  std::vector<Seek> Seeks() {
    std::lock_guard<std::mutex> held(lock_);
    return seeks_;
  }
  // Takes no lock of its own since Seeks does, and the mutex is not recursive. The flags must
  // match exactly; a seek with further bits set is left out.
  std::vector<Seek> SeeksWithFlags(INT flags) {
    std::vector<Seek> found;
    for (const Seek& seek : Seeks())
      if (seek.flags == flags) found.push_back(seek);
    return found;
  }
  // Lets a test read or change several fields as one step. The callable must use the fields
  // directly: calling a method that locks from inside it would deadlock.
  template <typename Change>
  void Locked(Change change) {
    std::lock_guard<std::mutex> held(lock_);
    change(*this);
  }

  // IRovaTimeLineFilePlayer
  HRESULT AddFile(INT, INT64, const wchar_t*, void*, UINT64) noexcept override { return E_NOTIMPL; }
  HRESULT OpenFiles(OpenFileStatusCallback, UINT64, UINT, platform::Event*) noexcept override { return E_NOTIMPL; }
  HRESULT CreatePreview() noexcept override { return E_NOTIMPL; }
  HRESULT Close() noexcept override { return S_OK; }
  HRESULT GetTrackCount(INT* count) noexcept override {
    std::lock_guard<std::mutex> held(lock_);
    if (count) *count = static_cast<INT>(tracks.size());
    return S_OK;
  }
  HRESULT GetFileCount(INT track, INT* count) noexcept override {
    std::lock_guard<std::mutex> held(lock_);
    if (!IsTrack(track)) return E_INVALIDARG;
    if (count) *count = static_cast<INT>(tracks[static_cast<std::size_t>(track)].size());
    return S_OK;
  }
  HRESULT GetFileInfo(INT track, INT index, INT* start, INT* end, IRovaFileReader** reader,
                      UINT64* tag) noexcept override {
    std::lock_guard<std::mutex> held(lock_);
    return FileInfo(track, index, start, end, reader, tag);
  }
  // The first file in list order that holds the frame wins. With the default track, frame 2999 is
  // found and frame 3000 gives E_FAIL, as does a gap between files; a bad track gives E_INVALIDARG
  // instead.
  HRESULT GetFileInfoAtFrame(INT track, INT frame, INT* start, INT* end, IRovaFileReader** reader,
                             UINT64* tag) noexcept override {
    std::lock_guard<std::mutex> held(lock_);
    if (!IsTrack(track)) return E_INVALIDARG;
    const auto& files = tracks[static_cast<std::size_t>(track)];
    for (std::size_t i = 0; i < files.size(); ++i)
      if (frame >= files[i].start && frame < files[i].end)
        return FileInfo(track, static_cast<INT>(i), start, end, reader, tag);
    return E_FAIL;
  }
  HRESULT SetParentWindow(HWND) noexcept override { return S_OK; }
  HRESULT SetPreviewPosition(INT, INT, INT, INT) noexcept override { return S_OK; }
  HRESULT GetPreviewWindowRect(RECT*) noexcept override { return E_FAIL; }
  HRESULT SetNotifyCallback(PlayerNotifyCallback, void*) noexcept override { return S_OK; }
  HRESULT SetMode(INT value) noexcept override {
    std::lock_guard<std::mutex> held(lock_);
    mode = value;
    modesSet.push_back(value);
    return S_OK;
  }
  HRESULT GetMode(INT* value) noexcept override {
    std::lock_guard<std::mutex> held(lock_);
    if (value) *value = mode;
    return S_OK;
  }
  HRESULT SetPlaySpeed(INT code) noexcept override {
    std::lock_guard<std::mutex> held(lock_);
    speed = code;
    speedsSet.push_back(code);
    return S_OK;
  }
  HRESULT GetPlaySpeed(INT* code) noexcept override {
    std::lock_guard<std::mutex> held(lock_);
    if (code) *code = speed;
    return S_OK;
  }
  HRESULT Play() noexcept override {
    std::lock_guard<std::mutex> held(lock_);
    playState = PlayState_Playing;
    ++plays;
    return S_OK;
  }
  // Zero pauses whatever the state was. Nonzero flips: playing becomes paused, and paused or
  // stopped becomes playing.
  HRESULT PlayPause(INT toggle) noexcept override {
    std::lock_guard<std::mutex> held(lock_);
    pauses.push_back(toggle);
    playState = toggle && playState != PlayState_Playing ? PlayState_Playing : PlayState_Paused;
    return S_OK;
  }
  HRESULT Stop() noexcept override { return S_OK; }
  HRESULT GetPlayState(PlayState* state) noexcept override {
    std::lock_guard<std::mutex> held(lock_);
    if (state) *state = playState;
    return S_OK;
  }
  HRESULT SetCurrentFrame(INT frame, INT flags) noexcept override {
    ++seeksEntered;
    // The sleep comes before the lock, so other threads can still call the player during a slow
    // seek; holding the lock here would stall the UI thread too.
    if (const int wait = seekMilliseconds) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    std::lock_guard<std::mutex> held(lock_);
    // Comes before the range check, so a late seek counts even if its frame is refused.
    if (cleared) ++seeksAfterClear;
    if (frame < 0 || frame >= totalFrames) return E_FAIL;
    // Only frames from 0 to totalFrames - 1 are recorded, and they are recorded even when the
    // position is not allowed to move, so a test sees the request either way.
    seeks_.push_back({frame, flags});
    if (arrives) current = frame;
    return S_OK;
  }
  HRESULT GetCurrentFrame(INT* frame) noexcept override {
    std::lock_guard<std::mutex> held(lock_);
    if (frame) *frame = current;
    return S_OK;
  }
  HRESULT SelectSingleTrack(INT track) noexcept override {
    std::lock_guard<std::mutex> held(lock_);
    if (!IsTrack(track)) return E_INVALIDARG;
    selection = {track};
    return S_OK;
  }
  // An empty selection answers 0, the same as when track 0 is selected.
  INT GetFirstSelectedTrack() noexcept override {
    std::lock_guard<std::mutex> held(lock_);
    return selection.empty() ? 0 : selection.front();
  }
  HRESULT GetTrackFrame(INT, INT, UINT, IRovaVideoFrame**) noexcept override { return E_FAIL; }
  HRESULT GetComposedFrame(INT, UINT, IRovaVideoFrame**) noexcept override { return E_FAIL; }
  // Makes a new info object for each call, carrying only the scripted rate. The object is created
  // outside the lock, which is needed just for reading the two rate fields.
  HRESULT GetOutputVideoInfo(IRovaVideoInfo** out) noexcept override {
    if (!out) return E_POINTER;
    const HRESULT hr = CreateRovaVideoInfo(out, nullptr);
    std::lock_guard<std::mutex> held(lock_);
    if (SUCCEEDED(hr)) (*out)->SetFrameRate(RovaMakePair(rateNumerator, rateDenominator));
    return hr;
  }
  HRESULT GetTotalFrameCount(INT* count) noexcept override {
    std::lock_guard<std::mutex> held(lock_);
    if (count) *count = totalFrames;
    return S_OK;
  }
  HRESULT SetLayout(INT code) noexcept override {
    std::lock_guard<std::mutex> held(lock_);
    layout = code;
    return S_OK;
  }
  INT GetLayout() noexcept override {
    std::lock_guard<std::mutex> held(lock_);
    return layout;
  }
  HRESULT TrackFromPoint(INT, INT, INT*) noexcept override { return E_FAIL; }
  HRESULT Set3DMode(INT track, INT view) noexcept override {
    std::lock_guard<std::mutex> held(lock_);
    views3D.emplace_back(track, view);
    return S_OK;
  }
  INT Get3DMode(INT) noexcept override { return 0; }
  HRESULT SetAudioTrack(INT) noexcept override { return S_OK; }
  INT GetAudioTrack() noexcept override { return 0; }
  HRESULT GetAudioLevel(INT, double* level, double* peak) noexcept override {
    if (level) *level = -10000000.0;
    if (peak) *peak = -10000000.0;
    // A success code other than S_OK: SUCCEEDED accepts it, a comparison with S_OK does not.
    return 1;
  }
  // A bad track or a gap between files simply answers 0, with no error to tell them apart.
  INT IsFrameAvailable(INT track, INT frame) noexcept override {
    std::lock_guard<std::mutex> held(lock_);
    if (!IsTrack(track)) return 0;
    for (const File& file : tracks[static_cast<std::size_t>(track)])
      if (frame >= file.start && frame < file.end) return 1;
    return 0;
  }
  HRESULT SetTrackCount(INT) noexcept override { return S_OK; }
  HRESULT SetTrackTag(INT, UINT64) noexcept override { return S_OK; }
  HRESULT GetTrackTag(INT track, UINT64* value) noexcept override {
    // Track 0 gives 10 and track 1 gives 11, so a tag cannot be mistaken for its track index or
    // for the zero tag that files report.
    if (value) *value = static_cast<UINT64>(track + 10);
    return S_OK;
  }

  // IRovaPlayerInOutSelect
  HRESULT AddInOut(INT in, INT out) noexcept override {
    std::lock_guard<std::mutex> held(lock_);
    sections.emplace_back(in, out);
    return S_OK;
  }
  HRESULT RemoveInOutAt(INT) noexcept override { return E_NOTIMPL; }
  HRESULT RemoveInOut(INT, INT) noexcept override { return E_NOTIMPL; }
  INT GetInOutCount() noexcept override {
    std::lock_guard<std::mutex> held(lock_);
    return static_cast<INT>(sections.size());
  }
  HRESULT GetInOut(INT, INT*, INT*) noexcept override { return E_NOTIMPL; }
  HRESULT ClearInOut() noexcept override {
    std::lock_guard<std::mutex> held(lock_);
    sections.clear();
    return S_OK;
  }

  // IRovaPlayerAudioControl
  HRESULT SetVolume(INT percent) noexcept override {
    std::lock_guard<std::mutex> held(lock_);
    volume = percent;
    return S_OK;
  }
  INT GetVolume() noexcept override {
    std::lock_guard<std::mutex> held(lock_);
    return volume;
  }
  HRESULT SetMute(INT value) noexcept override {
    std::lock_guard<std::mutex> held(lock_);
    // Any nonzero value is stored as 1, so GetMute answers 0 or 1.
    muted = value ? 1 : 0;
    return S_OK;
  }
  INT GetMute() noexcept override {
    std::lock_guard<std::mutex> held(lock_);
    return muted;
  }

  // IRovaPlayerTrackSelection
  HRESULT SelectTrack(INT track) noexcept override {
    std::lock_guard<std::mutex> held(lock_);
    if (!IsTrack(track)) return E_INVALIDARG;
    // Selecting a track twice changes nothing and says so with S_FALSE, which keeps the list free
    // of duplicates.
    if (std::find(selection.begin(), selection.end(), track) != selection.end()) return S_FALSE;
    selection.push_back(track);
    return S_OK;
  }
  HRESULT DeselectTrack(INT track) noexcept override {
    std::lock_guard<std::mutex> held(lock_);
    // The last selected track stays selected. With two or more, a track that is not in the list
    // leaves it as it was and still gives S_OK.
    if (selection.size() == 1) return S_FALSE;
    std::erase(selection, track);
    return S_OK;
  }
  INT GetSelectedTrackCount() noexcept override {
    std::lock_guard<std::mutex> held(lock_);
    return static_cast<INT>(selection.size());
  }
  INT GetSelectedTrack(INT index) noexcept override {
    std::lock_guard<std::mutex> held(lock_);
    // -1 marks an index outside the selection; it cannot be a real track, since those start at 0.
    if (index < 0 || static_cast<std::size_t>(index) >= selection.size()) return -1;
    return selection[static_cast<std::size_t>(index)];
  }

 protected:
  // Answering null hides an interface the class does implement, so a test can present a player
  // without track selection or audio control. The flags are read without the lock, so they are to
  // be set before binding.
  void* FindInterface(REFIID iid) noexcept override {
    if (!offersSelection && iid == platform::IidOf<IRovaPlayerTrackSelection>()) return nullptr;
    if (!offersAudio && iid == platform::IidOf<IRovaPlayerAudioControl>()) return nullptr;
    return ComObject::FindInterface(iid);
  }

 private:
  TimelineTestPlayer() = default;

  bool IsTrack(INT track) const { return track >= 0 && static_cast<std::size_t>(track) < tracks.size(); }
  // Shared by both file lookups, which already hold the lock; locking again here would deadlock.
  // Null outputs are skipped, so a caller may ask for just the range, and nothing is written when
  // the track or index is out of range.
  HRESULT FileInfo(INT track, INT index, INT* start, INT* end, IRovaFileReader** reader, UINT64* tag) {
    if (!IsTrack(track)) return E_INVALIDARG;
    const auto& files = tracks[static_cast<std::size_t>(track)];
    if (index < 0 || static_cast<std::size_t>(index) >= files.size()) return E_INVALIDARG;
    const File& file = files[static_cast<std::size_t>(index)];
    if (start) *start = file.start;
    if (end) *end = file.end;
    if (reader) file.reader.CopyTo(reader);
    if (tag) *tag = 0;
    return S_OK;
  }

  std::mutex lock_;
  std::vector<Seek> seeks_;
};
