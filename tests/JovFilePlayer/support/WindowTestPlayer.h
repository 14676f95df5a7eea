/*
 * Simulates a paused player whose answers come from public fields and whose setters write back
 * into them, so a window reads what it or the test set last. Selection is one shared list behind
 * both the single and the multiple track methods. Pictures are made afresh for each request, after
 * an optional delay, and are logged under a lock because workers may ask at the same time. Nothing
 * plays: the play commands report success and change no state.
 */
#pragma once
// A timeline player for the tests of the player's small windows: it keeps a
// track selection (offered or not as IRovaPlayerTrackSelection), an audio
// control, scripted channel levels, track rectangles for TrackFromPoint and
// solid 'BGR4' pictures of its own colour from GetTrackFrame, and records
// what the windows set. The levels, the pictures and their count may be used
// from worker threads; everything else belongs to the test's thread.

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "RovaPlayerAudioControl.h"
#include "RovaTimeLineFilePlayer.h"
#include "RovaVideoFrame.h"
#include "RovaVideoInfo.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class WindowTestPlayer final
    : public platform::ComObject<IRovaTimeLineFilePlayer, IRovaPlayerTrackSelection, IRovaPlayerAudioControl> {
 public:
  static platform::ComPtr<WindowTestPlayer> Create() {
    return platform::ComPtr<WindowTestPlayer>(new WindowTestPlayer());
  }

  // Scripted state.
  bool offersSelection = true;
  INT trackCount = 2;
  // With the default rate of 30000/1001 this is just under 100 seconds: 2997 * 1001 / 30000 =
  // 99.9999.
  INT totalFrames = 2997;
  UINT rateNumerator = 30000;
  UINT rateDenominator = 1001;
  INT layout = 0;
  INT currentFrame = 0;
  std::optional<RECT> previewRect;  // on the screen
  // Relative to the preview rectangle; a later one lies over the earlier.
  std::vector<RECT> trackRects;
  // The pictures' colour (blue, green, red) and size; how long each takes.
  std::array<BYTE, 3> colour{0, 0, 255};
  // When set, the red of a picture is its frame number times 16 instead.
  bool colourByFrame = false;
  INT pictureWidth = 64;
  INT pictureHeight = 36;
  // Atomic, so a test can change the delay while workers are asking for pictures. A request that
  // is already waiting keeps the delay it read.
  std::atomic<int> pictureMilliseconds{0};
  std::array<std::atomic<double>, 2> levels{-10000000.0, -10000000.0};
  std::array<std::atomic<double>, 2> peaks{-10000000.0, -10000000.0};

  // What the windows did.
  std::vector<INT> selection{0};
  INT audioTrack = 0;
  std::vector<INT> layoutsSet;
  HWND parent = nullptr;
  // Holds edges, not a size. The start value has equal left and right sides, which a position with
  // a width above 0 cannot produce, so a test can see whether one was set.
  RECT lastPreviewPosition{-1, -1, -1, -1};
  INT volume = 100;
  INT muted = 0;
  std::atomic<int> picturesMade{0};
  // The frames GetTrackFrame made pictures of, in order.
  std::vector<INT> FramesMade() const {
    // Returns a copy made under the lock, so the caller can go through it while workers add
    // further frames.
    std::lock_guard<std::mutex> held(lock_);
    return framesMade_;
  }
  std::atomic<int> levelReads{0};

  // IRovaTimeLineFilePlayer
  HRESULT AddFile(INT, INT64, const wchar_t*, void*, UINT64) noexcept override { return E_NOTIMPL; }
  HRESULT OpenFiles(OpenFileStatusCallback, UINT64, UINT, platform::Event*) noexcept override { return E_NOTIMPL; }
  HRESULT CreatePreview() noexcept override { return E_NOTIMPL; }
  HRESULT Close() noexcept override { return S_OK; }
  HRESULT GetTrackCount(INT* count) noexcept override {
    if (count) *count = trackCount;
    return S_OK;
  }
  HRESULT GetFileCount(INT, INT* count) noexcept override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT GetFileInfo(INT, INT, INT*, INT*, IRovaFileReader**, UINT64*) noexcept override { return E_INVALIDARG; }
  HRESULT SetParentWindow(HWND window) noexcept override {
    parent = window;
    return S_OK;
  }
  HRESULT SetPreviewPosition(INT x, INT y, INT width, INT height) noexcept override {
    // The size is turned into edges: x 10, y 20, width 64 and height 36 are stored as 10, 20, 74,
    // 56.
    lastPreviewPosition = RECT{x, y, x + width, y + height};
    return S_OK;
  }
  HRESULT GetPreviewWindowRect(RECT* rect) noexcept override {
    if (!rect) return E_POINTER;
    // An unset rectangle stands for a player without a preview window, and the caller's rectangle
    // is left as it was.
    if (!previewRect) return E_FAIL;
    *rect = *previewRect;
    return S_OK;
  }
  HRESULT SetNotifyCallback(PlayerNotifyCallback, void*) noexcept override { return S_OK; }
  HRESULT SetMode(INT) noexcept override { return S_OK; }
  HRESULT GetMode(INT* mode) noexcept override {
    if (mode) *mode = 0;
    return S_OK;
  }
  HRESULT SetPlaySpeed(INT) noexcept override { return S_OK; }
  HRESULT GetPlaySpeed(INT* code) noexcept override {
    if (code) *code = PlaySpeed_Forward;
    return S_OK;
  }
  HRESULT Play() noexcept override { return S_OK; }
  HRESULT PlayPause(INT) noexcept override { return S_OK; }
  HRESULT Stop() noexcept override { return S_OK; }
  HRESULT GetPlayState(PlayState* state) noexcept override {
    if (state) *state = PlayState_Paused;
    return S_OK;
  }
  HRESULT SetCurrentFrame(INT frame, INT) noexcept override {
    // Frame numbers start at 0, so with the default total 2996 is the last one accepted. A refused
    // frame leaves the current one unchanged.
    if (frame >= totalFrames) return E_FAIL;
    currentFrame = frame;
    return S_OK;
  }
  HRESULT GetCurrentFrame(INT* frame) noexcept override {
    if (frame) *frame = currentFrame;
    return S_OK;
  }
  HRESULT SelectSingleTrack(INT track) noexcept override {
    if (track < 0 || track >= trackCount) return E_INVALIDARG;
    // Replaces the whole selection, while SelectTrack adds to it.
    selection = {track};
    return S_OK;
  }
  // The first entry is the track selected earliest among those still selected, not the one with
  // the lowest number.
  INT GetFirstSelectedTrack() noexcept override { return selection.empty() ? -1 : selection.front(); }
  // May run on several workers at once. The colour, the picture size and trackCount are read
  // without the lock, so a test must set them before the workers start asking.
  HRESULT GetTrackFrame(INT track, INT timelineFrame, UINT, IRovaVideoFrame** out) noexcept override {
    if (!out || track < 0 || track >= trackCount) return E_INVALIDARG;
    // The wait comes before the lock is taken, so slow pictures on several workers pass their
    // delays side by side and do not hold up FramesMade.
    if (const int wait = pictureMilliseconds.load()) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    platform::ComPtr<IRovaVideoInfo> format;
    HRESULT hr = CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr);
    if (FAILED(hr)) return hr;
    hr = format->SetFourCC(VideoFourCC_BGR4);
    if (FAILED(hr)) return hr;
    format->SetSize(RovaMakePair(static_cast<UINT>(pictureWidth), static_cast<UINT>(pictureHeight)));
    // The display aspect is 16:9 whatever the picture size, so a test that sets a 64x48 picture
    // still gets one meant to be shown at 16:9.
    hr = format->SetDisplayAspectRatio(RovaMakePair(16, 9));
    if (FAILED(hr)) return hr;
    format->SetFieldOrder(2);
    platform::ComPtr<IRovaVideoFrame> frame;
    hr = CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), format.Get(), nullptr);
    if (FAILED(hr)) return hr;
    const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame.Get());
    // A frame that does not offer system memory gives a null pointer here, and the request fails
    // before anything is logged or counted.
    BYTE* pixels = memory ? memory->GetBufferPointer() : nullptr;
    if (!pixels) return E_FAIL;
    std::array<BYTE, 3> fill = colour;
    // The cast keeps the low eight bits: frame 3 gives red 48, frame 15 gives 240 and frame 16
    // gives 0 again. Only frames less than 16 apart are sure to differ in colour.
    if (colourByFrame) fill = {0, 0, static_cast<BYTE>(timelineFrame * 16)};
    // Fills one four-byte pixel per step, with the colour in the first three bytes and 0xFF in the
    // last. The condition stops before a remainder shorter than four bytes, so nothing is written
    // past the end.
    for (INT at = 0; at + 4 <= memory->GetBufferSize(); at += 4) {
      std::memcpy(pixels + at, fill.data(), 3);
      pixels[at + 3] = 0xFF;
    }
    {
      std::lock_guard<std::mutex> held(lock_);
      framesMade_.push_back(timelineFrame);
    }
    // Raised after the frame is logged, so a test that waits for this count to reach n finds at
    // least n entries in FramesMade.
    ++picturesMade;
    *out = frame.Detach();
    return S_OK;
  }
  HRESULT GetComposedFrame(INT, UINT, IRovaVideoFrame**) noexcept override { return E_NOTIMPL; }
  HRESULT GetOutputVideoInfo(IRovaVideoInfo** out) noexcept override {
    if (!out) return E_POINTER;
    HRESULT hr = CreateRovaVideoInfo(out, nullptr);
    // The info object is created straight into the caller's pointer, so the rate is set through
    // it, and only when creation succeeded.
    if (SUCCEEDED(hr)) (*out)->SetFrameRate(RovaMakePair(rateNumerator, rateDenominator));
    return hr;
  }
  HRESULT GetTotalFrameCount(INT* count) noexcept override {
    if (count) *count = totalFrames;
    return S_OK;
  }
  HRESULT SetLayout(INT code) noexcept override {
    // Each call is kept, even one that sets the same layout again, so a test can spot needless
    // changes.
    layoutsSet.push_back(code);
    layout = code;
    return S_OK;
  }
  INT GetLayout() noexcept override { return layout; }
  HRESULT TrackFromPoint(INT x, INT y, INT* track) noexcept override {
    // Goes from the last rectangle to the first so that the topmost one wins. The index is
    // unsigned, so it is compared with 0 before it is lowered: two rectangles are tried as 1, then
    // 0.
    for (size_t index = trackRects.size(); index-- > 0;) {
      const RECT& rect = trackRects[index];
      // Right and bottom edges lie outside: a rectangle from 0 to 64 contains x 63 but not 64, so
      // neighbours that share an edge never both match.
      if (x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom) {
        if (track) *track = static_cast<INT>(index);
        return S_OK;
      }
    }
    return E_FAIL;
  }
  HRESULT Set3DMode(INT, INT) noexcept override { return S_OK; }
  INT Get3DMode(INT) noexcept override { return 0; }
  HRESULT SetAudioTrack(INT track) noexcept override {
    audioTrack = track;
    return S_OK;
  }
  INT GetAudioTrack() noexcept override { return audioTrack; }
  HRESULT GetAudioLevel(INT channel, double* level, double* peak) noexcept override {
    // Counted before the channel is checked, so reads of channels that do not exist are included.
    ++levelReads;
    if (channel < 0 || channel > 1) {
      if (level) *level = -10000000.0;
      if (peak) *peak = -10000000.0;
      // As an HRESULT, 1 is S_FALSE, which passes a SUCCEEDED test. Callers must compare with S_OK
      // to tell a missing channel.
      return 1;
    }
    if (level) *level = levels[static_cast<size_t>(channel)].load();
    if (peak) *peak = peaks[static_cast<size_t>(channel)].load();
    return 0;
  }
  INT IsFrameAvailable(INT, INT frame) noexcept override { return frame >= 0 && frame < totalFrames; }
  HRESULT SetTrackCount(INT) noexcept override { return S_OK; }
  HRESULT SetTrackTag(INT, UINT64) noexcept override { return S_OK; }
  HRESULT GetTrackTag(INT, UINT64* value) noexcept override {
    if (value) *value = 0;
    return S_OK;
  }

  // IRovaPlayerTrackSelection
  HRESULT SelectTrack(INT track) noexcept override {
    if (track < 0 || track >= trackCount) return E_INVALIDARG;
    // Selecting a track twice adds no second entry and reports S_FALSE, so the list stays free of
    // duplicates when it is changed through the interface.
    if (IsSelected(track)) return S_FALSE;
    selection.push_back(track);
    return S_OK;
  }
  HRESULT DeselectTrack(INT track) noexcept override {
    // The last selected track cannot be removed, so these methods never empty the selection; only
    // a test that writes to the field can. Both refusals report S_FALSE.
    if (!IsSelected(track) || selection.size() == 1) return S_FALSE;
    std::erase(selection, track);
    return S_OK;
  }
  INT GetSelectedTrackCount() noexcept override { return static_cast<INT>(selection.size()); }
  INT GetSelectedTrack(INT index) noexcept override {
    if (selection.empty()) return -1;
    // An index out of range falls back to the first selected track, so -1 is returned only for an
    // empty selection.
    if (index < 0 || static_cast<size_t>(index) >= selection.size()) return selection.front();
    return selection[static_cast<size_t>(index)];
  }

  // IRovaPlayerAudioControl
  HRESULT SetVolume(INT percent) noexcept override {
    volume = percent;
    return S_OK;
  }
  INT GetVolume() noexcept override { return volume; }
  HRESULT SetMute(INT mute) noexcept override {
    // Any value other than 0 is stored as 1, so GetMute returns exactly 0 or 1.
    muted = mute ? 1 : 0;
    return S_OK;
  }
  INT GetMute() noexcept override { return muted; }

  bool IsSelected(INT track) const { return std::find(selection.begin(), selection.end(), track) != selection.end(); }

 protected:
  void* FindInterface(REFIID iid) noexcept override {
    // Hides the selection interface to imitate a player that has none. SelectSingleTrack and
    // GetFirstSelectedTrack belong to the main interface and go on working.
    if (iid == platform::IidOf<IRovaPlayerTrackSelection>() && !offersSelection) return nullptr;
    return ComObject::FindInterface(iid);
  }

 private:
  WindowTestPlayer() = default;

  // Guards framesMade_ alone, and is mutable because FramesMade is const and still has to lock it.
  mutable std::mutex lock_;
  std::vector<INT> framesMade_;
};
