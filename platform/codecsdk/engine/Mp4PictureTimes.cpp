/*
 * Finds when the n-th shown picture is presented from two sources: the sample index, walked once
 * at construction to count the shown samples in front of each sync sample, and packets read on
 * demand. TimeOf picks the group and calls ReadGroup, which takes the input's lock and turn,
 * seeks, and sorts times until the wanted one can no longer change. The group kept between calls
 * is not guarded by that lock, so calls on one object must not overlap.
 */
#include "platform/codecsdk/engine/Mp4PictureTimes.h"

#include <algorithm>
#include <new>

#include "platform/codecsdk/engine/AvPointers.h"
#include "platform/codecsdk/engine/Mp4SampleIndex.h"
#include "platform/com/Boundary.h"

namespace platform::codecsdk {

namespace {

constexpr AVRational kTicks27MHz{1, 27'000'000};

}  // namespace

// The member order matters: input_ is declared ahead of shift_, whose initializer reads through
// it.
Mp4PictureTimes::Mp4PictureTimes(std::shared_ptr<Mp4SharedInput> input, AVStream* stream)
    : input_(std::move(input)), stream_(stream), shift_(Mp4TimeShift(*input_->Format())) {
  const int entries = avformat_index_get_entries_count(stream_);
  for (int entry = 0; entry < entries; ++entry) {
    const AVIndexEntry& sample = *avformat_index_get_entry(stream_, entry);
    // A stream that does not begin with a sync sample is read from its
    // first sample.
    if (entry == 0 || (sample.flags & AVINDEX_KEYFRAME)) syncs_.push_back({entry, shown_});
    // Counted after the push, so a sync sample's shownBefore leaves out the sample itself. Five
    // shown samples with keyframes at entries 0 and 3 give {0, 0} and {3, 3}, and shown_ ends at
    // 5.
    if (!(sample.flags & AVINDEX_DISCARD_FRAME)) ++shown_;
  }
}

HRESULT Mp4PictureTimes::Open(const ExternalIo& io, const wchar_t* path, std::int32_t stream, AVIOInterruptCB interrupt,
                              ReadFailureCB readFailure, std::unique_ptr<Mp4PictureTimes>& out) {
  std::unique_ptr<ExternalIoInput> input;
  const HRESULT hr =
      GuardResult([&] { return ExternalIoInput::Open(io, path, kMp4Formats, interrupt, readFailure, input); });
  if (FAILED(hr)) return hr;
  return GuardResult([&] { return Open(std::make_shared<Mp4SharedInput>(std::move(input)), stream, out); });
}

HRESULT Mp4PictureTimes::Open(std::shared_ptr<Mp4SharedInput> input, std::int32_t stream,
                              std::unique_ptr<Mp4PictureTimes>& out) {
  return GuardResult([&] {
    if (!input) return E_INVALIDARG;
    AVFormatContext* format = input->Format();
    if (stream < 0 || static_cast<unsigned>(stream) >= format->nb_streams) return E_INVALIDARG;
    // The constructor is private, so make_unique cannot reach it. The stream pointer stays valid
    // after the move because the new object keeps the input alive.
    out.reset(new Mp4PictureTimes(std::move(input), format->streams[stream]));
    return S_OK;
  });
}

HRESULT Mp4PictureTimes::TimeOf(std::int64_t picture, std::int64_t& time) {
  if (picture < 0 || picture >= shown_) return E_INVALIDARG;
  // The last sync sample with no more shown pictures decoded before it.
  const auto after =
      std::upper_bound(syncs_.begin(), syncs_.end(), picture,
                       [](std::int64_t wanted, const SyncSample& sync) { return wanted < sync.shownBefore; });
  // The first entry has shownBefore 0 and picture is not negative, so after lies past begin. With
  // shownBefore values of 0, 30 and 60, picture 45 gives sync 1 and rank 15.
  const auto sync = static_cast<std::size_t>(after - syncs_.begin() - 1);
  const std::int64_t rank = picture - syncs_[sync].shownBefore;
  const auto known = [&] {
    return groupSync_ == sync && rank < static_cast<std::int64_t>(groupTimes_.size()) &&
           (groupComplete_ || groupTimes_[static_cast<std::size_t>(rank)] <= groupLimit_);
  };
  if (!known()) {
    const HRESULT hr = ReadGroup(sync, rank);
    if (FAILED(hr)) return hr;
    if (!known()) return E_FAIL;
  }
  time = groupTimes_[static_cast<std::size_t>(rank)];
  return S_OK;
}

HRESULT Mp4PictureTimes::ReadGroup(std::size_t sync, std::int64_t rank) {
  // Marked empty until the read succeeds, so a failure midway leaves no partial group for known()
  // to accept.
  groupSync_ = SIZE_MAX;
  groupTimes_.clear();
  groupComplete_ = false;
  AvPacketPtr packet(av_packet_alloc());
  if (!packet) return E_OUTOFMEMORY;
  const std::int64_t start = avformat_index_get_entry(stream_, syncs_[sync].entry)->timestamp;
  const std::lock_guard hold(input_->Lock());
  // Each group is read from a seek, wherever another reader left the input.
  input_->TakeTurn(this, stream_->index);
  const HRESULT sought = SeekTo(start, packet.get());
  if (sought != S_OK) return FAILED(sought) ? sought : E_FAIL;
  for (;;) {
    const std::int64_t decoded = av_rescale_q(packet->dts, stream_->time_base, kTicks27MHz) + shift_;
    // No picture decoded from here on is shown before it is decoded.
    if (packet->dts != AV_NOPTS_VALUE && rank < static_cast<std::int64_t>(groupTimes_.size()) &&
        groupTimes_[static_cast<std::size_t>(rank)] <= decoded) {
      // Counted in frames, take samples (dts, pts) of (0,1), (1,4), (2,2), (3,3) and rank 1: at
      // dts 3 the sorted times are 1, 2, 4, so 2 is final and the limit is 3. Rank 2 is not yet
      // known, as the 3 still belongs in front of the 4.
      groupLimit_ = decoded;
      break;
    }
    if (!(packet->flags & AV_PKT_FLAG_DISCARD)) {
      const std::int64_t shown = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
      const std::int64_t ticks = av_rescale_q(shown, stream_->time_base, kTicks27MHz) + shift_;
      groupTimes_.insert(std::upper_bound(groupTimes_.begin(), groupTimes_.end(), ticks), ticks);
    }
    const int read = ReadPacket(packet.get());
    if (read == AVERROR_EOF) {
      groupComplete_ = true;
      break;
    }
    if (read < 0) return read == AVERROR_EXIT ? E_ABORT : E_FAIL;
  }
  groupSync_ = sync;
  return S_OK;
}

int Mp4PictureTimes::ReadPacket(AVPacket* packet) {
  // Released first because callers pass in the packet they last read.
  av_packet_unref(packet);
  for (;;) {
    const int read = av_read_frame(input_->Format(), packet);
    if (read < 0 || packet->stream_index == stream_->index) return read;
    av_packet_unref(packet);
  }
}

HRESULT Mp4PictureTimes::SeekTo(std::int64_t decodeTime, AVPacket* packet) {
  // A seek may land a few samples early; one that lands late is tried
  // again from the stream's first sample.
  const std::int64_t first = avformat_index_get_entry(stream_, 0)->timestamp;
  for (const std::int64_t from : {decodeTime, first}) {
    if (av_seek_frame(input_->Format(), stream_->index, from, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0)
      return E_FAIL;
    int read = ReadPacket(packet);
    // A packet without a dts counts as early, since AV_NOPTS_VALUE is the smallest 64-bit value,
    // and is read past.
    if (read >= 0 && packet->dts > decodeTime) continue;
    while (read >= 0 && packet->dts < decodeTime) read = ReadPacket(packet);
    if (read == AVERROR_EXIT) return E_ABORT;
    return read < 0 || packet->dts != decodeTime ? E_FAIL : S_OK;
  }
  return E_FAIL;
}

}  // namespace platform::codecsdk
