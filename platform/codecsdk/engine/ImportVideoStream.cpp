// A video stream of the import library: pictures by frame index or time,
// decoded from the key picture they need. The frames of a time-stamp gap
// show the picture before it again.

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/codecsdk/engine/AvPictureCopy.h"
#include "platform/codecsdk/engine/AvPointers.h"
#include "platform/codecsdk/engine/FfmpegLog.h"
#include "platform/codecsdk/engine/ImportIndex.h"
#include "platform/codecsdk/engine/SharedLumaPool.h"
#include "platform/codecsdk/engine/UnreferencedPictures.h"
#include "platform/codecsdk/engine/VideoDecoderStream.h"
#include "platform/codecsdk/records/VideoDecoderRecords.h"

namespace platform::codecsdk {
namespace {

struct CodecContextFree {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct ConverterFree {
  void operator()(UccConverter* converter) const { FreeUccConverter(converter); }
};

// What a stream's pictures are copied with, and the pool they are decoded
// into to be lent, shared with the pictures it keeps for its caller.
struct PictureCopier {
  std::unique_ptr<UccConverter, ConverterFree> converter;
  AvPictureResize resize;
  std::shared_ptr<SharedLumaPool> pool;

  int Copy(const AVFrame& picture, const McFrameDescriptor& frame) {
    return CopyAvPicture(converter.get(), resize, picture, frame) == 0 ? kImportOk : kImportFailed;
  }
  bool Lend(const AVFrame& picture, McPictureLoan& loan) { return pool->Lend(picture, loan); }
};

// The decoder's own picture, referenced: the decoder writes no picture
// anything still refers to.
class KeptPicture final : public ImportPicture {
 public:
  KeptPicture(AvFramePtr picture, std::shared_ptr<PictureCopier> copier)
      : picture_(std::move(picture)), copier_(std::move(copier)) {}

  int CopyTo(const McFrameDescriptor& frame) override { return copier_->Copy(*picture_, frame); }
  bool LendTo(McPictureLoan& loan) override { return copier_->Lend(*picture_, loan); }

 private:
  const AvFramePtr picture_;
  const std::shared_ptr<PictureCopier> copier_;
};

class ImportVideoStream final : public ImportStream, public ImportInputHolder {
 public:
  ImportVideoStream(ImportFileAccess& access, const ImportStreamEntry& entry)
      : access_(access), entry_(entry), track_(entry.video) {
    access_.holders.insert(this);
  }
  ~ImportVideoStream() override { access_.holders.erase(this); }

  void ReleaseInput() override {
    Forget();
    shown_.reset();
    shownPicture_ = -1;
    route_.reset();
    decoder_.reset();
    input_.reset();
  }

  int Seek(ImportSeekRecord& record, const ImportDecodeRequest* request, ImportFrameInfo* info) override {
    std::int32_t picture = 0;
    switch (record.mode) {
      case kImportSeekIndex:
      case kImportPositionIndex:
        if (record.position < 0 || record.position >= FrameCount()) return kImportEndOfStream;
        picture = track_.grid.PictureOf(static_cast<std::int32_t>(record.position));
        break;
      case kImportSeekTime:
      case kImportPositionTime:
        picture = PictureAtTime(record.position);
        if (picture < 0) return kImportEndOfStream;
        break;
      default:
        return kImportFailed;
    }
    if (record.mode == kImportPositionIndex || record.mode == kImportPositionTime) {
      const std::int32_t key = track_.keyOfPicture[static_cast<std::size_t>(picture)];
      record.position = record.mode == kImportPositionIndex ? track_.grid.FirstFrameOf(key) : TimeOf(key);
      if (info) info->timeStamp = TimeOf(key);
      return kImportOk;
    }
    if (!request || !Wants(*request)) {
      if (info) info->timeStamp = TimeOf(picture);
      return kImportOk;
    }
    const int result = Show(picture, *request, /*continuing=*/false);
    if (result != kImportOk) return result;
    deliveredFrame_ =
        record.mode == kImportSeekIndex ? static_cast<std::int32_t>(record.position) : track_.grid.LastFrameOf(picture);
    if (info) info->timeStamp = TimeOf(picture);
    return result;
  }

