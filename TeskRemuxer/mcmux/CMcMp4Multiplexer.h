#pragma once
// The MP4 output of a remux run through the codec SDK's MP4 multiplexer.
// The synchronisation mode follows bUseTimeStamp; with fast start the index
// goes in front when the file is finished, which rewrites the file in the
// work folder: the finishing runs only with 1 GiB beyond the bytes pushed
// free on the output's volume, reporting its progress every 10 s while the
// file's size changes (ITeskRemuxMultiplexer2), and an abort leaves the
// file unfinished and removes it. Negative start times are shifted onto the output's time
// line together with every later time, so no two units share a time.
// H.264 and HEVC units may come length-prefixed (ITeskRemuxMultiplexer3).
//
// Threads: every call comes from the engine's remux thread; the closing
// progress thread only reads the file's size and calls the status callback.

#include <atomic>
#include <string>

#include "TeskEncodeParam.h"
#include "TeskRemuxer/mcmux/CMcRemuxMultiplexerBase.h"
#include "common/files/VolumeProbe.h"
#include "platform/codecsdk/Mp4Mux.h"

class CMcMp4Multiplexer final : public CMcRemuxMultiplexerBase,
                                public ITeskRemuxMultiplexer2,
                                public ITeskRemuxMultiplexer3 {
 public:
  // stop is the run's manual-reset stop event (may be null).
  [[nodiscard]] static HRESULT Create(ITeskRemuxMultiplexer** out, platform::Event* stop, ITeskLogger* logger);

  CMcMp4Multiplexer(platform::Event* stop, ITeskLogger* logger, Clock clock = nullptr,
                    VolumeProbe volume = VolumeProbe(), DWORD progressIntervalMs = 10000);
  ~CMcMp4Multiplexer() override;

  HRESULT QueryInterface(REFIID iid, void** out) noexcept override {
    return CMcRemuxMultiplexerBase::QueryInterface(iid, out);
  }
  ULONG AddRef() noexcept override { return CMcRemuxMultiplexerBase::AddRef(); }
  ULONG Release() noexcept override { return CMcRemuxMultiplexerBase::Release(); }

  HRESULT Close() noexcept override { return Close(0, nullptr, nullptr); }
  // An abort leaves the file unfinished and removes it.
  HRESULT Close(INT abort, TeskRemuxerEngineStatusCallback callback, void* context) noexcept override;
  HRESULT Abandon() noexcept override;
  // Fast start: bytes pushed × 1.01, the finished file's size foreseen.
  std::int64_t GetCurrentOutputFileSize() noexcept override;

 protected:
  void* FindInterface(REFIID iid) noexcept override;

 private:
  const wchar_t* SdkPrefix() const override { return L"mp4Mux"; }
  void KeepContainer(const void* containerParam) override;
  const void* Container() const override { return &container_; }
  HRESULT NewSdkMultiplexer(const std::wstring& path) override;
  int InitSdkStream(platform::codecsdk::BufferStream* output) override;
  HRESULT AddSdkStream(bool video, INT mediaType, FifoBuf* fifo) override;
  bool HasSdkMultiplexer() const noexcept override { return handle_ != nullptr; }
  void PrepareSample(SAMPLE_INFO& sample) override;
  void Counted(UINT length) override { pushed_ += length; }

  // What the fast-start finishing comes to; skip set when it is not to run.
  [[nodiscard]] HRESULT CheckFreeSpace(bool& skip);
  int DoneWithProgress(TeskRemuxerEngineStatusCallback callback, void* context);

  const VolumeProbe volume_;
  const DWORD progressIntervalMs_;
  TeskMp4ContainerParam container_{};
  bool fastStart_ = false;
  std::string workFolder_;
  std::atomic<std::int64_t> pushed_{0};
  // Added to every time once a negative one was met.
  std::int64_t timeShift_ = 0;
  platform::codecsdk::Mp4Mux* handle_ = nullptr;
};
