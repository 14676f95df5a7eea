/*
 * Plays no media: it keeps the player's state in public fields that the test fills in and the
 * interface's methods read and change. Each interface call first records its name, even when it is
 * then refused, so Calls shows the attempts as well as the successes. Play, PlayPause and Stop
 * only switch the play state, and the position moves only through SetCurrentFrame. The track
 * queries rely on IsTrack before TrackAt, which indexes without a check.
 */
#pragma once
// A timeline player for the tests of the player core's windows and models:
// the test sets its tracks, files, tags, output format, play state and
// position, and reads back the calls it received. Track indexes are checked
// as the real player checks them.

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "RovaTimeLineFilePlayer.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class FakeTimeLinePlayer final : public platform::ComObject<IRovaTimeLineFilePlayer> {
 public:
  // A file's place on the timeline as a half-open range: start 10 and end 20 cover frames 10 to
  // 19.
  struct File {
    INT start = 0;
    INT end = 0;  // exclusive
    UINT64 userValue = 0;
    platform::ComPtr<IRovaFileReader> reader;
  };
  struct Track {
    std::vector<File> files;
    UINT64 tag = 0;
    // The same -1 is what Get3DMode answers for a track that does not exist, so a test that must
    // tell the two apart sets another value.
    INT threeDMode = -1;
  };

  static platform::ComPtr<FakeTimeLinePlayer> Create() {
    return platform::ComPtr<FakeTimeLinePlayer>(new FakeTimeLinePlayer());
  }

  // Scripted state; set it before handing the player out.
  std::vector<Track> tracks;
  platform::ComPtr<IRovaVideoInfo> videoInfo;  // null: GetOutputVideoInfo fails
  std::optional<RECT> previewRect;             // on the screen; none: GetPreviewWindowRect fails
  PlayState playState = PlayState_Stopped;
  INT currentFrame = 0;
  // The flags of the last SetCurrentFrame that moved the position.
  INT lastSeekFlags = -1;
  // The limit for SetCurrentFrame. At the default of 0 even a seek to frame 0 is refused; with
  // 100, frame 99 is accepted and frame 100 fails.
  INT totalFrames = 0;
  INT mode = 0;
  INT speed = PlaySpeed_Forward;
  INT layout = 0;
  INT firstSelectedTrack = 0;
  // What OpenFiles does, on the caller's thread; S_OK when not set.
  std::function<HRESULT(OpenFileStatusCallback, UINT64, UINT, platform::Event*)> openFiles;

  // The names of the operations called, in order.
  std::vector<std::string> Calls() const {
    // The list is copied under the lock, so a test may read it while another thread is still
    // calling the player.
    std::lock_guard<std::mutex> held(lock_);
    return calls_;
  }

  HRESULT AddFile(INT track, INT64, const wchar_t*, void*, UINT64 userValue) noexcept override {
    Record("AddFile");
    // Track indexes 0 to 3 are accepted, and missing tracks are created up to the one named:
    // adding to track 2 of an empty player leaves three tracks, the first two without files.
    if (track < 0 || track > 3) return E_INVALIDARG;
    if (static_cast<size_t>(track) >= tracks.size()) tracks.resize(static_cast<size_t>(track) + 1);
    // The new file's range is empty, so IsFrameAvailable finds no frame in it until the test sets
    // start and end.
    tracks[static_cast<size_t>(track)].files.push_back(File{0, 0, userValue, {}});
    return S_OK;
  }
  HRESULT OpenFiles(OpenFileStatusCallback callback, UINT64 context, UINT flags,
                    platform::Event* cancel) noexcept override {
    Record("OpenFiles");
    // Record has released the lock by now, so the scripted function may call back into this
    // player. It must not throw, since this method is noexcept.
    return openFiles ? openFiles(callback, context, flags, cancel) : S_OK;
  }
  // Record returns nothing; the comma operator runs it first and then yields the result. The other
  // one-line methods use the same form.
  HRESULT CreatePreview() noexcept override { return Record("CreatePreview"), S_OK; }
  HRESULT Close() noexcept override { return Record("Close"), S_OK; }
  HRESULT GetTrackCount(INT* count) noexcept override {
    Record("GetTrackCount");
    // A null out pointer is tolerated here and in most of the getters: the call is recorded and
    // succeeds without writing. GetPreviewWindowRect and GetOutputVideoInfo answer E_POINTER
    // instead.
    if (count) *count = static_cast<INT>(tracks.size());
    return S_OK;
  }
  HRESULT GetFileCount(INT track, INT* count) noexcept override {
    Record("GetFileCount");
    if (!IsTrack(track)) return E_INVALIDARG;
    if (count) *count = static_cast<INT>(TrackAt(track).files.size());
    return S_OK;
  }
  HRESULT GetFileInfo(INT track, INT file, INT* start, INT* end, IRovaFileReader** reader,
                      UINT64* userValue) noexcept override {
    Record("GetFileInfo");
    // The track has to be checked first, because the file check already indexes into it. On
    // refusal none of the outputs is written.
    if (!IsTrack(track) || file < 0 || static_cast<size_t>(file) >= TrackAt(track).files.size()) return E_INVALIDARG;
    const File& found = TrackAt(track).files[static_cast<size_t>(file)];
    if (start) *start = found.start;
    if (end) *end = found.end;
    if (reader) found.reader.CopyTo(reader);
    if (userValue) *userValue = found.userValue;
    return S_OK;
  }
  HRESULT SetParentWindow(HWND) noexcept override { return Record("SetParentWindow"), S_OK; }
  HRESULT SetPreviewPosition(INT, INT, INT, INT) noexcept override { return Record("SetPreviewPosition"), S_OK; }
  HRESULT GetPreviewWindowRect(RECT* rect) noexcept override {
    Record("GetPreviewWindowRect");
    if (!rect) return E_POINTER;
    if (!previewRect) return E_FAIL;
    *rect = *previewRect;
    return S_OK;
  }
  HRESULT SetNotifyCallback(PlayerNotifyCallback, void*) noexcept override { return Record("SetNotifyCallback"), S_OK; }
  HRESULT SetMode(INT value) noexcept override {
    Record("SetMode");
    mode = value;
    return S_OK;
  }
  HRESULT GetMode(INT* value) noexcept override {
    Record("GetMode");
    if (value) *value = mode;
    return S_OK;
  }
  HRESULT SetPlaySpeed(INT code) noexcept override {
    Record("SetPlaySpeed");
    speed = code;
    return S_OK;
  }
  HRESULT GetPlaySpeed(INT* code) noexcept override {
    Record("GetPlaySpeed");
    if (code) *code = speed;
    return S_OK;
  }
  HRESULT Play() noexcept override {
    Record("Play");
    playState = PlayState_Playing;
    return S_OK;
  }
  HRESULT PlayPause(INT toggle) noexcept override {
    Record("PlayPause");
    // With toggle set, a playing player pauses and a paused or stopped one plays. With toggle 0
    // the result is paused from any state, stopped included.
    playState = toggle && playState != PlayState_Playing ? PlayState_Playing : PlayState_Paused;
    return S_OK;
  }
  HRESULT Stop() noexcept override {
    Record("Stop");
    playState = PlayState_Stopped;
    return S_OK;
  }
  HRESULT GetPlayState(PlayState* state) noexcept override {
    Record("GetPlayState");
    if (state) *state = playState;
    return S_OK;
  }
  HRESULT SetCurrentFrame(INT frame, INT flags) noexcept override {
    Record("SetCurrentFrame");
    // A refused seek leaves both currentFrame and lastSeekFlags as they were.
    if (frame >= totalFrames) return E_FAIL;
    currentFrame = frame;
    lastSeekFlags = flags;
    return S_OK;
  }
  HRESULT GetCurrentFrame(INT* frame) noexcept override {
    Record("GetCurrentFrame");
    if (frame) *frame = currentFrame;
    return S_OK;
  }
  HRESULT SelectSingleTrack(INT track) noexcept override {
    Record("SelectSingleTrack");
    // A refused track leaves the earlier selection in place.
    if (!IsTrack(track)) return E_INVALIDARG;
    firstSelectedTrack = track;
    return S_OK;
  }
  INT GetFirstSelectedTrack() noexcept override { return Record("GetFirstSelectedTrack"), firstSelectedTrack; }
  HRESULT GetTrackFrame(INT, INT, UINT, IRovaVideoFrame**) noexcept override { return Record("GetTrackFrame"), E_FAIL; }
  HRESULT GetComposedFrame(INT, UINT, IRovaVideoFrame**) noexcept override {
    return Record("GetComposedFrame"), E_FAIL;
  }
  HRESULT GetOutputVideoInfo(IRovaVideoInfo** out) noexcept override {
    Record("GetOutputVideoInfo");
    if (!out) return E_POINTER;
    if (!videoInfo) return E_FAIL;
    videoInfo.CopyTo(out);
    return S_OK;
  }
  HRESULT GetTotalFrameCount(INT* count) noexcept override {
    Record("GetTotalFrameCount");
    if (count) *count = totalFrames;
    return S_OK;
  }
  HRESULT SetLayout(INT value) noexcept override {
    Record("SetLayout");
    layout = value;
    return S_OK;
  }
  INT GetLayout() noexcept override { return Record("GetLayout"), layout; }
  HRESULT TrackFromPoint(INT, INT, INT*) noexcept override { return Record("TrackFromPoint"), E_FAIL; }
  // Refuses every mode, so a track's 3D mode changes only when the test writes threeDMode itself.
  HRESULT Set3DMode(INT, INT) noexcept override { return Record("Set3DMode"), E_INVALIDARG; }
  INT Get3DMode(INT track) noexcept override {
    Record("Get3DMode");
    return IsTrack(track) ? TrackAt(track).threeDMode : -1;
  }
  HRESULT SetAudioTrack(INT) noexcept override { return Record("SetAudioTrack"), S_OK; }
  INT GetAudioTrack() noexcept override { return Record("GetAudioTrack"), 0; }
  HRESULT GetAudioLevel(INT, double* level, double* peak) noexcept override {
    Record("GetAudioLevel");
    if (level) *level = -10000000.0;
    if (peak) *peak = -10000000.0;
    // 1 is S_FALSE: SUCCEEDED accepts it, but a comparison with S_OK does not. Both levels are
    // written all the same.
    return 1;
  }
  INT IsFrameAvailable(INT track, INT frame) noexcept override {
    Record("IsFrameAvailable");
    if (!IsTrack(track)) return 0;
    // Gaps between files count as unavailable: with files at 0 to 10 and 20 to 30, frame 9 gives
    // 1, frames 10 and 15 give 0, and frame 20 gives 1.
    for (const File& file : TrackAt(track).files)
      if (frame >= file.start && frame < file.end) return 1;
    return 0;
  }
  HRESULT SetTrackCount(INT count) noexcept override {
    // A count of 4 passes and 5 is refused, in line with the four indexes AddFile takes. The
    // tracks themselves are not resized, so GetTrackCount still reports what the test or AddFile
    // set up.
    return Record("SetTrackCount"), count >= 5 ? E_INVALIDARG : S_OK;
  }
  HRESULT SetTrackTag(INT track, UINT64 value) noexcept override {
    Record("SetTrackTag");
    if (!IsTrack(track)) return E_INVALIDARG;
    // Written through tracks directly, since TrackAt gives read-only access.
    tracks[static_cast<size_t>(track)].tag = value;
    return S_OK;
  }
  HRESULT GetTrackTag(INT track, UINT64* value) noexcept override {
    Record("GetTrackTag");
    if (!IsTrack(track)) return E_INVALIDARG;
    if (value) *value = TrackAt(track).tag;
    return S_OK;
  }

 private:
  FakeTimeLinePlayer() = default;

  bool IsTrack(INT track) const { return track >= 0 && static_cast<size_t>(track) < tracks.size(); }
  // Call only after IsTrack has accepted the index. The reference does not survive a resize of
  // tracks, which AddFile may do.
  const Track& TrackAt(INT track) const { return tracks[static_cast<size_t>(track)]; }
  void Record(const char* name) {
    std::lock_guard<std::mutex> held(lock_);
    calls_.emplace_back(name);
  }

  // Guards calls_ alone. The scripted fields have no lock, so a test that changes them while
  // another thread uses the player needs its own ordering.
  mutable std::mutex lock_;
  std::vector<std::string> calls_;
};
