#pragma once
// What the three codec-SDK multiplexers share: each elementary stream
// reaches the SDK multiplexer through a FIFO pair of its own (64 MiB for
// video, 64 KiB a stream for audio), a push announces the unit with its
// time and length and the SDK reads it where it lies (a unit longer than
// the FIFO is copied in first), and the SDK writes the container
// through the engine's file writer. The subclass names the SDK calls and
// the streams' settings.
// Failures stay: a write failure of the file writer (the status word), a
// refused announcement and a FIFO time-out that left part of a unit behind
// are answered by every later push, by GetMuxErrorStatus and by Close; the
// file written so far is finished by Close. A push after Close finds no
// FIFO and is refused.
// Threads: pushes of video and audio from different threads, queries from
// others, Close at any time: pushes, Open, Close and the size query run
// under one lock; times and failures are atomics.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "TeskEncEngine/output/OutputFileSeries.h"
#include "TeskEncEngine/output/OutputSeconds.h"
#include "TeskEncEngine/stream/PollingClock.h"
#include "TeskMultiplexer.h"
#include "common/codecsdk/CMcCallbackBridge.h"
#include "common/codecsdk/FifoBuf.h"
#include "common/codecsdk/McFileWriter.h"
#include "common/engines/CCallStatusMonitor.h"
#include "common/log/TeskLog.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CMcMultiplexerBase : public platform::ComObject<ITeskMultiplexer> {
 public:
  ~CMcMultiplexerBase() override;

  HRESULT Open(ITeskVideoEncoder* video, ITeskAudioEncoder* audio) noexcept override;
  HRESULT SetVideoEsBuffer(INT index, INT64 time, const BYTE* data, UINT length) noexcept override;
  HRESULT SetAudioEsBuffer(INT index, INT64 time, const BYTE* data, UINT length) noexcept override;
  HRESULT ResetForSplit() noexcept override;
  HRESULT GetMuxErrorStatus() noexcept override;
  INT64 GetCurrentOutputFileSize() noexcept override;
  UINT GetCurrentOutputDurationSec() noexcept override;
  HRESULT GetCurrentOutputFilePath(const wchar_t** path) noexcept override;
  INT64 GetResultOutputFileCount() noexcept override;
  HRESULT GetResultOutputFilePath(INT index, const wchar_t** path) noexcept override;
  HRESULT Abandon() noexcept override;

 protected:
  struct FifoFree {
    void operator()(FifoBuf* fifo) const { free_fifo_buf(fifo); }
  };
  using FifoPtr = std::unique_ptr<FifoBuf, FifoFree>;

  // name is the class name of the log texts; without clock the system's.
  CMcMultiplexerBase(ITeskLogger* logger, const wchar_t* name, std::shared_ptr<PollingClock> clock);

  // The common initialisation; the subclass keeps its container record.
  [[nodiscard]] HRESULT InitCommon(const wchar_t* path, INT overwrite);

  // "mp4Mux" or "mpegOutMP2Mux", the start of the SDK's call names.
  virtual const wchar_t* SdkPrefix() const = 0;
  // The subclass's part of Open, in order.
  virtual bool HasContainer() const = 0;
  // Settings, check and creation of the SDK multiplexer; logs its failure.
  [[nodiscard]] virtual HRESULT NewSdkMultiplexer() = 0;
  virtual int InitSdkStream(platform::codecsdk::BufferStream* output) = 0;
  virtual INT AudioStreamCount(INT channels) const = 0;
  // Settings, connection check and add call of one stream; logs its failure.
  [[nodiscard]] virtual HRESULT AddSdkStream(bool video, TeskCodecType codec, FifoBuf* fifo) = 0;
  [[nodiscard]] virtual HRESULT AfterStreams() { return S_OK; }
  virtual bool HasSdkMultiplexer() const = 0;
  // The done call's answer (0 success), and the free, of the SDK multiplexer.
  virtual int SdkDone() = 0;
  virtual void SdkFree() = 0;
  // Bytes the push counts for the subclass's queries.
  virtual void Counted(bool, UINT) {}
  virtual void ResetCounts() {}

  // Close's frame: the done call (runDone), the free, the writer, the FIFOs
  // and times; the first failure, the status word's included. A file that
  // was abandoned or failed is removed. Under the lock.
  [[nodiscard]] HRESULT CloseLocked(bool runDone, HRESULT result, bool abandoned = false);
  // The file writer's size; 0 without one. Under the lock.
  INT64 WriterSizeLocked() const;
  bool HasWriterLocked() const { return writer_ != nullptr; }
  [[nodiscard]] HRESULT Keep(HRESULT failure);
  void SetWatchdog(const wchar_t* text) { monitor_->SetStatus(text); }
  const std::wstring& CurrentPath() const { return files_.Prepared().Path(); }
  // The hidden file the current file is written to until it is finished.
  const std::wstring& WritingPath() const { return files_.Prepared().WritePath(); }

  const CTeskLog log_;
  const std::wstring name_;
  const platform::codecsdk::McCallbacks* Callbacks() const { return bridge_->Callbacks(); }

  std::mutex lock_;

 private:
  [[nodiscard]] HRESULT OpenLocked(ITeskVideoEncoder* video, ITeskAudioEncoder* audio);
  [[nodiscard]] HRESULT Push(bool video, INT index, INT64 time, const BYTE* data, UINT length);
  [[nodiscard]] HRESULT Fill(bool video, FifoBuf& fifo, const BYTE* data, UINT length);

  // The watchdog's texts of a stream's push and of its announcement.
  struct CallNames {
    CallNames(const std::wstring& name, const wchar_t* method);
    const std::wstring push;
    const std::wstring announce;
  };
  const CallNames videoCalls_;
  const CallNames audioCalls_;
  const std::shared_ptr<PollingClock> clock_;
  platform::ComPtr<IRovaLogger> sdkLogger_;
  std::unique_ptr<CMcCallbackBridge> bridge_;
  std::shared_ptr<CCallStatusMonitor> monitor_;
  OutputFileSeries files_;
  platform::ComPtr<ITeskVideoEncoder> video_;
  platform::ComPtr<ITeskAudioEncoder> audio_;
  FifoPtr videoFifo_;
  std::vector<FifoPtr> audioFifos_;
  OutputStreamTimes videoTimes_;
  OutputStreamTimes audioTimes_;
  std::shared_ptr<CMcFileWriter> writer_;
  std::atomic<HRESULT> status_{S_OK};
  std::atomic<HRESULT> error_{S_OK};
};