  int GetNext(const ImportDecodeRequest& request, ImportFrameInfo& info) override {
    const std::int32_t frame = deliveredFrame_ + 1;
    if (frame >= FrameCount()) return kImportEndOfStream;
    const std::int32_t picture = track_.grid.PictureOf(frame);
    const bool continuing = delivered_ >= 0 && !draining_;
    // A picture passed over is left in the decoder's way: the next picture
    // asked for decodes past it, and leaves it out when nothing refers to it.
    if (!Wants(request) && (continuing || picture == delivered_)) {
      delivered_ = picture;
      deliveredFrame_ = frame;
      info.timeStamp = TimeOf(picture);
      return kImportOk;
    }
    const int result = Show(picture, request, continuing);
    if (result != kImportOk) return result;
    deliveredFrame_ = frame;
    info.timeStamp = TimeOf(picture);
    return result;
  }

 private:
  static bool Wants(const ImportDecodeRequest& request) { return request.frame || request.kept; }

  // The picture lent or copied to the request's frame and kept for it, as
  // it asks.
  int Deliver(const AVFrame& picture, const ImportDecodeRequest& request) {
    const bool lent = request.loan && copier_->Lend(picture, *request.loan);
    if (!lent && request.frame && copier_->Copy(picture, *request.frame) != kImportOk) return kImportFailed;
    if (request.kept) {
      AvFramePtr reference(av_frame_clone(&picture));
      if (!reference) return kImportFailed;
      *request.kept = std::make_shared<KeptPicture>(std::move(reference), copier_);
    }
    return kImportOk;
  }

  std::int32_t FrameCount() const { return track_.grid.FrameCount(static_cast<std::int32_t>(track_.pts.size())); }
  std::int32_t Count() const { return static_cast<std::int32_t>(track_.pts.size()); }

  std::int64_t TimeOf(std::int32_t picture) const {
    return av_rescale_q(track_.pts[static_cast<std::size_t>(picture)], entry_.timeBase, kImportTicks);
  }

  // The picture shown at a time (a hundredth of a picture early counts), the
  // first before the first one, -1 after the last one has ended.
  std::int32_t PictureAtTime(std::int64_t time) const {
    const std::int64_t period = av_rescale_q(track_.frameDuration, entry_.timeBase, kImportTicks);
    const std::int64_t pts = av_rescale_q(time + period / 100, kImportTicks, entry_.timeBase);
    const auto after = std::upper_bound(track_.pts.begin(), track_.pts.end(), pts);
    if (after == track_.pts.begin()) return 0;
    const auto picture = static_cast<std::int32_t>(after - track_.pts.begin() - 1);
    if (picture == Count() - 1 && pts >= track_.pts.back() + track_.frameDuration) return -1;
    return picture;
  }

  void Forget() {
    delivered_ = -1;
    deliveredFrame_ = -1;
    nextPacket_ = -1;
    draining_ = false;
  }

  // A threaded decoder serves every request; one of a single thread serves
  // seeks until the stream is read on.
  bool EnsureDecoder(bool threaded) {
    if (!input_ && FAILED(access_.OpenStreamInput(entry_, track_.packets, input_))) return false;
    if (decoder_ && (threaded_ || !threaded)) return true;
    route_.reset();
    decoder_.reset();
    const AVCodec* codec = avcodec_find_decoder(entry_.parameters->codec_id);
    if (!codec) return false;
    if (!packet_) packet_.reset(av_packet_alloc());
    if (!picture_) picture_.reset(av_frame_alloc());
    if (!copier_) {
      copier_ = std::make_shared<PictureCopier>();
      copier_->converter.reset(NewUccConverter(access_.callbacks));
      copier_->pool = SharedLumaPool::Create();
    }
    if (!packet_ || !picture_ || !copier_->converter || !copier_->pool) return false;
    // Only a decoder that opened is kept: the next call tries again rather
    // than decoding with a half-made one.
    std::unique_ptr<AVCodecContext, CodecContextFree> decoder(avcodec_alloc_context3(codec));
    if (!decoder || avcodec_parameters_to_context(decoder.get(), entry_.parameters.get()) < 0) return false;
    auto route = std::make_unique<FfmpegLogRoute>(decoder.get(), access_.callbacks);
    decoder->pkt_timebase = entry_.timeBase;
    copier_->pool->InstallOn(decoder.get());
    // Each frame thread delays the first picture after a seek, and starting
    // them costs more than the one picture a seek often asks (the open's
    // check of the decoder): a seek decodes on one thread. Reading on takes
    // as many threads as the other decoders; libavcodec's own choice takes
    // one per core.
    decoder->thread_count = threaded ? DecodeThreadCount() : 1;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return false;
    decoder_ = std::move(decoder);
    route_ = std::move(route);
    threaded_ = threaded;
    return true;
  }

