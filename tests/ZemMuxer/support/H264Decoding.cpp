/*
 * Decodes H.264 units with libavcodec and returns one text per picture, its size and an MD5 of its
 * visible samples, so two streams can be compared picture by picture. Each unit is sent as a
 * packet and the finished pictures are drained after it; a final flush brings out those held back
 * for reordering.
 */
#include "H264Decoding.h"

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/md5.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
}

namespace {

// libavcodec's free functions take the address of the pointer and clear it, so unique_ptr needs
// these small adapters, which pass the address of their own copy.
struct ContextFreer {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFreer {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFreer {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

// Hashes row by row and only the visible width, because linesize may include padding with
// arbitrary content. Chroma sizes round up: a width of 321 with half-width chroma gives 161. One
// byte per sample is assumed.
std::string Checksum(const AVFrame& frame) {
  const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
  AVMD5* md5 = av_md5_alloc();
  av_md5_init(md5);
  for (int plane = 0; plane < 3 && frame.data[plane] != nullptr; ++plane) {
    const int width = plane == 0 ? frame.width : AV_CEIL_RSHIFT(frame.width, format->log2_chroma_w);
    const int height = plane == 0 ? frame.height : AV_CEIL_RSHIFT(frame.height, format->log2_chroma_h);
    for (int row = 0; row < height; ++row) {
      av_md5_update(md5, frame.data[plane] + static_cast<std::ptrdiff_t>(row) * frame.linesize[plane],
                    static_cast<std::size_t>(width));
    }
  }
  std::uint8_t digest[16];
  av_md5_final(md5, digest);
  av_free(md5);
  static const char kHex[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t byte : digest) {
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return std::to_string(frame.width) + "x" + std::to_string(frame.height) + " " + text;
}

}  // namespace

std::vector<std::string> DecodedPictureChecksums(const std::vector<std::vector<std::uint8_t>>& units,
                                                 const std::vector<std::uint8_t>& extradata) {
  const std::unique_ptr<AVCodecContext, ContextFreer> context(
      avcodec_alloc_context3(avcodec_find_decoder(AV_CODEC_ID_H264)));
  if (!extradata.empty()) {
    // The codec context frees this block, so it must come from av_malloc's family. The zeroed
    // padding is required because the decoder's bit reader may read past the end.
    context->extradata = static_cast<std::uint8_t*>(av_mallocz(extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    std::copy(extradata.begin(), extradata.end(), context->extradata);
    context->extradata_size = static_cast<int>(extradata.size());
  }
  context->thread_count = 1;
  std::vector<std::string> checksums;
  if (avcodec_open2(context.get(), nullptr, nullptr) < 0) return checksums;
  const std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
  const std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
  // One unit can yield no picture or several, so this reads until the decoder wants more input or
  // is finished.
  const auto drain = [&] {
    while (avcodec_receive_frame(context.get(), frame.get()) == 0) {
      checksums.push_back(Checksum(*frame));
      av_frame_unref(frame.get());
    }
  };
  for (const std::vector<std::uint8_t>& unit : units) {
    if (av_new_packet(packet.get(), static_cast<int>(unit.size())) < 0) return {};
    std::copy(unit.begin(), unit.end(), packet->data);
    avcodec_send_packet(context.get(), packet.get());
    av_packet_unref(packet.get());
    drain();
  }
  // A null packet starts the flush; without it the last reordered pictures would be missing.
  avcodec_send_packet(context.get(), nullptr);
  drain();
  return checksums;
}
