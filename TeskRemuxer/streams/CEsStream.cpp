/*
 * Connects the FIFO's C-style write face to a stream object: InitOutput puts the stream's pointer
 * and two forwarding functions into the face, and these lead the demuxer's calls to Append and
 * AuxInfoCallback.
 */
#include "TeskRemuxer/streams/CEsStream.h"

#include <new>

#include "TeskRemuxer/streams/DemuxRecords.h"

using platform::codecsdk::BufferStream;

namespace {

// Valid only for a face InitOutput has set up, which stores the stream in reserved10.
CEsStream& StreamOf(BufferStream* face) { return *static_cast<CEsStream*>(face->reserved10); }

std::uint32_t ForwardCopy(BufferStream* face, std::uint8_t* data, std::uint32_t length) {
  return StreamOf(face).Append(data, length);
}

std::uint32_t ForwardAuxInfo(BufferStream* face, std::uint32_t offset, std::uint32_t identifier, void* data,
                             std::uint32_t size) {
  return StreamOf(face).AuxInfoCallback(offset, identifier, data, size);
}

}  // namespace

CEsStream::CEsStream(ITeskLogger* logger) : log_(logger) {}

CEsStream::~CEsStream() = default;

HRESULT CEsStream::InitOutput(INT mediaType, ITeskRemuxMultiplexer* multiplexer, std::uint32_t ringSize,
                              std::uint32_t margin) {
  if (!multiplexer) return E_POINTER;
  mediaType_ = mediaType;
  multiplexer_ = platform::ComPtr<ITeskRemuxMultiplexer>(multiplexer);
  fifo_.reset(new_fifo_buf(ringSize, margin));
  if (!fifo_) throw std::bad_alloc();
  fifo_->write.copy = &ForwardCopy;
  fifo_->write.auxInfo = &ForwardAuxInfo;
  fifo_->write.reserved10 = this;
  es_.Clear();
  return S_OK;
}

std::uint32_t CEsStream::Append(const std::uint8_t* data, std::uint32_t length) {
  es_.Append(data, length);
  return length;
}

void CEsStream::MarkShownRange(SAMPLE_INFO& sample) const {
  sample.bShownFromValid = startTime_ != kNoStart ? 1 : 0;
  // With start 5000 and offset 4000 the output is shown from 1000. The kNoStart and kNoCut markers
  // are never rebased, as subtracting from these extreme values could overflow.
  sample.rtShownFrom = startTime_ != kNoStart ? startTime_ - timeOffset_ : 0;
  sample.bShownUntilValid = cutTime_ != kNoCut ? 1 : 0;
  sample.rtShownUntil = cutTime_ != kNoCut ? cutTime_ - timeOffset_ : 0;
}

HRESULT CEsStream::KeepFailure(HRESULT hr) {
  if (hr == S_FALSE) ++leftOut_;
  // Only the first failure is kept; S_FALSE is positive and so never becomes the error status.
  if (hr < 0 && errorStatus_ >= 0) errorStatus_ = hr;
  return hr;
}