  // Decodes on until `picture` comes out and delivers it as the request asks.
  int DecodeTo(std::int32_t picture, const ImportDecodeRequest& request) {
    const std::int64_t want = track_.pts[static_cast<std::size_t>(picture)];
    for (;;) {
      const int received = avcodec_receive_frame(decoder_.get(), picture_.get());
      if (received == 0) {
        const std::int64_t pts = picture_->pts != AV_NOPTS_VALUE ? picture_->pts : picture_->best_effort_timestamp;
        if (pts == want) {
          const int delivered = Deliver(*picture_, request);
          KeepShown(picture);
          av_frame_unref(picture_.get());
          if (delivered != kImportOk) return kImportFailed;
          delivered_ = picture;
          return kImportOk;
        }
        av_frame_unref(picture_.get());
        if (pts > want) return kImportFailed;
        continue;
      }
      if (received == AVERROR_EOF) return kImportEndOfStream;
      if (received != AVERROR(EAGAIN)) return kImportFailed;
      if (draining_) return kImportEndOfStream;
      const int read = nextPacket_ < 0 ? AVERROR_EOF : ReadOwnPacketIfNeeded();
      if (read == AVERROR_INVALIDDATA) {
        nextPacket_ = -1;
        return kImportFailed;
      }
      if (read != 0) {
        draining_ = true;
        avcodec_send_packet(decoder_.get(), nullptr);
        continue;
      }
      // The decoder hands on the index's times, which the demuxer may not
      // have known for this packet.
      if (nextPacket_ < static_cast<std::int32_t>(track_.packets.Packets().size())) {
        packet_->pts = track_.packets.Packets()[static_cast<std::size_t>(nextPacket_)].pts;
        packet_->dts = track_.packets.Packets()[static_cast<std::size_t>(nextPacket_)].dts;
      }
      // A picture shown before the one wanted that nothing refers to would
      // only be decoded to be thrown away.
      if (skipUnreferenced_ && packet_->pts != AV_NOPTS_VALUE && packet_->pts < want &&
          unreferenced_.IsUnreferenced(*packet_)) {
        packetPending_ = false;
        continue;
      }
      const int sent = avcodec_send_packet(decoder_.get(), packet_.get());
      if (sent < 0 && sent != AVERROR(EAGAIN) && sent != AVERROR_INVALIDDATA) return kImportFailed;
      // A packet the decoder could not take yet is offered again.
      if (sent != AVERROR(EAGAIN)) packetPending_ = false;
    }
  }

  // packet_ holds the next packet to send when one is pending; otherwise the
  // next one is read.
  int ReadOwnPacketIfNeeded() {
    if (packetPending_) return 0;
    const int result = input_->ReadNext(nextPacket_ + 1, packet_.get());
    if (result != 0) return result;
    ++nextPacket_;
    // The index ends before a picture the file holds only part of.
    if (nextPacket_ >= track_.packets.Count()) return AVERROR_EOF;
    // A packet the index does not know ends the read: its pictures would be
    // taken for others.
    if (!track_.packets.Matches(nextPacket_, *packet_) && !GrownSinceIndexed(nextPacket_, *packet_))
      return AVERROR_INVALIDDATA;
    packetPending_ = true;
    return 0;
  }

  // A file still being written holds more than the index read at open: its
  // last packet, which the end of the file cut short then, now reads whole.
  bool GrownSinceIndexed(std::int32_t index, const AVPacket& packet) const {
    if (index != track_.packets.Count() - 1) return false;
    const ImportPacketMark& mark = track_.packets.Packets()[static_cast<std::size_t>(index)];
    return packet.size > mark.size && (mark.position < 0 || mark.position == packet.pos);
  }

