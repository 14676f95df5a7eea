/*
 * Compressed bytes go in through a stream's copy callback, and decoded pictures come out through
 * commands to its auxInfo callback, with libavcodec doing the decoding. A parser cuts the bytes
 * into units, or a whole unit bypasses it; each is submitted to the decoder, and the pictures it
 * yields wait in a queue. A decode step moves the front of that queue into the current picture,
 * which further commands copy, lend, or reference in two side slots. Time, hidden and whole-unit
 * marks must be set before the bytes they describe, and they hold until set again.
 */
#include "platform/codecsdk/engine/VideoDecoderStream.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <climits>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "platform/codecsdk/engine/AvPictureCopy.h"
#include "platform/codecsdk/engine/AvPointers.h"
#include "platform/codecsdk/engine/FfmpegLog.h"
#include "platform/codecsdk/engine/SharedLumaPool.h"
#include "platform/codecsdk/engine/UccConverter.h"
#include "platform/codecsdk/formats/StartCode.h"
#include "platform/codecsdk/records/VideoDecoderRecords.h"

namespace platform::codecsdk {
namespace {

// Time stamps count a 27 MHz clock: one second is 27000000 and a picture at 25 per second lasts
// 1080000.
constexpr AVRational kTicks = {1, 27000000};
// An empty window: no time is both at least 0 and at most -1, so the test in Submit fails for all
// of them.
constexpr McTimeWindow kNothingSkipped = {0, -1};
// The parser carries a unit's byte position along with its time, from the
// bytes fed to the unit it cuts; here that position tells a hidden unit.
constexpr std::int64_t kHiddenPosition = 1;

struct CodecContextDeleter {
  // libavcodec wants the address of the pointer and nulls it; that touches just this by-value
  // copy.
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct ParserDeleter {
  void operator()(AVCodecParserContext* parser) const { av_parser_close(parser); }
};
struct ConverterDeleter {
  void operator()(UccConverter* converter) const { FreeUccConverter(converter); }
};

// The stream handed out is a member whose implementation pointer leads back here, so the object
// must stay at one address for as long as the stream is used.
class VideoDecoder {
 public:
  VideoDecoder(AVCodecID codec, const McCallbacks* callbacks) : codec_(codec), callbacks_(callbacks) {
    stream_.copy = &Copy;
    stream_.auxInfo = &AuxInfo;
    stream_.done = &Done;
    stream_.implementation = this;
  }

  // After false the object is good only for destruction; its members release whatever was already
  // made.
  bool Open() {
    const AVCodec* decoder = avcodec_find_decoder(codec_);
    if (!decoder) return false;
    context_.reset(avcodec_alloc_context3(decoder));
    packet_.reset(av_packet_alloc());
    converter_.reset(NewUccConverter(callbacks_));
    takenConverter_.reset(NewUccConverter(callbacks_));
    if (!context_ || !packet_ || !converter_ || !takenConverter_) return false;
    route_ = std::make_unique<FfmpegLogRoute>(context_.get(), callbacks_);
    // Thread count, time base and the picture pool must be in place before avcodec_open2, which
    // sets up the decoder's threads from the context.
    context_->thread_count = DecodeThreadCount();
    context_->pkt_timebase = kTicks;
    pool_ = SharedLumaPool::Create();
    if (!pool_) return false;
    pool_->InstallOn(context_.get());
    if (avcodec_open2(context_.get(), decoder, nullptr) < 0) return false;
    return ResetParser();
  }

  BufferStream* Stream() { return &stream_; }

 private:
  static VideoDecoder* Of(BufferStream* stream) { return static_cast<VideoDecoder*>(stream->implementation); }

  static std::uint32_t Copy(BufferStream* stream, std::uint8_t* data, std::uint32_t bytes) {
    return Of(stream)->Feed(data, bytes);
  }

  static std::uint32_t AuxInfo(BufferStream* stream, std::uint32_t, std::uint32_t command, void* data,
                               std::uint32_t size) {
    return Of(stream)->Command(command, data, size);
  }

  static void Done(BufferStream*, int) {}

  // Drops the bytes of a unit the old parser had not finished. The decoder and the queued pictures
  // are left alone.
  bool ResetParser() {
    parser_.reset(av_parser_init(codec_));
    firstPacketPending_ = true;
    firstTime_ = AV_NOPTS_VALUE;
    return parser_ != nullptr;
  }

