#include "platform/hw/EmulatedCodec.h"

#include <algorithm>
#include <climits>

namespace platform::hw {

EmulatedCodec::EmulatedCodec(AVCodecID codec) {
  const AVCodec* decoder = avcodec_find_decoder(codec);
  if (!decoder) return;
  context_.reset(avcodec_alloc_context3(decoder));
  if (!context_) return;
  // One thread: pictures leave as soon as the stream's reordering allows,
  // as they leave a hardware parser.
  context_->thread_count = 1;
  if (avcodec_open2(context_.get(), decoder, nullptr) < 0) context_.reset();
}

void EmulatedCodec::Send(const std::uint8_t* data, std::size_t size, std::int64_t time) {
  if (!context_) return;
  // Empty input also counts as the end of the stream: after the null packet libavcodec takes no
  // more packets until Reset flushes it.
  if (!data || size == 0 || size > INT_MAX) {
    avcodec_send_packet(context_.get(), nullptr);
    return;
  }
  AVPacket* packet = av_packet_alloc();
  if (!packet) return;
  if (av_new_packet(packet, static_cast<int>(size)) == 0) {
    // The packet owns a padded copy, so the caller's bytes may go once Send returns.
    std::copy(data, data + size, packet->data);
    packet->pts = time;
    packet->dts = AV_NOPTS_VALUE;
    avcodec_send_packet(context_.get(), packet);
  }
  av_packet_free(&packet);
}

AvFramePtr EmulatedCodec::Receive() {
  if (!context_) return nullptr;
  AvFramePtr frame(av_frame_alloc());
  // Null covers three cases alike: more input needed, the end after a drain, and a decoding error.
  if (!frame || avcodec_receive_frame(context_.get(), frame.get()) < 0) return nullptr;
  return frame;
}

void EmulatedCodec::Reset() {
  if (context_) avcodec_flush_buffers(context_.get());
}

}  // namespace platform::hw