  // The key packet a picture decodes from: the last one at or before its
  // packet in decode order that is not shown after it. The search stops at
  // lowest, which it returns when no such packet lies above it.
  std::int32_t KeyPacketOf(std::int32_t picture, std::int32_t lowest) const {
    const auto& packets = track_.packets.Packets();
    const std::int64_t pts = track_.pts[static_cast<std::size_t>(picture)];
    std::int32_t key = track_.packetOfPicture[static_cast<std::size_t>(picture)];
    while (key > lowest &&
           !(packets[static_cast<std::size_t>(key)].key && packets[static_cast<std::size_t>(key)].pts <= pts))
      --key;
    return key;
  }

  // The frames of a gap show its picture again: it is kept once decoded.
  void KeepShown(std::int32_t picture) {
    if (!track_.grid.HasGaps()) return;
    if (!shown_) shown_.reset(av_frame_alloc());
    if (!shown_) return;
    av_frame_unref(shown_.get());
    shownPicture_ = av_frame_ref(shown_.get(), picture_.get()) == 0 ? picture : -1;
  }

  int Show(std::int32_t picture, const ImportDecodeRequest& request, bool continuing) {
    if (Wants(request) && picture == shownPicture_) return Deliver(*shown_, request);
    return Fetch(picture, request, continuing);
  }

  int Fetch(std::int32_t picture, const ImportDecodeRequest& request, bool continuing) {
    // The threaded decoder that replaces a single-threaded one starts from
    // the key packet, as after a seek.
    const bool replacing = continuing && decoder_ && !threaded_;
    if (!EnsureDecoder(continuing)) return kImportFailed;
    // Decoding on is cheaper than a seek unless the key packet lies beyond
    // the decoder's next packet: the packets between would be decoded for
    // nothing.
    if (continuing && !replacing) {
      const std::int32_t nextToSend = std::max(0, packetPending_ ? nextPacket_ : nextPacket_ + 1);
      if (KeyPacketOf(picture, nextToSend) <= nextToSend) {
        skipUnreferenced_ = true;
        const int result = DecodeTo(picture, request);
        skipUnreferenced_ = false;
        if (result == kImportOk) return result;
      }
    }
    const std::int32_t start = KeyPacketOf(picture, 0);
    // A seek that lands where the index's times do not lead is tried again
    // by reading from the start, where the packets come as they were counted.
    // The first try passes over the pictures nothing refers to; without
    // them, a decoder that learns how far its stream reorders only from the
    // pictures it sees may hand on a later picture before the one wanted,
    // so the tries after it decode every picture.
    struct Try {
      bool fromStart;
      bool skipUnreferenced;
    };
    int result = kImportFailed;
    for (const Try attempt : {Try{false, true}, Try{false, false}, Try{true, false}}) {
      Forget();
      avcodec_flush_buffers(decoder_.get());
      if (!input_->ReadTo(start, attempt.fromStart, packet_.get())) continue;
      nextPacket_ = start;
      packetPending_ = true;
      skipUnreferenced_ = attempt.skipUnreferenced;
      result = DecodeTo(picture, request);
      skipUnreferenced_ = false;
      if (result != kImportFailed) return result;
    }
    return result;
  }

  ImportFileAccess& access_;
  const ImportStreamEntry& entry_;
  const ImportVideoTrack& track_;
  std::unique_ptr<ImportStreamInput> input_;
  std::unique_ptr<AVCodecContext, CodecContextFree> decoder_;
  bool threaded_ = false;
  std::unique_ptr<FfmpegLogRoute> route_;
  AvPacketPtr packet_;
  AvFramePtr picture_;
  AvFramePtr shown_;
  std::int32_t shownPicture_ = -1;
  std::shared_ptr<PictureCopier> copier_;
  const UnreferencedPackets unreferenced_{*entry_.parameters};
  bool skipUnreferenced_ = false;
  std::int32_t delivered_ = -1;
  std::int32_t deliveredFrame_ = -1;
  std::int32_t nextPacket_ = -1;
  bool packetPending_ = false;
  bool draining_ = false;
};

}  // namespace

std::unique_ptr<ImportStream> NewImportVideoStream(ImportFileAccess& access, const ImportStreamEntry& entry) {
  return std::make_unique<ImportVideoStream>(access, entry);
}

}  // namespace platform::codecsdk
