/*
 * Makes an audio or video stream from the caller's record, passes samples on to its queue and
 * gives the consumer's held sample back at the end. Push hands a sample straight to the queue or,
 * for ADTS audio, to PushAdts, which walks the headers and puts one frame at a time. A full queue
 * stops that walk midway, and resume_ keeps the place for the repeated put.
 */
#include "ZemMuxer/queues/CMuxStream.h"

#include <algorithm>
#include <cstring>

#include "ZemMuxer/framework/MuxTrace.h"
#include "ZemMuxer/queues/AdtsHeader.h"
#include "ZemMuxer/queues/CMediaDataQueueImpl.h"
#include "ZemMuxer/queues/CSimpleFrameDataQueue.h"

namespace {

// The 7-byte header and at least one byte after it; a shorter stated length counts as damage.
constexpr std::uint32_t kSmallestFrame = 8;
constexpr std::size_t kHeaderBytes = 7;

// A zero numerator or denominator gives 1001/30000, about 0.0334 s; a rate of 25/1 gives 0.04 s.
double FrameSeconds(const tagZemVideoStreamInfo& video) {
  if (video.FrameRateNumerator == 0 || video.FrameRateDenominator == 0) return 1001.0 / 30000.0;
  return static_cast<double>(video.FrameRateDenominator) / video.FrameRateNumerator;
}

}  // namespace

std::shared_ptr<CMuxStream> CMuxStream::MakeVideo(const tagZemVideoStreamInfo& record, int number, bool frameJoining) {
  std::shared_ptr<CMuxStream> stream(new CMuxStream);
  stream->video_.Size = sizeof(tagZemVideoStreamInfo);
  stream->video_.Unused16 = -1;
  // Must follow the defaults: fields beyond the end of a shorter record keep them.
  std::memcpy(&stream->video_, &record, std::min<std::size_t>(record.Size, sizeof(tagZemVideoStreamInfo)));
  stream->kind_ = kVideo;
  stream->number_ = number;
  if (frameJoining) {
    stream->queue_ = std::make_unique<CSimpleFrameDataQueue>(FrameSeconds(stream->video_));
  } else {
    stream->queue_ = std::make_unique<CMediaDataQueueImpl>(kVideoQueue);
  }
  return stream;
}

std::shared_ptr<CMuxStream> CMuxStream::MakeAudio(const tagZemAudioStreamInfo& record, int number) {
  std::shared_ptr<CMuxStream> stream(new CMuxStream);
  stream->audio_.Size = sizeof(tagZemAudioStreamInfo);
  std::memcpy(&stream->audio_, &record, std::min<std::size_t>(record.Size, sizeof(tagZemAudioStreamInfo)));
  stream->kind_ = kAudio;
  stream->number_ = number;
  stream->queue_ = std::make_unique<CMediaDataQueueImpl>(kAudioQueue);
  return stream;
}

CMuxStream::~CMuxStream() { GiveBack(); }

void CMuxStream::GiveBack() {
  // On the way out: a sample the queue no longer counts as taken needs
  // nothing more.
  if (taken != nullptr) (void)queue_->UnlockData(taken);
  taken = nullptr;
  buffered = false;
}

HRESULT CMuxStream::Push(UMC::MediaData* sample) {
  std::lock_guard hold(pushLock_);
  if (IsAdts() && sample != nullptr && sample->BufferStart() != nullptr) return PushAdts(*sample);
  const HRESULT result = queue_->Put(sample);
  if (!IsAdts()) ++sampleCount_;
  return result;
}

HRESULT CMuxStream::PushAdts(UMC::MediaData& sample) {
  const std::uint8_t* const data = sample.DataStart();
  const std::uint64_t size = sample.DataSize();
  double t = sample.GetStartTime();
  if (!ReadAdtsHeader(data, size)) return E_INVALIDARG;
  // A repeated put is known by the same pointer, size and start time. If the queue was full at the
  // fourth frame, frames is 3: the walk passes three frames without putting them, still advancing
  // t and at, so the fourth gets its right time.
  const bool resuming = resume_.data == data && resume_.size == size && resume_.time == t;
  const std::uint32_t skip = resuming ? resume_.frames : 0;
  resume_ = {};

  std::uint32_t frames = 0;
  std::uint64_t at = 0;
  while (at + kHeaderBytes <= size) {
    const auto header = ReadAdtsHeader(data + at, size - at);
    if (!header || header->frameLength < kSmallestFrame || at + header->frameLength > size) {
      // Damaged or cut: the next byte pair that can start a header.
      std::uint64_t next = at + 1;
      while (next + kHeaderBytes <= size && !(data[next] == 0xFF && data[next + 1] >= 0xF0)) ++next;
      if (next + kHeaderBytes > size) {
        MuxTrace(L"not found next adts packet. at %.3f\n", t);
        return S_OK;
      }
      MuxTrace(L"found next adts packet. continue. at %.3f [%02x %02x %02x]\n", t, static_cast<int>(data[next]),
               static_cast<int>(data[next + 1]), static_cast<int>(data[next + 2]));
      at = next;
      continue;
    }
    if (frames >= skip) {
      UMC::MediaData frame;
      frame.AttachBuffer(const_cast<std::uint8_t*>(data + at), header->frameLength);
      frame.SetDataSize(header->frameLength);
      frame.SetTimes(t, 0);
      const HRESULT put = queue_->Put(&frame);
      // Only a full queue leaves a resume point; after another failure the same sample starts
      // again from its first frame.
      if (FAILED(put)) {
        if (put == E_OUTOFMEMORY) resume_ = {data, size, sample.GetStartTime(), frames};
        return put;
      }
      ++sampleCount_;
    }
    ++frames;
    const std::uint32_t rate = AdtsSamplingRate(header->samplingIndex);
    // A block is 1024 samples, so at 48000 Hz a frame with rawDataBlocks 0 moves t by about 0.0213
    // s. A negative t stays as it is for every frame.
    if (t >= 0 && rate != 0) t += (header->rawDataBlocks + 1) * 1024.0 / rate;
    at += header->frameLength;
  }
  return S_OK;
}
