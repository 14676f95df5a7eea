#pragma once
// The transport-stream output of a remux run through the codec SDK's MPEG-2
// multiplexer: one program, the video and audio streams fed through a FIFO
// each (64 MiB and 512 KiB rings), every access unit announced with its
// sample record, the file written through a 64 KiB seek writer. A split
// closes the file and opens the next numbered one with the same streams.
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

#include "TeskEncodeParam.h"
#include "TeskRemuxer/engine/ITeskRemuxMultiplexer.h"
#include "common/CMcCallbackBridge.h"
#include "common/FifoBuf.h"
#include "common/McFileWriter.h"
#include "common/TeskLog.h"
#include "platform/codecsdk/Mpeg2Mux.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Event.h"

class CMcMptsMultiplexer final : public platform::ComObject<ITeskRemuxMultiplexer> {
 public:
  // Milliseconds of a monotonic clock.
  using Clock = std::function<ULONGLONG()>;

  // stop is the run's manual-reset stop event (may be null).
  static HRESULT Create(ITeskRemuxMultiplexer** out, platform::Event* stop, ITeskLogger* logger);

  // A null clock is the system's tick count.
  CMcMptsMultiplexer(platform::Event* stop, ITeskLogger* logger, Clock clock = nullptr);
  ~CMcMptsMultiplexer() override;

  // containerParam is a TeskMptsContainerParam, or null for the defaults.
  HRESULT Open(const wchar_t* basePath, INT sequence, INT overwrite, const void* containerParam) override;
  HRESULT AddDemuxVideoInfo(INT mediaType, const void* video) override;
  HRESULT AddDemuxAudioInfo(INT mediaType, const void* audio) override;
  HRESULT SetVideoEsBuffer(const SAMPLE_INFO* sample, const BYTE* data, UINT length, UINT chunkFlags) override;
  HRESULT SetAudioEsBuffer(const SAMPLE_INFO* sample, const BYTE* data, UINT length) override;
  HRESULT Start() override { return S_OK; }
  HRESULT Close() override;
  HRESULT ResetForSplit() override;
  std::int64_t GetCurrentOutputFileSize() override;
  HRESULT GetCurrentOutputFilePath(const wchar_t** path) override;
  INT GetResultOutputFileCount() override;
  HRESULT GetResultOutputFilePath(INT index, const wchar_t** path) override;

 private:
  struct FifoFree {
    void operator()(FifoBuf* fifo) const { free_fifo_buf(fifo); }
  };
  using FifoPtr = std::unique_ptr<FifoBuf, FifoFree>;

  HRESULT AddStream(bool video, INT mediaType);
  HRESULT Put(bool video, const SAMPLE_INFO* sample, const BYTE* data, UINT length);

  const CTeskLog log_;
  platform::Event* const stop_;
  const Clock clock_;
  platform::ComPtr<IRovaLogger> sdkLogger_;
  std::unique_ptr<CMcCallbackBridge> bridge_;
  platform::codecsdk::Mpeg2Mux* handle_ = nullptr;
  FifoPtr videoFifo_;
  FifoPtr audioFifo_;
  INT videoType_ = 0;
  INT audioType_ = 0;
  std::wstring basePath_;
  INT sequence_ = 0;
  INT overwrite_ = 0;
  TeskMptsContainerParam container_{};
  std::wstring currentPath_;
  std::deque<std::wstring> results_;
  std::shared_ptr<CMcFileWriter> writer_;
  std::atomic<HRESULT> writerStatus_{S_OK};
};
