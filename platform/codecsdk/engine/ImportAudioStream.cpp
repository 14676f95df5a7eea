// An audio stream of the import library: interleaved PCM by sample index or
// time, decoded from a little before the position so that the decoder's
// overlap and reservoir are filled when the first wanted sample comes out.

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/codecsdk/engine/AudioDecoderChoice.h"
#include "platform/codecsdk/engine/AvPointers.h"
#include "platform/codecsdk/engine/FfmpegLog.h"
#include "platform/codecsdk/engine/ImportIndex.h"
#include "platform/codecsdk/engine/ImportSampleConversion.h"

namespace platform::codecsdk {
namespace {

struct CodecContextFree {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};

// How far before a position decoding starts.
constexpr AVRational kPreRoll = {1, 2};

// A stream that starts years late has times whose differences and products
// with a rate do not fit in 64 bits: they are worked in 128 and held to the
// 64-bit range.
std::int64_t Held(__int128 value) {
  return static_cast<std::int64_t>(
      std::clamp<__int128>(value, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()));
}

// value from units of `from` to units of `to`, rounded as av_rescale_q
// rounds.
std::int64_t RescaleHeld(__int128 value, AVRational from, AVRational to) {
  const __int128 numerator = static_cast<__int128>(from.num) * to.den;
  const __int128 denominator = static_cast<__int128>(from.den) * to.num;
  if (denominator <= 0) return 0;
  const __int128 half = denominator / 2;
  return Held(value >= 0 ? (value * numerator + half) / denominator : (value * numerator - half) / denominator);
}

class ImportAudioStream final : public ImportStream, public ImportInputHolder {
 public:
  ImportAudioStream(ImportFileAccess& access, const ImportStreamEntry& entry)
      : access_(access),
        entry_(entry),
        rate_(static_cast<int>(entry.info.audio.samplesPerSec)),
        channels_(entry.info.audio.channels),
        bytesPerSample_(entry.audio.outputBits / 8),
        blockAlign_(static_cast<std::size_t>(channels_ * bytesPerSample_)) {
    access_.holders.insert(this);
  }
  ~ImportAudioStream() override { access_.holders.erase(this); }

  void ReleaseInput() override {
    next_ = -1;
    packetPending_ = false;
    pendingStart_ = pendingEnd_ = 0;
    route_.reset();
    decoder_.reset();
    input_.reset();
  }

  int Seek(ImportSeekRecord& record, const ImportDecodeRequest* request, ImportFrameInfo* info) override {
    // Sample indexes count from time 0, as the stream's times do.
    std::int64_t sample = record.position - StartIndex();
    if (record.mode == kImportSeekTime || record.mode == kImportPositionTime) {
      sample = RescaleHeld(__int128{record.position} - StartTime(), kImportTicks, {1, rate_});
    } else if (record.mode != kImportSeekIndex && record.mode != kImportPositionIndex) {
      return kImportFailed;
    }
    sample = std::max<std::int64_t>(sample, 0);
    if (sample >= entry_.info.total) return kImportEndOfStream;
    if (record.mode == kImportPositionIndex || record.mode == kImportPositionTime) {
      record.position = record.mode == kImportPositionIndex ? sample + StartIndex() : TimeOf(sample);
      return kImportOk;
    }
    if (!EnsureInput() || !PositionAt(sample)) return kImportFailed;
    if (!request) {
      if (info) info->timeStamp = TimeOf(sample);
      return kImportOk;
    }
    ImportFrameInfo delivered;
    const int result = Deliver(*request, delivered);
    if (info) *info = delivered;
    return result;
  }

  int GetNext(const ImportDecodeRequest& request, ImportFrameInfo& info) override {
    if (next_ < 0) {
      ImportSeekRecord start;
      return Seek(start, &request, &info);
    }
    return Deliver(request, info);
  }

 private:
  std::int64_t StartTime() const { return RescaleHeld(entry_.audio.startPts, entry_.timeBase, kImportTicks); }
  std::int64_t StartIndex() const { return av_rescale_rnd(StartTime(), rate_, kImportTicks.den, AV_ROUND_ZERO); }
  std::int64_t TimeOf(std::int64_t sample) const {
    return Held(__int128{StartTime()} + RescaleHeld(sample, {1, rate_}, kImportTicks));
  }