  // A fresh parser loses the time of the unit that starts at its very first
  // byte; that unit began with the first bytes fed.
  std::int64_t PacketTime() {
    std::int64_t time = parser_->pts;
    if (firstPacketPending_ && time == AV_NOPTS_VALUE) time = firstTime_;
    // Cleared by the first unit even when it had a time, so a later unit without one stays
    // without. Call this once for each unit cut.
    firstPacketPending_ = false;
    return time;
  }

  // Returns the bytes taken, which fall short of those given after a parser error. No data or zero
  // bytes means the end of the stream, and then the result is a count of pictures instead.
  std::uint32_t Feed(const std::uint8_t* data, std::uint32_t bytes) {
    if (!data || bytes == 0) return Drain();
    drained_ = false;
    if (nextWhole_) return SendWholeUnit(data, bytes);
    // The parsers read a little past their input; the caller's bytes have no
    // such margin.
    if (firstPacketPending_ && firstTime_ == AV_NOPTS_VALUE) firstTime_ = nextTime_;
    padded_.assign(data, data + bytes);
    padded_.resize(bytes + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    std::uint32_t taken = 0;
    while (taken < bytes) {
      std::uint8_t* packet = nullptr;
      int packetSize = 0;
      // One feed can end a unit and begin another: of 1000 bytes the first call might use 300 and
      // return a unit, the second use 700 and return none. That tail waits in the parser for the
      // next feed or Drain.
      const int used = av_parser_parse2(parser_.get(), context_.get(), &packet, &packetSize, padded_.data() + taken,
                                        static_cast<int>(bytes - taken), nextTime_, AV_NOPTS_VALUE,
                                        nextHidden_ ? kHiddenPosition : -1);
      if (used < 0) {
        error_ = true;
        break;
      }
      taken += static_cast<std::uint32_t>(used);
      // The packet points into memory of the parser or padded_, so it has to be submitted before
      // the next parse call.
      if (packetSize > 0) SendPacket(packet, packetSize, PacketTime(), parser_->pos == kHiddenPosition);
      // Neither input used nor a unit returned would repeat forever.
      if (used == 0 && packetSize == 0) break;
    }
    return taken;
  }

  // The unit in a packet of its own, which the decoder then holds by
  // reference instead of copying it once more.
  std::uint32_t SendWholeUnit(const std::uint8_t* data, std::uint32_t bytes) {
    av_packet_unref(packet_.get());
    // av_new_packet takes an int and adds the padding to it, so the sum must still fit.
    if (bytes > static_cast<std::uint32_t>(INT_MAX - AV_INPUT_BUFFER_PADDING_SIZE) ||
        av_new_packet(packet_.get(), static_cast<int>(bytes)) < 0) {
      error_ = true;
      return 0;
    }
    std::memcpy(packet_->data, data, bytes);
    Submit(nextTime_, nextHidden_);
    return bytes;
  }

  // Ends the stream: the parser's last unit and every picture still in the
  // decoder join the queue. The count of pictures waiting.
  std::uint32_t Drain() {
    // Asking again only recounts the queue, until a new feed or a flush clears the mark.
    if (!drained_) {
      std::uint8_t* packet = nullptr;
      int packetSize = 0;
      // No input tells the parser the stream has ended, so it releases the unit whose end it was
      // waiting for.
      av_parser_parse2(parser_.get(), context_.get(), &packet, &packetSize, nullptr, 0, AV_NOPTS_VALUE, AV_NOPTS_VALUE,
                       -1);
      if (packetSize > 0) SendPacket(packet, packetSize, PacketTime(), parser_->pos == kHiddenPosition);
      // A null packet makes the decoder give up the pictures it holds back for reordering. It must
      // follow the parser's last unit, as the decoder accepts nothing after it until flushed.
      avcodec_send_packet(context_.get(), nullptr);
      ReceivePictures();
      drained_ = true;
    }
    return static_cast<std::uint32_t>(queue_.size());
  }

  void SendPacket(std::uint8_t* data, int size, std::int64_t time, bool hidden) {
    // Also resets the flags, without which a hidden unit's discard mark would carry over to this
    // one. The bytes are borrowed and must stay valid until Submit returns.
    av_packet_unref(packet_.get());
    packet_->data = data;
    packet_->size = size;
    Submit(time, hidden);
  }

  // Decodes the unit packet_ holds.
  void Submit(std::int64_t time, bool hidden) {
    KeepParameterSet(packet_->data, packet_->size);
    packet_->pts = time;
    // libavcodec decodes the packet and drops its picture.
    if (hidden) packet_->flags |= AV_PKT_FLAG_DISCARD;
    // MPEG-2 alone: libavcodec's other decoders may count what they pass
    // over when they order their output.
    if (codec_ == AV_CODEC_ID_MPEG2VIDEO) {
      // Both ends of the window count. A unit without a time is decoded in full, since nothing
      // shows that it lies inside.
      const bool skip = time != AV_NOPTS_VALUE && time >= skipped_.first && time <= skipped_.last;
      context_->skip_frame = skip ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
    }
    for (;;) {
      const int sent = avcodec_send_packet(context_.get(), packet_.get());
      // The decoder's output is full and it did not take the packet; once its pictures are
      // received the same packet is sent again.
      if (sent == AVERROR(EAGAIN)) {
        ReceivePictures();
        continue;
      }
      // End of file only says that draining has begun, so it is not reported as an error.
      if (sent < 0 && sent != AVERROR_EOF) error_ = true;
      break;
    }
    ReceivePictures();
  }

  void ReceivePictures() {
    for (;;) {
      // Each picture needs a frame of its own because the queue takes ownership; the one left over
      // when receiving stops is freed here.
      AvFramePtr frame(av_frame_alloc());
      if (!frame) {
        error_ = true;
        return;
      }
      const int received = avcodec_receive_frame(context_.get(), frame.get());
      if (received < 0) {
        // EAGAIN means the decoder wants more input and EOF that it is drained; both are the
        // normal end of this loop.
        if (received != AVERROR(EAGAIN) && received != AVERROR_EOF) error_ = true;
        return;
      }
      queue_.push_back(std::move(frame));
    }
  }

  // Keeps the last sequence parameter set of an H.264 or HEVC unit.
  void KeepParameterSet(const std::uint8_t* data, int size) {
    if (codec_ == AV_CODEC_ID_MPEG2VIDEO) return;
    const auto end = static_cast<std::size_t>(size);
    const int spsType = codec_ == AV_CODEC_ID_H264 ? 7 : 33;
    const std::span<const std::uint8_t> stream(data, end);
    for (std::size_t code = FindStartCode(stream, 0); code < end;) {
      const std::size_t start = code + 3;
      // Moved on before the type is checked, so that passing over a unit still advances the scan.
      // It is also where this unit ends.
      code = FindStartCode(stream, start);
      // A start code in the very last bytes has no header byte to read.
      if (start >= end) break;
      // An H.264 header of 0x67 gives 0x67 & 0x1F = 7; an HEVC one of 0x42 gives 0x42 >> 1 = 33.
      const int type = codec_ == AV_CODEC_ID_H264 ? (data[start] & 0x1F) : ((data[start] >> 1) & 0x3F);
      if (type != spsType) continue;
      // A parameter set ends in its stop bit, so zero bytes after it lead
      // the next start code or pad the stream.
      std::size_t last = code;
      while (last > start && data[last - 1] == 0) --last;
      // Stored with its header but without the start code, replacing the set before it.
      parameterSet_.assign(data + start, data + last);
    }
  }

  std::uint32_t DecodeStep() {
    // Released first, so after an error or an empty queue there is no current picture to copy.
    current_.reset();
    // An error is reported once and ahead of waiting pictures, which stay queued for the next
    // steps.
    if (error_) {
      error_ = false;
      return kVideoStateError;
    }
    if (queue_.empty()) return 0;
    current_ = std::move(queue_.front());
    queue_.pop_front();
    // A picture whose packet had no time falls back on libavcodec's estimate, which may be missing
    // too.
    currentTime_ = current_->pts != AV_NOPTS_VALUE ? current_->pts : current_->best_effort_timestamp;
    return kVideoStatePictureReady;
  }

  std::uint32_t CopyPicture(const McFrameDescriptor& descriptor) {
    // The current picture stays, so it can be copied again; 1 means there is none.
    return current_ ? CopyAvPicture(converter_.get(), resize_, *current_, descriptor) : 1;
  }

  std::uint32_t KeepPicture() {
    if (!current_) return 1;
    // A clone adds a reference to the same pixels, so the picture outlives later decode steps
    // without being copied. An earlier kept picture is let go.
    kept_.reset(av_frame_clone(current_.get()));
    return kept_ ? 0 : 1;
  }

  std::uint32_t CopyKeptPicture(const McFrameDescriptor& descriptor) {
    // Moved out first, so the slot is emptied whether or not the copy succeeds.
    const AvFramePtr kept = std::move(kept_);
    return kept ? CopyAvPicture(converter_.get(), resize_, *kept, descriptor) : 1;
  }

  // Reads the current picture, so it must stay in step with decoding; only the copy that follows
  // is independent of it.
  std::uint32_t TakePicture() {
    if (!current_) return 1;
    taken_.reset(av_frame_clone(current_.get()));
    return taken_ ? 0 : 1;
  }

  // Touches nothing the decoding does: the taken picture, referenced, and
  // a converter of its own.
  std::uint32_t CopyTakenPicture(const McFrameDescriptor& descriptor) {
    const AvFramePtr taken = std::move(taken_);
    return taken ? CopyAvPicture(takenConverter_.get(), takenResize_, *taken, descriptor) : 1;
  }

  // Lends the picture when its buffer, size and layout let an NV12 frame of
  // the loan's stride take it; false leaves everything as it was.
  bool LendPicture(const AVFrame& picture, McPictureLoan& loan) { return pool_ && pool_->Lend(picture, loan); }

  std::uint32_t LendCurrentPicture(McPictureLoan& loan) { return current_ && LendPicture(*current_, loan) ? 0 : 1; }

  // A kept or taken picture lent is let go, as its copy would.
  std::uint32_t LendHeldPicture(AvFramePtr& held, McPictureLoan& loan) {
    // A refused loan leaves the picture held, so the caller can still copy it.
    if (!held || !LendPicture(*held, loan)) return 1;
    held.reset();
    return 0;
  }

  std::uint32_t Sequence(const McSequenceRecord** out) {
    // The size is unknown until the decoder has seen a sequence header or been given one.
    if (context_->width <= 0 || context_->height <= 0) return 1;
    sequence_ = {};
    sequence_.width = static_cast<std::uint32_t>(context_->width);
    sequence_.height = static_cast<std::uint32_t>(context_->height);
    const AVRational sar = context_->sample_aspect_ratio;
    if (sar.num > 0 && sar.den > 0) {
      // The shape of the whole picture, not of a sample, and not reduced: 720x576 with samples of
      // 16:15 gives 11520 to 8640, which is 4:3.
      sequence_.aspectX = static_cast<std::uint32_t>(context_->width * sar.num);
      sequence_.aspectY = static_cast<std::uint32_t>(context_->height * sar.den);
    }
    *out = &sequence_;
    return 0;
  }

  // Returns 0 for done and 1 for refused, except that a decode step returns its state. Records are
  // handed out as pointers to members, so a later command or feed can change what they point to.
  std::uint32_t Command(std::uint32_t command, void* data, std::uint32_t size) {
    switch (command) {
      case kVideoSetTimeStamp:
        if (!data || size < sizeof nextTime_) return 1;
        std::memcpy(&nextTime_, data, sizeof nextTime_);
        return 0;
      case kVideoSetHidden:
        if (!data || size < 1) return 1;
        nextHidden_ = *static_cast<const std::uint8_t*>(data) != 0;
        return 0;
      case kVideoSetWholeUnit:
        if (!data || size < 1) return 1;
        nextWhole_ = *static_cast<const std::uint8_t*>(data) != 0;
        return 0;
      case kVideoDecodeStep:
        return DecodeStep();
      // Hands out the address of the time, or null when there is no current picture or it has no
      // time.
      case kVideoGetTimeStamp:
        if (!data) return 1;
        *static_cast<const std::int64_t**>(data) = current_ && currentTime_ != AV_NOPTS_VALUE ? &currentTime_ : nullptr;
        return 0;
      case kVideoCopyPicture:
        if (!data || size < sizeof(McFrameDescriptor)) return 1;
        return CopyPicture(*static_cast<const McFrameDescriptor*>(data));
      case kVideoKeepPicture:
        return KeepPicture();
      case kVideoCopyKeptPicture:
        if (!data || size < sizeof(McFrameDescriptor)) return 1;
        return CopyKeptPicture(*static_cast<const McFrameDescriptor*>(data));
      case kVideoTakePicture:
        return TakePicture();
      case kVideoCopyTakenPicture:
        if (!data || size < sizeof(McFrameDescriptor)) return 1;
        return CopyTakenPicture(*static_cast<const McFrameDescriptor*>(data));
      case kVideoLendPicture:
        if (!data || size < sizeof(McPictureLoan)) return 1;
        return LendCurrentPicture(*static_cast<McPictureLoan*>(data));
      case kVideoLendKeptPicture:
        if (!data || size < sizeof(McPictureLoan)) return 1;
        return LendHeldPicture(kept_, *static_cast<McPictureLoan*>(data));
      case kVideoLendTakenPicture:
        if (!data || size < sizeof(McPictureLoan)) return 1;
        return LendHeldPicture(taken_, *static_cast<McPictureLoan*>(data));
      // Applies to units submitted from now on; pictures already queued are not affected.
      case kVideoSkipUnreferenced:
        if (!data || size < sizeof skipped_) return 1;
        std::memcpy(&skipped_, data, sizeof skipped_);
        return 0;
      case kVideoGetSequence:
        return data ? Sequence(static_cast<const McSequenceRecord**>(data)) : 1;
      case kVideoGetParameterSet:
        if (!data || parameterSet_.empty()) return 1;
        // Points into the stored bytes, which the next parameter set fed may overwrite or move.
        parameterSetCopy_ = {parameterSet_.data(), static_cast<std::uint32_t>(parameterSet_.size())};
        *static_cast<const McParameterSetCopy**>(data) = &parameterSetCopy_;
        return 0;
      // Side pictures go as well, but the parser keeps its unfinished unit until
      // kVideoResetParser. The marks for the next bytes and the stored parameter set remain.
      case kVideoFlush:
        current_.reset();
        kept_.reset();
        taken_.reset();
        queue_.clear();
        // Also ends draining, so the decoder accepts packets again.
        avcodec_flush_buffers(context_.get());
        error_ = false;
        drained_ = false;
        skipped_ = kNothingSkipped;
        return 0;
      case kVideoResetParser:
        return ResetParser() ? 0 : 1;
      default:
        // The SDK's set-up commands configure nothing libavcodec needs.
        return 0;
    }
  }

  const AVCodecID codec_;
  const McCallbacks* const callbacks_;
  BufferStream stream_{};
  // Before the context, which takes its pictures from it until it ends.
  std::shared_ptr<SharedLumaPool> pool_;
  std::unique_ptr<AVCodecContext, CodecContextDeleter> context_;
  // Declared after the context it was given, so it is destroyed first.
  std::unique_ptr<FfmpegLogRoute> route_;
  std::unique_ptr<AVCodecParserContext, ParserDeleter> parser_;
  AvPacketPtr packet_;
  std::unique_ptr<UccConverter, ConverterDeleter> converter_;
  AvPictureResize resize_;
  std::unique_ptr<UccConverter, ConverterDeleter> takenConverter_;
  AvPictureResize takenResize_;
  AvFramePtr taken_;
  std::deque<AvFramePtr> queue_;
  AvFramePtr current_;
  AvFramePtr kept_;
  std::int64_t currentTime_ = AV_NOPTS_VALUE;
  McTimeWindow skipped_ = kNothingSkipped;
  std::int64_t nextTime_ = AV_NOPTS_VALUE;
  bool nextHidden_ = false;
  bool nextWhole_ = false;
  bool firstPacketPending_ = true;
  std::int64_t firstTime_ = AV_NOPTS_VALUE;
  bool error_ = false;
  bool drained_ = false;
  // A member so that its storage is reused from feed to feed.
  std::vector<std::uint8_t> padded_;
  std::vector<std::uint8_t> parameterSet_;
  McParameterSetCopy parameterSetCopy_{};
  McSequenceRecord sequence_{};
};

}  // namespace

int DecodeThreadCount() {
  constexpr unsigned kMostThreads = 8;
  // The hardware count may be 0 when unknown, which becomes 1; 16 becomes 8.
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, kMostThreads));
}

BufferStream* NewVideoDecoderStream(AVCodecID codec, const McCallbacks* callbacks) {
  auto decoder = std::unique_ptr<VideoDecoder>(new (std::nothrow) VideoDecoder(codec, callbacks));
  // On failure the partly opened decoder is freed here and the caller gets null.
  if (!decoder || !decoder->Open()) return nullptr;
  // Ownership passes to the caller through the stream, to be given back with
  // FreeVideoDecoderStream.
  return decoder.release()->Stream();
}

void FreeVideoDecoderStream(BufferStream* stream) {
  // The stream lives inside the decoder, so this ends both and the pointer must not be used again.
  if (stream) delete static_cast<VideoDecoder*>(stream->implementation);
}

}  // namespace platform::codecsdk
