#pragma once
// One libavcodec video decoder as the emulated GPU's engines use it: packets
// in decode order with their time, pictures out in display order with the
// time of the packet they came from. One thread at a time.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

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

struct ParserDeleter {
  void operator()(AVCodecParserContext* parser) const { av_parser_close(parser); }
};

// A decoder that takes a byte stream: the codec's parser cuts it into
// pictures' packets, the decoded pictures wait in display order.
class EmulatedStreamDecoder {
 public:
  explicit EmulatedStreamDecoder(AVCodecID codec);

  bool IsOpen() const { return codec_.IsOpen(); }
  void Feed(const std::uint8_t* data, std::size_t size, std::int64_t time);
  // Ends the stream: every picture still inside comes out.
  void Drain();
  // Forgets every byte and picture, to start again.
  void Reset();
  AvFramePtr Next();
  bool HasPicture() const { return !pictures_.empty(); }
  std::size_t Waiting() const { return pictures_.size(); }
  const AVCodecContext* Context() const { return codec_.Context(); }

 private:
  void Collect();

  EmulatedCodec codec_;
  std::unique_ptr<AVCodecParserContext, ParserDeleter> parser_;
  std::deque<AvFramePtr> pictures_;
  std::vector<std::uint8_t> padded_;
};

// Reads one row of a picture's component as samples; mid grey for the
// chroma of a picture without any.
void ReadPictureRow(const AVFrame& picture, int component, int y, int width, std::vector<std::uint16_t>& row);

// Writes a 4:2:0 picture as NV12 (bytes 1) or P010 (bytes 2, the samples
// in the high bits): luma rows, then interleaved chroma rows, at pitch.
void WriteSemiPlanar(const AVFrame& picture, int width, int height, std::uint8_t* luma, std::uint8_t* chroma,
                     std::size_t pitch, int bytes);

}  // namespace platform::hw
