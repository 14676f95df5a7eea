// The optional AC-3 decoder module ("mc_dec_dd.so") the transcoding stream
// loads from the program folder: one export that opens a decoder buffer
// stream over libavcodec's "ac3". copy() decodes the AC-3 frames of the
// bytes it is given (a demuxed unit holds whole frames) into the output
// record as interleaved 16-bit PCM and answers the bytes taken.

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "platform/codecsdk/AudioDecoder.h"
#include "platform/codecsdk/records/BufferStream.h"

using platform::codecsdk::BufferStream;
using platform::codecsdk::McAudioOutput;

namespace {

constexpr std::uint32_t REFUSED = 0xFFFFFFFF;
constexpr std::uint32_t FRAME_READY = 0x10003;

// The host sees only face, whose implementation pointer leads back to this object, so the object
// must not be copied or moved once opened. output is borrowed from the host, from kAudioSetOutput
// until Copy, Done or a parser reset drops it.
struct Ac3Decoder {
  BufferStream face{};
  AVCodecContext* context = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  McAudioOutput* output = nullptr;
  std::vector<std::uint8_t> padded;

  ~Ac3Decoder() {
    // The libav free functions accept a pointer to null, so a half-opened decoder can be deleted
    // too.
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
  }
};

Ac3Decoder& Of(BufferStream* face) { return *static_cast<Ac3Decoder*>(face->implementation); }

std::uint32_t Usable(BufferStream* face) { return Of(face).output ? Of(face).output->capacity : 0; }
std::uint8_t* Request(BufferStream* face, std::uint32_t) { return Of(face).output ? Of(face).output->pcm : nullptr; }
std::uint32_t Confirm(BufferStream*, std::uint32_t bytes) { return bytes; }
std::uint32_t Split(BufferStream*) { return 0; }
void Done(BufferStream* face, int) { Of(face).output = nullptr; }
// Frees the whole decoder, face included; the host's pointer is dead afterwards.
void Free(BufferStream* face) { delete &Of(face); }

// Interleaves a decoded frame as 16-bit samples, as much as fits.
std::uint32_t Interleave(const AVFrame& frame, std::uint8_t* pcm, std::uint32_t room) {
  const int channels = frame.ch_layout.nb_channels;
  if (channels <= 0) return 0;
  // Only whole sample frames are written. With 6 channels one takes 12 bytes, so a room of 6000
  // holds 500 frames and the rest of a 1536-sample AC-3 frame is dropped.
  const auto frames = std::min<std::uint32_t>(static_cast<std::uint32_t>(frame.nb_samples),
                                              room / static_cast<std::uint32_t>(channels * 2));
  auto* out = reinterpret_cast<std::int16_t*>(pcm);
  for (std::uint32_t i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) {
      float value = 0;
      // Planar float has one plane per channel, packed float has all channels in the first plane.
      if (frame.format == AV_SAMPLE_FMT_FLTP) value = reinterpret_cast<const float*>(frame.extended_data[c])[i];
      if (frame.format == AV_SAMPLE_FMT_FLT) value = reinterpret_cast<const float*>(frame.data[0])[i * channels + c];
      // Full scale 1.0 would give 32768, one more than 16 bits hold, and is clamped to 32767; -1.0
      // gives exactly -32768.
      out[i * static_cast<std::uint32_t>(channels) + static_cast<std::uint32_t>(c)] =
          static_cast<std::int16_t>(std::clamp(std::lround(value * 32768.0f), -32768L, 32767L));
    }
  }
  return frames * static_cast<std::uint32_t>(channels) * 2;
}

std::uint32_t Copy(BufferStream* face, std::uint8_t* data, std::uint32_t bytes) {
  Ac3Decoder& self = Of(face);
  if (!self.output || !data || bytes == 0) return 0;
  McAudioOutput& output = *self.output;
  // capacity is room on the way in and bytes written on the way out, so the room is saved before
  // the field is cleared.
  const std::uint32_t capacity = output.capacity;
  output.capacity = 0;
  // libavcodec may read past the end of a packet, so the input is copied and followed by zeroed
  // padding that packet->size leaves out.
  self.padded.assign(data, data + bytes);
  self.padded.resize(bytes + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  // Resets the packet's fields. Its data stays owned by padded: with no buffer reference set,
  // avcodec_send_packet makes its own copy.
  av_packet_unref(self.packet);
  self.packet->data = self.padded.data();
  self.packet->size = static_cast<int>(bytes);
  std::uint32_t written = 0;
  if (avcodec_send_packet(self.context, self.packet) == 0) {
    // One unit may hold several frames, each appended after the last. The loop goes on when the
    // room is used up, so that the decoder is drained before the next packet.
    while (avcodec_receive_frame(self.context, self.frame) == 0) {
      written += Interleave(*self.frame, output.pcm + written, capacity - written);
      av_frame_unref(self.frame);
    }
  }
  output.capacity = written;
  // An output record serves one Copy; until the host sets another, Copy returns 0.
  self.output = nullptr;
  return bytes;
}

std::uint32_t AuxInfo(BufferStream* face, std::uint32_t, std::uint32_t identifier, void* data, std::uint32_t size) {
  Ac3Decoder& self = Of(face);
  switch (identifier) {
    case platform::codecsdk::kAudioSetOutput:
      // The record is used through a cast, so a size other than its own is refused.
      if (size != sizeof(McAudioOutput) || !data) return REFUSED;
      self.output = static_cast<McAudioOutput*>(data);
      return 0;
    case FRAME_READY:
      return 1;
    case platform::codecsdk::kAudioInitFrameParser:
      self.output = nullptr;
      return 0;
    default:
      return REFUSED;
  }
}

}  // namespace

// Returns null on any failure; otherwise the caller owns the stream and ends it through its Free
// entry.
extern "C" __attribute__((visibility("default"))) BufferStream* open_DDin_Audio_stream(void*, void*, int) {
  auto* decoder = new (std::nothrow) Ac3Decoder;
  if (!decoder) return nullptr;
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_AC3);
  decoder->context = codec ? avcodec_alloc_context3(codec) : nullptr;
  decoder->packet = av_packet_alloc();
  decoder->frame = av_frame_alloc();
  // A codec that was not found shows up here as a null context, before avcodec_open2 could use it.
  if (!decoder->context || !decoder->packet || !decoder->frame ||
      avcodec_open2(decoder->context, codec, nullptr) != 0) {
    delete decoder;
    return nullptr;
  }
  // Filled by position, so the order must match BufferStream's members; Usable serves two of them.
  decoder->face = {&Usable, &Request, &Confirm, &Copy, &Usable, &AuxInfo, &Split, &Done, &Free, nullptr, decoder};
  return &decoder->face;
}
