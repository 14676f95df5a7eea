#pragma once
// One libavcodec video decoder as the emulated GPU's engines use it: packets
// in decode order with their time, pictures out in display order with the
// time of the packet they came from. One thread at a time.

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace platform::hw {

struct AvFrameDeleter {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
using AvFramePtr = std::unique_ptr<AVFrame, AvFrameDeleter>;

class EmulatedCodec {
 public:
  explicit EmulatedCodec(AVCodecID codec);

  bool IsOpen() const { return context_ != nullptr; }
  // Sends one packet; null data drains the decoder. A packet the decoder
  // refuses as damaged is dropped, as a hardware parser skips it.
  void Send(const std::uint8_t* data, std::size_t size, std::int64_t time);
  // The next picture, or null when none is ready.
  AvFramePtr Receive();
  // Forgets every packet and picture in flight (also after a drain).
  void Reset();
  const AVCodecContext* Context() const { return context_.get(); }

 private:
  struct ContextDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
  };
  std::unique_ptr<AVCodecContext, ContextDeleter> context_;
};

}  // namespace platform::hw
