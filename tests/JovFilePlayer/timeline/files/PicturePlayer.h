/*
 * Serves frame ranges and decoded pictures to code that reads a timeline from several threads. The
 * getters check track and file index against the vectors, and GetTrackFrame maps a timeline frame
 * to the first file whose range holds it, then decodes into a new system memory frame. The asked
 * frames are guarded by a mutex and the play state is atomic, but the tracks have no lock, so they
 * must not change once other threads read them.
 */
#pragma once
// A timeline player that hands out real pictures: its tracks hold readers of
// movies on disk, GetTrackFrame decodes the asked frame through the file's
// reader and records it, and the play state may change while workers run.

#include <atomic>
#include <mutex>
#include <vector>

#include "RovaVideoFrame.h"
#include "RovaVideoInfo.h"
#include "platform/com/ComPtr.h"
#include "support/TimeLinePlayerStub.h"

class PicturePlayer final : public TimeLinePlayerStub<> {
 public:
  struct File {
    INT start = 0;
    INT end = 0;  // exclusive
    platform::ComPtr<IRovaFileReader> reader;
  };

  static platform::ComPtr<PicturePlayer> Create() { return platform::ComPtr<PicturePlayer>(new PicturePlayer()); }

  // Set before the manager refreshes.
  std::vector<std::vector<File>> tracks;
  // Atomic because a test may set it while a worker reads it through GetPlayState.
  std::atomic<PlayState> playState{PlayState_Stopped};

  // The timeline frames GetTrackFrame was asked for, in order.
  std::vector<INT> AskedFrames() const {
    // Returns a copy made under the lock, so the caller can walk it while workers add more frames.
    std::lock_guard<std::mutex> held(lock_);
    return asked_;
  }

  HRESULT GetTrackCount(INT* count) noexcept override {
    if (count) *count = static_cast<INT>(tracks.size());
    return S_OK;
  }
  HRESULT GetFileCount(INT track, INT* count) noexcept override {
    if (track < 0 || static_cast<std::size_t>(track) >= tracks.size()) return E_INVALIDARG;
    if (count) *count = static_cast<INT>(tracks[static_cast<std::size_t>(track)].size());
    return S_OK;
  }
  // Null outputs are skipped, and the last one is never written, so callers cannot rely on it.
  HRESULT GetFileInfo(INT track, INT index, INT* start, INT* end, IRovaFileReader** reader, UINT64*) noexcept override {
    if (track < 0 || static_cast<std::size_t>(track) >= tracks.size()) return E_INVALIDARG;
    const auto& files = tracks[static_cast<std::size_t>(track)];
    if (index < 0 || static_cast<std::size_t>(index) >= files.size()) return E_INVALIDARG;
    const File& file = files[static_cast<std::size_t>(index)];
    if (start) *start = file.start;
    if (end) *end = file.end;
    if (reader) file.reader.CopyTo(reader);
    return S_OK;
  }
  HRESULT GetPlayState(PlayState* state) noexcept override {
    if (state) *state = playState.load();
    return S_OK;
  }
  HRESULT GetTrackFrame(INT track, INT frame, UINT fourCC, IRovaVideoFrame** out) noexcept override {
    if (track < 0 || static_cast<std::size_t>(track) >= tracks.size() || !out) return E_INVALIDARG;
    for (const File& file : tracks[static_cast<std::size_t>(track)]) {
      // With a range of 100 to 200, frame 199 belongs to this file and frame 200 to the next.
      if (frame < file.start || frame >= file.end) continue;
      {
        // Held for the push only, so decodes can run side by side. The frame is noted before
        // decoding and counts even if the decode fails.
        std::lock_guard<std::mutex> held(lock_);
        asked_.push_back(frame);
      }
      platform::ComPtr<IRovaVideoInfo> info;
      // Each step runs only if the one before succeeded; the first failure is returned and *out
      // stays untouched.
      HRESULT hr = file.reader->GetVideoInfo(info.ReleaseAndGetAddressOf());
      platform::ComPtr<IRovaVideoFrame> picture;
      if (SUCCEEDED(hr)) hr = CreateRovaSystemMemoryVideoFrame(picture.ReleaseAndGetAddressOf(), info.Get(), nullptr);
      // The reader counts from its own first frame: timeline frame 130 in a file that starts at
      // 100 is its frame 30.
      if (SUCCEEDED(hr)) hr = file.reader->GetVideoBuffer(frame - file.start, fourCC, picture.Get(), 0);
      if (SUCCEEDED(hr)) *out = picture.Detach();
      return hr;
    }
    return E_INVALIDARG;
  }

 private:
  PicturePlayer() = default;

  mutable std::mutex lock_;
  std::vector<INT> asked_;
};
