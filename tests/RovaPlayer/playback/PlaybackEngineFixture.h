#pragma once
// A playback engine over a preview that only records what it is asked, and
// the silent audio output on a clock the test moves by hand.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "PullingPreview.h"
#include "RovaPlayer/audio/CDummyAudioPlayer.h"
#include "RovaPlayer/playback/CPlaybackEngine.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "support/RecordingLogger.h"

class RecordingPreview final : public platform::ComObject<IRovaPreview> {
 public:
  HRESULT SetParentWindow(HWND) noexcept override { return S_OK; }
  HRESULT GetWindowRect(RECT*) noexcept override { return E_FAIL; }
  HRESULT GetTrackRect(INT, RECT*, INT*) noexcept override { return E_FAIL; }
  HRESULT TrackFromPoint(INT, INT, INT*) noexcept override { return E_FAIL; }
  HRESULT SetWindowPosition(INT, INT, INT, INT, INT) noexcept override { return E_FAIL; }
  HRESULT CreatePreviewParentWindow(INT count, RovaPreviewTrackParam*, IRovaPreviewVideoCallback* callback,
                                    void*) noexcept override {
    tracks = count;
    source = callback;
    return S_OK;
  }
  HRESULT DestroyWindows() noexcept override {
    ++destroyed;
    return S_OK;
  }
  HRESULT StartThread() noexcept override {
    ++threadStarts;
    return S_OK;
  }
  HRESULT StopThread() noexcept override {
    ++threadStops;
    return S_OK;
  }
  HRESULT SetLayout(INT) noexcept override { return S_OK; }
  INT GetLayout() noexcept override { return 0; }

  INT tracks = -1;
  IRovaPreviewVideoCallback* source = nullptr;
  std::atomic<int> destroyed{0};
  std::atomic<int> threadStarts{0};
  std::atomic<int> threadStops{0};
};

constexpr INT kFrameSamples = 1600;  // one frame at 30 frames a second

inline platform::ComPtr<IRovaVideoInfo> VideoFormat(UINT numerator, UINT denominator) {
  platform::ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr), S_OK);
  EXPECT_EQ(format->SetFourCC(RovaFourCC("NV12")), S_OK);
  format->SetSize(RovaMakePair(64, 36));
  format->SetFrameRate(RovaMakePair(numerator, denominator));
  return format;
}

class PlaybackEngineTest : public ::testing::Test {
 public:
  // The engine over tracks of these formats (a null one is a track without
  // pictures), not yet started.
  void Make(std::vector<platform::ComPtr<IRovaVideoInfo>> formats) {
    formats_ = std::move(formats);
    std::vector<RovaPreviewTrackParam> tracks;
    for (const auto& format : formats_) tracks.push_back({format.Get(), nullptr});
    std::atomic<DWORD>* now = &now_;
    platform::ComPtr<IAudioPlayer>* made = &output;
    const OutputWrapper wrap = wrapOutput;
    const INT ownCapacity = outputCapacity;
    ASSERT_EQ(CreatePlaybackEngine(engine.ReleaseAndGetAddressOf(), preview.Get(), tracks, logger.Get(),
                                   [now, made, wrap, ownCapacity](IAudioPlayer** out, INT capacity, INT channels,
                                                                  INT rate, INT bits, IRovaLogger*) {
                                     const HRESULT hr =
                                         CDummyAudioPlayer::Create(out, ownCapacity ? ownCapacity : capacity, channels,
                                                                   rate, bits, [now] { return now->load(); });
                                     if (SUCCEEDED(hr) && wrap) {
                                       const platform::ComPtr<IAudioPlayer> silent(*out);
                                       (*out)->Release();
                                       *out = wrap(silent.Get()).Detach();
                                     }
                                     if (SUCCEEDED(hr)) *made = platform::ComPtr<IAudioPlayer>(*out);
                                     return hr;
                                   }),
              S_OK);
    ASSERT_EQ(engine->QueryInterface(IID_IRovaPlayerAudioControl, audioControl.ReleaseAndGetVoidAddress()), S_OK);
  }
  void MakeStarted(platform::ComPtr<IRovaVideoInfo> format = VideoFormat(30, 1)) {
    Make({std::move(format)});
    ASSERT_EQ(engine->Start(), S_OK);
  }

  // Fills one tuple with the tag and a frame of sound and commits it;
  // false when no buffer was free. taken, if given, learns which tuple.
  bool Produce(UINT64 tag, HRESULT* committed = nullptr, IRovaVideoFrameTuple** taken = nullptr) {
    platform::ComPtr<IRovaVideoFrameTuple> tuple;
    platform::ComPtr<IRovaAudioFrame> audio;
    if (engine->GetFreeBuffers(tuple.ReleaseAndGetAddressOf(), audio.ReleaseAndGetAddressOf(), 1) != S_OK) return false;
    if (taken) *taken = tuple.Get();
    tuple->SetTag(tag);
    EXPECT_EQ(audio->SetSampleCount(kFrameSamples), S_OK);
    std::memset(audio->GetDataPointer(), 0, static_cast<size_t>(audio->GetDataLength()));
    const HRESULT hr = engine->Commit();
    if (committed) *committed = hr;
    return true;
  }

  // Takes the next picture as the preview thread does (without waiting)
  // and reports it drawn; its tag, or -1 when none was ready.
  INT64 Show(INT* repeated = nullptr) {
    platform::ComPtr<IRovaVideoFrameTuple> tuple;
    INT again = 0;
    if (source()->GetVideoFrame(tuple.ReleaseAndGetAddressOf(), 0, &again, nullptr) != S_OK) return -1;
    if (repeated) *repeated = again;
    source()->FrameShown();
    return static_cast<INT64>(tuple->GetTag());
  }

  // Moves the silent output's clock on by frames of sound and waits until
  // its monitor has counted them.
  void PlayFrames(INT frames, INT expectedPlayed) {
    now_ += static_cast<DWORD>(frames * 1000 / 30 + 1);
    const auto start = std::chrono::steady_clock::now();
    while (PlayedCount() < expectedPlayed && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(PlayedCount(), expectedPlayed);
  }

  INT PlayedCount() { return output ? output->GetPlayedFrameCount() : 0; }

  IRovaPreviewVideoCallback* source() { return preview->source; }

  // Set before Make: the output the engine gets in place of the silent one
  // it is given.
  using OutputWrapper = std::function<platform::ComPtr<IAudioPlayer>(IAudioPlayer* silent)>;
  OutputWrapper wrapOutput;
  // Set before Make: the frames of sound the silent output holds, in place
  // of the tuple count the engine asks for (0).
  INT outputCapacity = 0;

  platform::ComPtr<RecordingPreview> preview{new RecordingPreview};
  platform::ComPtr<RecordingLogger> logger = RecordingLogger::Create();
  platform::ComPtr<IRovaPlaybackEngine> engine;
  platform::ComPtr<IRovaPlayerAudioControl> audioControl;
  // The output the engine made last.
  platform::ComPtr<IAudioPlayer> output;

 private:
  std::vector<platform::ComPtr<IRovaVideoInfo>> formats_;
  std::atomic<DWORD> now_{1000};
};
