#pragma once
// MP4 through the codec SDK: one AAC stream per channel pair, then the video
// stream (AV1, HEVC, H.264 or MPEG-2 video). With fast start the index goes
// in front when the file is finished: the work folder is made at Open, and
// the finishing runs only with 1 GiB beyond the bytes pushed free on the
// output's volume, reporting its progress (ITeskMultiplexer4).

#include <atomic>
#include <string>

#include "TeskEncEngine/mcmux/CMcMultiplexerBase.h"
#include "TeskEncodeParam.h"
#include "common/files/VolumeProbe.h"
#include "platform/codecsdk/Mp4Mux.h"

class CMcMp4Multiplexer final : public CMcMultiplexerBase, public ITeskMultiplexer4 {
 public:
  [[nodiscard]] static HRESULT CreateInstance(ITeskMultiplexer** out, ITeskLogger* logger, const wchar_t* path,
                                              INT overwrite, const TeskMp4ContainerParam* container);

  // Without clock the system's; probe tells the free space.
  explicit CMcMp4Multiplexer(ITeskLogger* logger, std::shared_ptr<PollingClock> clock = nullptr,
                             VolumeProbe probe = VolumeProbe());
  ~CMcMp4Multiplexer() override;

  [[nodiscard]] HRESULT Init(const wchar_t* path, INT overwrite, const TeskMp4ContainerParam* container);

  HRESULT QueryInterface(REFIID iid, void** out) noexcept override {
    return CMcMultiplexerBase::QueryInterface(iid, out);
  }
  ULONG AddRef() noexcept override { return CMcMultiplexerBase::AddRef(); }
  ULONG Release() noexcept override { return CMcMultiplexerBase::Release(); }

  HRESULT Close() noexcept override;
  HRESULT Abandon() noexcept override;
  // Fast start: bytes pushed × 1.01, the finished file's size foreseen.
  INT64 GetCurrentOutputFileSize() noexcept override;
  HRESULT CloseWithProgress(INT abort, TeskCloseProgressCallback callback, void* context) noexcept override;
  HRESULT GetWorkFolderPath(const wchar_t** path) noexcept override;

 protected:
  void* FindInterface(REFIID iid) noexcept override;

 private:
  const wchar_t* SdkPrefix() const override { return L"mp4Mux"; }
  bool HasContainer() const override { return hasContainer_; }
  HRESULT NewSdkMultiplexer() override;
  int InitSdkStream(platform::codecsdk::BufferStream* output) override;
  INT AudioStreamCount(INT channels) const override { return channels > 0 ? (channels + 1) / 2 : 0; }
  HRESULT AddSdkStream(bool video, TeskCodecType codec, FifoBuf* fifo) override;
  bool HasSdkMultiplexer() const override { return handle_ != nullptr; }
  int SdkDone() override;
  void SdkFree() override;
  void Counted(bool, UINT length) override { totalBytes_ += length; }
  void ResetCounts() override { totalBytes_ = 0; }

  [[nodiscard]] HRESULT PrepareWorkFolder();
  // What the finishing comes to in fast-start mode; skip set when the file
  // is not to be finished.
  [[nodiscard]] HRESULT CheckFreeSpace(bool& skip);
  int DoneWithProgress(TeskCloseProgressCallback callback, void* context);

  const VolumeProbe probe_;
  bool hasContainer_ = false;
  TeskMp4ContainerParam container_{};
  std::wstring workFolder_;
  std::string workFolderUtf8_;
  bool fastStart_ = false;
  std::atomic<INT64> totalBytes_{0};
  platform::codecsdk::Mp4MuxSettings settings_{};
  platform::codecsdk::Mp4Mux* handle_ = nullptr;
};
