/*
 * Decodes video in software, either packet by packet or from a byte stream, and turns the pictures
 * into sample rows or semi-planar memory. For a stream, the parser cuts the fed bytes into
 * packets, the decoder takes them with their times, and finished pictures queue until they are
 * fetched. Ending a stream flushes the parser first and the decoder second, and a reset is needed
 * before more data can follow. The row reader hides the source pixel format from the semi-planar
 * writer.
 */
#include "platform/hw/emulated/EmulatedCodec.h"

#include <algorithm>
#include <climits>
#include <cstring>

extern "C" {
#include <libavutil/pixdesc.h>
}

namespace platform::hw {

// A failure at any step leaves context_ null; IsOpen then reports false, and Send, Receive and
// Reset do nothing.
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
  if (!data || size == 0 || size > INT_MAX) {
    avcodec_send_packet(context_.get(), nullptr);
    return;
  }
  AVPacket* packet = av_packet_alloc();
  if (!packet) return;
  // av_new_packet allocates the zeroed padding that libavcodec's decoders need behind the data,
  // which the caller's buffer may not have.
  if (av_new_packet(packet, static_cast<int>(size)) == 0) {
    std::copy(data, data + size, packet->data);
    // The decoder carries pts through to the picture, which is how the caller's time survives
    // reordering.
    packet->pts = time;
    packet->dts = AV_NOPTS_VALUE;
    avcodec_send_packet(context_.get(), packet);
  }
  // Releases only this reference; a decoder that still needs the bytes holds its own.
  av_packet_free(&packet);
}

// Null covers a closed decoder, one that needs more input, and one that has been drained.
AvFramePtr EmulatedCodec::Receive() {
  if (!context_) return nullptr;
  AvFramePtr frame(av_frame_alloc());
  if (!frame || avcodec_receive_frame(context_.get(), frame.get()) < 0) return nullptr;
  return frame;
}

void EmulatedCodec::Reset() {
  if (context_) avcodec_flush_buffers(context_.get());
}

// The parser is null for a codec libavcodec has none for; Feed then passes its bytes on as one
// whole packet.
EmulatedStreamDecoder::EmulatedStreamDecoder(AVCodecID codec) : codec_(codec), parser_(av_parser_init(codec)) {}

