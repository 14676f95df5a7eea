#pragma once

#include <array>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "RovaFrameRateConverter.h"
#include "RovaStretch.h"
#include "RovaThreadPool.h"
#include "RovaTool/converters/FrameRowGeometry.h"
#include "RovaTool/converters/RowBlender.h"
#include "common/log/RovaLog.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Event.h"

// Makes the scaler that deinterlaces one field of an interlaced source.
using RovaStretchFactory = HRESULT (*)(IRovaStretch** out, IRovaLogger* logger);

class CRovaFrameRateConverter final
    : public platform::ComObject<IRovaFrameRateConverter, IRovaAsyncFrameRateConverter> {
 public:
  struct Settings {
    IRovaVideoInfo* sourceFormat;
    UINT64 targetFrameRate;
    INT outputFieldOrder;
    FrameRateConvertCallback callback;
    void* context;
    // Null when no scaler is at hand: interlaced sources are then refused.
    RovaStretchFactory deinterlacers;
  };

  [[nodiscard]] static HRESULT Create(IRovaFrameRateConverter** out, const Settings& settings, IRovaLogger* logger);
  [[nodiscard]] static HRESULT CreateAsync(IRovaAsyncFrameRateConverter** out, const Settings& settings,
                                           IRovaLogger* logger);

  CRovaFrameRateConverter(bool asynchronous, const Settings& settings, IRovaLogger* logger);
  ~CRovaFrameRateConverter() override;

  HRESULT PushFrame(IRovaVideoFrame* frame, UINT64 value) noexcept override;
  HRESULT Flush() noexcept override;

  HRESULT QueuePushFrame(IRovaVideoFrame* frame, UINT64 value, UINT flags) noexcept override;
  HRESULT WaitDrained() noexcept override;

 private:
  struct SRC_FRAME_RESERVOIR {
    INT64 time = 0;
    platform::ComPtr<IRovaVideoFrame> picture;
    UINT64 value = 0;
  };

  // Deinterlaces one pushed interlaced frame into one progressive picture on
  // a pool thread, each task with a scaler of its own.
  struct PARALLEL_INTERPOLATE_PARAM {
    platform::Event done{platform::Event::ResetMode::Manual};
    platform::ComPtr<IRovaStretch> scaler;
    IRovaVideoFrame* source = nullptr;
    IRovaVideoFrame* destination = nullptr;
    INT method = 0;

    static DWORD Run(void* context);
  };

  enum class Rows { Whole, Even, Odd };

  [[nodiscard]] HRESULT Initialise(const Settings& settings);
  [[nodiscard]] HRESULT CreateDeinterlacers(RovaStretchFactory factory);
  [[nodiscard]] HRESULT StartConvertThread();
  [[nodiscard]] HRESULT Push(IRovaVideoFrame* frame, UINT64 value, UINT flags);
  void RunConvertThread();

  [[nodiscard]] HRESULT CheckPicture(IRovaVideoFrame* frame);
  [[nodiscard]] HRESULT AppendDeinterlaced(IRovaVideoFrame* frame, UINT64 value, INT64 time);
  [[nodiscard]] HRESULT AppendCopy(IRovaVideoFrame* frame, UINT64 value, INT64 time, UINT flags);
  [[nodiscard]] HRESULT FillHeldPicture();
  [[nodiscard]] HRESULT TakeSpare(SRC_FRAME_RESERVOIR& entry);
  [[nodiscard]] HRESULT CopyPicture(IRovaVideoFrame* from, IRovaVideoFrame* to, UINT flags);
  void ExchangeBuffers(IRovaSystemMemoryVideoFrame* giver, IRovaSystemMemoryVideoFrame* taker);

  [[nodiscard]] HRESULT GenerateOutputs(INT64 flushEnd);
  UINT64 SampleOutput(INT64 time);
  UINT64 Sample(INT64 time, Rows rows);
  void Trim();

  SRC_FRAME_RESERVOIR TakeFreePicture();

  const bool asynchronous_;
  CRovaLog log_;
  platform::ComPtr<IRovaVideoInfo> sourceFormat_;
  platform::ComPtr<IRovaVideoInfo> outputFormat_;
  FrameRowGeometry geometry_{};
  INT sourceFieldOrder_ = 0;
  const UINT64 targetFrameRate_;
  const INT outputFieldOrder_;
  const FrameRateConvertCallback callback_;
  void* const context_;
  INT64 sourceDuration_ = 0;
  INT64 outputDuration_ = 0;
  INT64 nextOutputTime_ = 0;
  INT64 sourceIndex_ = 0;
  UINT outputIndex_ = 0;

  std::deque<SRC_FRAME_RESERVOIR> reservoir_;
  std::deque<SRC_FRAME_RESERVOIR> spares_;
  // During a push, the pushed frame whose pixels the last reservoir picture
  // still waits for.
  IRovaVideoFrame* unfilled_ = nullptr;
  platform::ComPtr<IRovaVideoFrame> outputPicture_;
  RowBlender blender_{0, false};

  std::array<std::unique_ptr<PARALLEL_INTERPOLATE_PARAM>, 2> deinterlacers_;
  // Released before the tasks, so no worker outlives them.
  platform::ComPtr<IRovaThreadPool> pool_;

  // Asynchronous form: the lock guards the two queues and the stop only;
  // queueMoved_ is told whenever either queue or the stop changes.
  std::mutex queueLock_;
  std::condition_variable queueMoved_;
  std::deque<SRC_FRAME_RESERVOIR> pending_;
  std::deque<SRC_FRAME_RESERVOIR> free_;
  bool stopping_ = false;
  std::thread convertThread_;
};
