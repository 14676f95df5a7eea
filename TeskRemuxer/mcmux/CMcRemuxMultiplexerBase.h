#pragma once
// What the remux outputs through the codec SDK's multiplexers share: the
// video and audio streams with a FIFO each (64 MiB and 512 KiB rings),
// every access unit announced with its sample record and read by the SDK
// where it lies, or copied through the FIFO when it is longer than the
// ring, the file written behind, in 1 MiB buffers, by a seek writer
// (common/codecsdk/McFileWriter.h).
// A split closes the file and opens the next numbered one with the same
// streams; a stream that file does not take fails the split and removes the
// file. The subclass names the SDK calls. Each file is written under a
// hidden name beside its own and takes its name only when finished: a
// failed or abandoned file is removed, and an old file of the name stays
// (common/engines/PreparedOutputFile.h).
// A full FIFO is waited on in 1 ms steps until the run's stop event is set
// (the put answers 1) or 60 s pass without progress (0x80046102). A write
// failure of the writer is answered by every later put and by Close.
//
// Threads: every call comes from the engine's remux thread.

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "TeskRemuxer/engine/ITeskRemuxMultiplexer.h"
#include "common/codecsdk/CMcCallbackBridge.h"
#include "common/codecsdk/FifoBuf.h"
#include "common/codecsdk/McFileWriter.h"
#include "common/engines/PreparedOutputFile.h"
#include "common/log/TeskLog.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Event.h"

class CMcRemuxMultiplexerBase : public platform::ComObject<ITeskRemuxMultiplexer> {
 public:
  // Milliseconds of a monotonic clock.
  using Clock = std::function<ULONGLONG()>;

  HRESULT Open(const wchar_t* basePath, INT sequence, INT overwrite, const void* containerParam) noexcept override;
  HRESULT AddDemuxVideoInfo(INT mediaType, const void* video) noexcept override;
  HRESULT AddDemuxAudioInfo(INT mediaType, const void* audio) noexcept override;
  HRESULT SetVideoEsBuffer(const SAMPLE_INFO* sample, const BYTE* data, UINT length, UINT chunkFlags) noexcept override;
  HRESULT SetAudioEsBuffer(const SAMPLE_INFO* sample, const BYTE* data, UINT length) noexcept override;
  HRESULT Start() noexcept override { return S_OK; }
  HRESULT ResetForSplit() noexcept override;
  std::int64_t GetCurrentOutputFileSize() noexcept override;
  HRESULT GetCurrentOutputFilePath(const wchar_t** path) noexcept override;
  INT GetResultOutputFileCount() noexcept override;
  HRESULT GetResultOutputFilePath(INT index, const wchar_t** path) noexcept override;

 protected:
  // name is the class name of the log texts; stop the run's manual-reset
  // stop event (may be null); a null clock is the system's tick count.
  CMcRemuxMultiplexerBase(const wchar_t* name, platform::Event* stop, ITeskLogger* logger, Clock clock);

  // Keeps the caller's container record (null: the defaults).
  virtual void KeepContainer(const void* containerParam) = 0;
  // The container record handed to the next file's Open.
  virtual const void* Container() const = 0;
  // "mp4Mux" or "mpegOutMP2Mux", the start of the SDK's call names.
  virtual const wchar_t* SdkPrefix() const = 0;
  // Settings, check and creation of the SDK multiplexer; logs its failure.
  [[nodiscard]] virtual HRESULT NewSdkMultiplexer(const std::wstring& path) = 0;
  // 0 on success.
  virtual int InitSdkStream(platform::codecsdk::BufferStream* output) = 0;
  [[nodiscard]] virtual HRESULT AfterInit() { return S_OK; }
  // Logs its failure.
  [[nodiscard]] virtual HRESULT AddSdkStream(bool video, INT mediaType, FifoBuf* fifo) = 0;
  virtual bool HasSdkMultiplexer() const noexcept = 0;
  // The unit's record before it is announced, and its bytes once taken.
  virtual void PrepareSample(SAMPLE_INFO&) {}
  virtual void Counted(UINT) {}

  // Frees the FIFOs and releases the writer (which writes out and closes
  // the file); the writer's failure outranks result. The file takes its
  // name when it was not abandoned and nothing failed; else it is removed.
  [[nodiscard]] HRESULT ReleaseOutput(HRESULT result, bool abandoned);
  std::int64_t WriterSize() const noexcept;
  // The output's name, and the hidden file written until it is finished.
  const std::wstring& CurrentPath() const { return prepared_.Path(); }
  const std::wstring& WritingPath() const { return prepared_.WritePath(); }
  [[nodiscard]] HRESULT WriterStatus() const { return writerStatus_; }
  const platform::codecsdk::McCallbacks* Callbacks() const { return bridge_->Callbacks(); }

  const CTeskLog log_;

 private:
  struct FifoFree {
    void operator()(FifoBuf* fifo) const { free_fifo_buf(fifo); }
  };
  using FifoPtr = std::unique_ptr<FifoBuf, FifoFree>;

  [[nodiscard]] HRESULT AddStream(bool video, INT mediaType);
  [[nodiscard]] HRESULT Put(bool video, const SAMPLE_INFO* sample, const BYTE* data, UINT length, UINT chunkFlags);

  const std::wstring name_;
  platform::Event* const stop_;
  const Clock clock_;
  platform::ComPtr<IRovaLogger> sdkLogger_;
  std::unique_ptr<CMcCallbackBridge> bridge_;
  FifoPtr videoFifo_;
  FifoPtr audioFifo_;
  INT videoType_ = 0;
  INT audioType_ = 0;
  std::wstring basePath_;
  INT sequence_ = 0;
  INT overwrite_ = 0;
  PreparedOutputFile prepared_;
  std::deque<std::wstring> results_;
  std::shared_ptr<CMcFileWriter> writer_;
  std::atomic<HRESULT> writerStatus_{S_OK};
};