  bool EnsureInput() {
    if (!input_ && FAILED(access_.OpenStreamInput(entry_, entry_.audio.packets, input_))) return false;
    if (!packet_) packet_.reset(av_packet_alloc());
    if (!frame_) frame_.reset(av_frame_alloc());
    return packet_ && frame_;
  }

  // A decoder of its own for each seek: libavcodec's flush leaves parts of
  // the AAC decoder where the reads before left them, the shape of the last
  // frame's window, which the next frame's follows on from, and the noise
  // generator of the bands coded as noise. A file's first frame would then
  // differ from a decode from the start, and the noise each time the same
  // place is read.
  bool OpenDecoder() {
    route_.reset();
    decoder_.reset();
    const AVCodec* codec = AudioDecoderOf(entry_.parameters->codec_id);
    if (!codec) return false;
    // Only a decoder that opened is kept, never a half-made one.
    std::unique_ptr<AVCodecContext, CodecContextFree> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), entry_.parameters.get()) < 0) return false;
    auto route = std::make_unique<FfmpegLogRoute>(decoder.get(), access_.callbacks);
    decoder->pkt_timebase = entry_.timeBase;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return false;
    decoder_ = std::move(decoder);
    route_ = std::move(route);
    return true;
  }

  // Decodes from a little before `sample` until the PCM in pending_ starts
  // at it.
  bool PositionAt(std::int64_t sample) {
    const std::vector<ImportPacketMark>& packets = entry_.audio.packets.Packets();
    const std::int64_t target = entry_.audio.startPts + av_rescale_q(sample, {1, rate_}, entry_.timeBase);
    const std::int64_t preRoll = av_rescale_q(1, kPreRoll, entry_.timeBase);
    std::int32_t start = 0;
    for (std::int32_t i = 0; i < entry_.audio.packets.Count(); ++i) {
      if (packets[static_cast<std::size_t>(i)].pts > target - preRoll) break;
      start = i;
    }
    for (const bool fromStart : {false, true}) {
      next_ = -1;
      pendingStart_ = pendingEnd_ = 0;
      if (!OpenDecoder()) break;
      draining_ = false;
      if (!input_->ReadTo(start, fromStart, packet_.get())) continue;
      nextPacket_ = start;
      packetPending_ = true;
      placing_ = true;
      while (next_ < 0 || next_ + PendingFrames() <= sample) {
        if (!DecodeMore()) break;
      }
      if (next_ >= 0 && next_ <= sample && next_ + PendingFrames() > sample) {
        Drop(sample - next_);
        return true;
      }
    }
    next_ = -1;
    return false;
  }

  std::int64_t PendingFrames() const { return static_cast<std::int64_t>((pendingEnd_ - pendingStart_) / blockAlign_); }

  void Drop(std::int64_t frames) {
    pendingStart_ += static_cast<std::size_t>(frames) * blockAlign_;
    if (pendingStart_ == pendingEnd_) pendingStart_ = pendingEnd_ = 0;
    next_ += frames;
  }

  int Deliver(const ImportDecodeRequest& request, ImportFrameInfo& info) {
    if (!request.pcm || request.count < 0) return kImportFailed;
    if (next_ >= entry_.info.total) return kImportEndOfStream;
    const std::int64_t first = next_;
    const std::int64_t wanted = std::min<std::int64_t>(request.count, entry_.info.total - next_);
    std::int64_t frames = 0;
    // Decoded frames go straight into the caller's buffer; only the part of
    // one that runs past the request waits in pending_ for the next.
    for (;;) {
      const std::int64_t take = std::min(PendingFrames(), wanted - frames);
      if (take > 0) {
        std::memcpy(At(request.pcm, frames), pending_.data() + pendingStart_,
                    static_cast<std::size_t>(take) * blockAlign_);
        Drop(take);
        frames += take;
      }
      if (frames == wanted || !ReceiveFrame()) break;
      const int direct = static_cast<int>(std::min<std::int64_t>(frame_->nb_samples, wanted - frames));
      InterleaveImportSamples(*frame_, 0, direct, channels_, bytesPerSample_, At(request.pcm, frames));
      frames += direct;
      next_ += direct;
      Append(direct);
      av_frame_unref(frame_.get());
    }
    if (frames == 0) return kImportEndOfStream;
    info.timeStamp = TimeOf(first);
    info.sampleFrames = static_cast<std::int32_t>(frames);
    return kImportOk;
  }

  std::uint8_t* At(std::uint8_t* pcm, std::int64_t frames) const {
    return pcm + static_cast<std::size_t>(frames) * blockAlign_;
  }

  // Appends one decoded frame's PCM; false at the end or on a failure.
  bool DecodeMore() {
    if (!ReceiveFrame()) return false;
    Append(0);
    av_frame_unref(frame_.get());
    return true;
  }

  // Receives the next frame whose samples can be delivered into frame_;
  // false at the end or on a failure.
  bool ReceiveFrame() {
    for (;;) {
      const int received = avcodec_receive_frame(decoder_.get(), frame_.get());
      if (received == 0) {
        if (PlaceFrame()) return true;
        av_frame_unref(frame_.get());
        continue;
      }
      if (received != AVERROR(EAGAIN) || draining_) return false;
      if (!packetPending_) {
        if (input_->ReadNext(nextPacket_ + 1, packet_.get()) < 0) {
          draining_ = true;
          avcodec_send_packet(decoder_.get(), nullptr);
          continue;
        }
        // A packet the index does not know would put its samples in the
        // wrong place.
        if (!entry_.audio.packets.Matches(++nextPacket_, *packet_)) return false;
      }
      // The decoder places the PCM by the index's times.
      const ImportPacketMark& mark = entry_.audio.packets.Packets()[static_cast<std::size_t>(nextPacket_)];
      packet_->pts = mark.pts;
      packet_->dts = mark.dts;
      const int sent = avcodec_send_packet(decoder_.get(), packet_.get());
      if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) return false;
      packetPending_ = sent == AVERROR(EAGAIN);
    }
  }

  // Whether frame_ has samples to deliver; the first frame after a seek also
  // says where next_ lies.
  bool PlaceFrame() {
    if (frame_->nb_samples <= 0) return false;
    if (placing_) {
      // The first PCM after a seek is placed by its time stamp; what follows
      // continues it sample by sample, as a straight decode would.
      const std::int64_t pts = frame_->pts != AV_NOPTS_VALUE ? frame_->pts : frame_->best_effort_timestamp;
      if (pts == AV_NOPTS_VALUE) return false;
      next_ = av_rescale_q_rnd(pts - entry_.audio.startPts, entry_.timeBase, {1, rate_},
                               static_cast<AVRounding>(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
      placing_ = false;
    }
    return frame_->ch_layout.nb_channels == channels_ &&
           IsImportSampleFormat(static_cast<AVSampleFormat>(frame_->format));
  }

  // Appends the PCM of frame_ from its sample frame `first` on.
  void Append(int first) {
    const int count = frame_->nb_samples - first;
    if (count <= 0) return;
    const std::size_t bytes = static_cast<std::size_t>(count) * blockAlign_;
    // Only growth fills the buffer with zeros, which the samples replace.
    if (pending_.size() < pendingEnd_ + bytes) pending_.resize(pendingEnd_ + bytes);
    InterleaveImportSamples(*frame_, first, count, channels_, bytesPerSample_, pending_.data() + pendingEnd_);
    pendingEnd_ += bytes;
  }

  ImportFileAccess& access_;
  const ImportStreamEntry& entry_;
  const int rate_;
  const int channels_;
  const int bytesPerSample_;
  const std::size_t blockAlign_;
  std::unique_ptr<ImportStreamInput> input_;
  std::unique_ptr<AVCodecContext, CodecContextFree> decoder_;
  std::unique_ptr<FfmpegLogRoute> route_;
  AvPacketPtr packet_;
  AvFramePtr frame_;
  // The PCM decoded and not yet delivered, its bytes pendingStart_ to
  // pendingEnd_ - 1, starting at sample next_; both go back to 0 when it is
  // all delivered, so the buffer does not creep.
  std::vector<std::uint8_t> pending_;
  std::size_t pendingStart_ = 0;
  std::size_t pendingEnd_ = 0;
  std::int64_t next_ = -1;
  // The index's packet that packet_ holds or was read last.
  std::int32_t nextPacket_ = -1;
  bool packetPending_ = false;
  bool placing_ = false;
  bool draining_ = false;
};

}  // namespace

std::unique_ptr<ImportStream> NewImportAudioStream(ImportFileAccess& access, const ImportStreamEntry& entry) {
  return std::make_unique<ImportAudioStream>(access, entry);
}

}  // namespace platform::codecsdk
