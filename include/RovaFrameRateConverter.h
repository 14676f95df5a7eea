#pragma once
// Turns a stream of pictures at one frame rate and field order into a stream
// at another. Each output takes the source picture that falls exactly on its
// time, or blends the two around it by their distance; interlaced output is
// built field by field from two times half an output frame apart.
// Threads: the synchronous converter converts on the pushing thread, one push at a time. The asynchronous one
// converts on its own thread ("FrameRateConvert ConvertThread"); QueuePushFrame and WaitDrained may be called
// from any thread, and its callback runs on the convert thread. Neither may be released from its callback.

#include "RovaVideoFrame.h"

// Delivers output picture index (counted from 0, 32 bits wide). The picture
// is the converter's one output picture, overwritten by the next output: a
// callee may write into it and copies what it keeps. value is the one pushed
// with the source picture at or before the output time. A failure is passed
// back from the push but does not stop further outputs.
using FrameRateConvertCallback = HRESULT (*)(UINT64 outputIndex, IRovaVideoFrame* picture, UINT64 value, void* context);

struct IRovaFrameRateConverter : IUnknown {
  // Adds the next source picture and delivers every output it completes.
  // On the asynchronous form only the convert thread pushes.
  // Returns the result of the last callback made (S_OK when none), or
  // E_INVALIDARG, nothing added, for a picture whose FourCC or size is not
  // the source format's or whose pixels cannot be read whole.
  [[nodiscard]] virtual HRESULT PushFrame(IRovaVideoFrame* frame, UINT64 value) noexcept = 0;
  // Delivers the outputs that remain up to the end of the last source
  // picture (its time plus one source frame), holding the last picture past
  // its time. The asynchronous form first waits until its queue is drained;
  // nothing may be queued while it flushes.
  // Returns the last callback's result, S_OK when none was made.
  [[nodiscard]] virtual HRESULT Flush() noexcept = 0;

 protected:
  ~IRovaFrameRateConverter() = default;
};
PLATFORM_INTERFACE_ID(IRovaFrameRateConverter, "7D618031-359E-4108-99BA-906A84E3477C");

// Flag of QueuePushFrame: a system-memory frame may hand its pixel buffer
// over instead of being copied; it receives a spare buffer in return.
constexpr UINT ROVA_QUEUE_PUSH_EXCHANGE_BUFFER = 0x1;

struct IRovaAsyncFrameRateConverter : IUnknown {
  // Copies the picture into one of 16 queue pictures, waiting for a free one,
  // and returns; the convert thread pushes it. E_INVALIDARG for a picture
  // PushFrame would refuse. E_NOTIMPL on a synchronous converter.
  [[nodiscard]] virtual HRESULT QueuePushFrame(IRovaVideoFrame* frame, UINT64 value, UINT flags) noexcept = 0;
  // Returns when every queued picture has been converted and its outputs
  // delivered.
  [[nodiscard]] virtual HRESULT WaitDrained() noexcept = 0;

 protected:
  ~IRovaAsyncFrameRateConverter() = default;
};
PLATFORM_INTERFACE_ID(IRovaAsyncFrameRateConverter, "402D6285-2A89-4282-99CE-2865977C3F9B");

// targetFrameRate packs the numerator (low 32 bits) and the denominator.
// outputFieldOrder: 0 top field first, 1 bottom field first, 2 progressive.
// E_INVALIDARG for a source or target rate without a positive frame
// duration in 27 MHz ticks; E_NOTIMPL for a source pixel format the
// converter cannot blend, or an interlaced source while no deinterlacer is
// available.
PLATFORM_EXPORT HRESULT CreateRovaFrameRateConverter(IRovaFrameRateConverter** out, IRovaVideoInfo* sourceFormat,
                                                     UINT64 targetFrameRate, INT outputFieldOrder,
                                                     FrameRateConvertCallback callback, void* context,
                                                     IRovaLogger* logger);
PLATFORM_EXPORT HRESULT CreateRovaAsyncFrameRateConverter(IRovaAsyncFrameRateConverter** out,
                                                          IRovaVideoInfo* sourceFormat, UINT64 targetFrameRate,
                                                          INT outputFieldOrder, FrameRateConvertCallback callback,
                                                          void* context, IRovaLogger* logger);