void EmulatedStreamDecoder::Feed(const std::uint8_t* bytes, std::size_t size, std::int64_t time) {
  // The parsers read a little past their input: they take a padded copy.
  padded_.assign(bytes, bytes + size);
  // The padding is not counted in size, so the parser never takes it for stream data.
  padded_.resize(size + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  const std::uint8_t* data = padded_.data();
  while (size > 0) {
    if (!parser_) {
      codec_.Send(data, size, time);
      break;
    }
    std::uint8_t* packet = nullptr;
    int packetSize = 0;
    // The parser reports how many bytes it used and may hold an unfinished picture for the next
    // Feed. A packet often completes only when the following picture's start is seen, so the last
    // one can stay inside until Drain.
    const int used =
        av_parser_parse2(parser_.get(), const_cast<AVCodecContext*>(codec_.Context()), &packet, &packetSize, data,
                         static_cast<int>(std::min<std::size_t>(size, INT_MAX)), time, AV_NOPTS_VALUE, 0);
    if (used < 0) break;
    data += used;
    size -= static_cast<std::size_t>(used);
    // parser_->pts is the time belonging to the packet, which can be that of an earlier Feed if
    // the picture began there. The packet's memory belongs to the parser or to padded_, so Send
    // has to copy it.
    if (packetSize > 0) codec_.Send(packet, static_cast<std::size_t>(packetSize), parser_->pts);
  }
  Collect();
}

void EmulatedStreamDecoder::Drain() {
  if (parser_) {
    std::uint8_t* packet = nullptr;
    int packetSize = 0;
    // Empty input makes the parser give up its last buffered picture. This has to come before the
    // decoder's drain, since a draining decoder refuses new packets.
    av_parser_parse2(parser_.get(), const_cast<AVCodecContext*>(codec_.Context()), &packet, &packetSize, nullptr, 0,
                     AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
    if (packetSize > 0) codec_.Send(packet, static_cast<std::size_t>(packetSize), parser_->pts);
  }
  codec_.Send(nullptr, 0, 0);
  Collect();
}

void EmulatedStreamDecoder::Reset() {
  pictures_.clear();
  codec_.Reset();
  // A fresh parser is the way to drop a partly gathered packet; otherwise its bytes would be
  // joined to the new stream.
  if (parser_) parser_.reset(av_parser_init(codec_.Context()->codec_id));
}

AvFramePtr EmulatedStreamDecoder::Next() {
  if (pictures_.empty()) return nullptr;
  AvFramePtr picture = std::move(pictures_.front());
  pictures_.pop_front();
  return picture;
}

// Moves pictures over in the order the decoder releases them, until it has none ready.
void EmulatedStreamDecoder::Collect() {
  while (AvFramePtr picture = codec_.Receive()) pictures_.push_back(std::move(picture));
}

// Samples come back in the low bits at the picture's own depth, whatever its memory layout. Both y
// and width count the component's own samples, so chroma callers pass halved values.
void ReadPictureRow(const AVFrame& picture, int component, int y, int width, std::vector<std::uint16_t>& row) {
  const AVPixFmtDescriptor* pixels = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(picture.format));
  row.resize(static_cast<std::size_t>(width) + 1);
  if (component > 0 && pixels->nb_components < 3) {
    // Mid grey is half the range: 128 at 8 bits, 512 at 10.
    std::fill(row.begin(), row.end(), static_cast<std::uint16_t>(1u << (pixels->comp[0].depth - 1)));
    return;
  }
  av_read_image_line2(row.data(), const_cast<const std::uint8_t**>(picture.data), picture.linesize, pixels, 0, y,
                      component, width, 0, 2);
}

void WriteSemiPlanar(const AVFrame& picture, int width, int height, std::uint8_t* luma, std::uint8_t* chroma,
                     std::size_t pitch, int bytes) {
  const AVPixFmtDescriptor* pixels = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(picture.format));
  // Moves samples to the top of the 16-bit word: a 10-bit 512 shifts by 6 and an 8-bit 128 by 8,
  // both giving 32768. With one byte per sample nothing is scaled, so the picture must already be
  // 8 bits deep.
  const int shift = bytes == 2 ? 16 - pixels->comp[0].depth : 0;
  auto put = [&](std::uint8_t* at, std::uint16_t value) {
    if (bytes == 1) {
      *at = static_cast<std::uint8_t>(value);
    } else {
      const auto wide = static_cast<std::uint16_t>(value << shift);
      std::memcpy(at, &wide, 2);
    }
  };
  std::vector<std::uint16_t> y, u, v;
  for (int row = 0; row < height; ++row) {
    ReadPictureRow(picture, 0, row, width, y);
    for (int x = 0; x < width; ++x)
      put(luma + row * pitch + static_cast<std::size_t>(x * bytes), y[static_cast<std::size_t>(x)]);
  }
  // Odd sizes round up: a 5x3 picture has 3x2 chroma pairs. Its chroma rows fill 6 samples against
  // 5 of luma, so the pitch must have room for the wider one.
  const int chromaWidth = (width + 1) / 2;
  for (int row = 0; row < (height + 1) / 2; ++row) {
    ReadPictureRow(picture, 1, row, chromaWidth, u);
    ReadPictureRow(picture, 2, row, chromaWidth, v);
    for (int x = 0; x < chromaWidth; ++x) {
      std::uint8_t* at = chroma + row * pitch + static_cast<std::size_t>(2 * x * bytes);
      put(at, u[static_cast<std::size_t>(x)]);
      put(at + bytes, v[static_cast<std::size_t>(x)]);
    }
  }
}

}  // namespace platform::hw
