#pragma once
// What the video and audio streams share: the FIFO whose write face the
// demuxer writes one elementary stream into, the buffer that collects each
// access unit (the face's copy lands there, not in the ring), the
// multiplexer the units go to, the time offset taken off every valid time,
// the last start time handled and the first failure of the multiplexer.
// The face's auxiliary-information call reaches AuxInfoCallback.
//
// Threads: everything runs on the engine's remux thread; no locks.

#include <cstdint>
#include <memory>
#include <vector>

#include "TeskRemuxer/engine/ITeskRemuxMultiplexer.h"
#include "TeskRemuxer/streams/CEsBuffer.h"
#include "common/codecsdk/FifoBuf.h"
#include "common/log/TeskLog.h"
#include "platform/com/ComPtr.h"

class CEsStream {
 public:
  virtual ~CEsStream();
  CEsStream(const CEsStream&) = delete;
  CEsStream& operator=(const CEsStream&) = delete;

  // The face to register with the demuxer as this stream's output; null
  // before a successful Init.
  platform::codecsdk::BufferStream* WriteFace() { return fifo_ ? &fifo_->write : nullptr; }

  // No cut: every unit is delivered.
  static constexpr std::int64_t kNoCut = INT64_MAX;
  static constexpr std::int64_t kNoStart = INT64_MIN;

  void SetTimeOffset(std::int64_t offset) { timeOffset_ = offset; }
  // A unit whose valid start time lies at or after the cut time is not
  // delivered: the run ends before it.
  void SetCutTime(std::int64_t cut) { cutTime_ = cut; }
  // The time from which the output is shown: units shown before it go out
  // only to decode the later ones.
  void SetStartTime(std::int64_t start) { startTime_ = start; }
  // Marks the sample with the start and the cut on its rebased time line.
  void MarkShownRange(SAMPLE_INFO& sample) const;
  std::int64_t CurrentTime() const { return currentTime_; }
  void SetCurrentTime(std::int64_t time) { currentTime_ = time; }
  [[nodiscard]] HRESULT ErrorStatus() const { return errorStatus_; }
  // The units the multiplexer did not take (damaged, or out of order).
  std::uint64_t LeftOut() const { return leftOut_; }
  INT MediaType() const { return mediaType_; }
  // Before the next file of a split: nothing collected, no offset, no time yet.
  void ResetForSplit() {
    es_.Clear();
    timeOffset_ = 0;
    currentTime_ = -1;
  }

  // The write face's copy: collects the unit's bytes, answers the length.
  std::uint32_t Append(const std::uint8_t* data, std::uint32_t length);
  // What the face's copy does, for a source engine that read the unit into
  // an array of its own: the array is taken over instead of copied. Answers
  // an array the engine may read its next unit into (CEsBuffer::Adopt).
  std::vector<std::uint8_t> TakeUnit(std::vector<std::uint8_t>&& bytes) { return es_.Adopt(std::move(bytes)); }
  // Always 0 to the demuxer.
  virtual std::uint32_t AuxInfoCallback(std::uint32_t offset, std::uint32_t identifier, const void* record,
                                        std::uint32_t size) = 0;

 protected:
  explicit CEsStream(ITeskLogger* logger);

  // Holds the multiplexer and makes the FIFO with the given ring and margin.
  [[nodiscard]] HRESULT InitOutput(INT mediaType, ITeskRemuxMultiplexer* multiplexer, std::uint32_t ringSize,
                                   std::uint32_t margin);
  // A negative result becomes the error status when none is kept yet; a
  // unit not taken (S_FALSE) is counted.
  HRESULT KeepFailure(HRESULT hr);

  CTeskLog log_;
  INT mediaType_ = 0;
  platform::ComPtr<ITeskRemuxMultiplexer> multiplexer_;
  CEsBuffer es_;
  std::int64_t timeOffset_ = 0;
  std::int64_t currentTime_ = -1;
  std::int64_t cutTime_ = kNoCut;
  std::int64_t startTime_ = kNoStart;

 private:
  struct FifoDeleter {
    void operator()(FifoBuf* fifo) const { free_fifo_buf(fifo); }
  };
  std::unique_ptr<FifoBuf, FifoDeleter> fifo_;
  HRESULT errorStatus_ = S_OK;
  std::uint64_t leftOut_ = 0;
};
