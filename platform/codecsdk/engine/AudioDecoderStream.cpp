/*
 * Decodes ADTS AAC or MPEG audio, a frame per call, into interleaved PCM behind a BufferStream's
 * function table. The caller names an output record with kAudioSetOutput, then passes data to
 * copy, which returns the bytes consumed and leaves the PCM size in the record's capacity.
 * Decoding uses up the record, so a new one has to be set before the next frame. The frame length
 * comes from the header, libavcodec does the decoding, and templates convert its float or 16-bit
 * samples to the width asked for.
 */
#include "platform/codecsdk/engine/AudioDecoderStream.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/codecsdk/engine/AudioDecoderChoice.h"
#include "platform/codecsdk/engine/AvPointers.h"
#include "platform/codecsdk/records/AudioDecoderRecords.h"

namespace platform::codecsdk {
namespace {

struct CodecContextDeleter {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};

// The length of the ADTS frame at data; 0 when it is none.
std::uint32_t AdtsFrameLength(const std::uint8_t* data, std::uint32_t bytes) {
  // The mask tests the last four sync bits and the two layer bits, which are zero in ADTS; the
  // MPEG version and CRC bits may have either value.
  if (bytes < 7 || data[0] != 0xFF || (data[1] & 0xF6) != 0xF0) return 0;
  // The 13-bit length, header included, is joined from three bytes: low bits 0, then 25, then a
  // top three bits of 7 give 25 * 8 + 7 = 207.
  return (std::uint32_t{data[3] & 0x03u} << 11) | (std::uint32_t{data[4]} << 3) | (data[5] >> 5);
}

// The length of the MPEG audio frame at data; 0 when it is none or has a
// free bitrate.
std::uint32_t MpegAudioFrameLength(const std::uint8_t* data, std::uint32_t bytes) {
  if (bytes < 4 || data[0] != 0xFF || (data[1] & 0xE0) != 0xE0) return 0;
  const int version = (data[1] >> 3) & 3;  // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
  const int layer = 4 - ((data[1] >> 1) & 3);
  const int bitrateIndex = data[2] >> 4;
  const int rateIndex = (data[2] >> 2) & 3;
  const int padding = (data[2] >> 1) & 1;
  // Turns away reserved values and the free bitrate, which also keeps the table lookups below in
  // range and the length above zero.
  if (version == 1 || layer == 4 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3) return 0;
  static constexpr int kBitrates[5][15] = {
      {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},  // MPEG-1 layer I
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},     // MPEG-1 layer II
      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},      // MPEG-1 layer III
      {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},     // MPEG-2 layer I
      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}};         // MPEG-2 layers II, III
  static constexpr int kRates[3] = {44100, 48000, 32000};
  const bool mpeg1 = version == 3;
  const int table = mpeg1 ? layer - 1 : (layer == 1 ? 3 : 4);
  const int bitrate = kBitrates[table][bitrateIndex] * 1000;
  // MPEG-2 halves the MPEG-1 rates and MPEG-2.5 quarters them: 44100 becomes 22050 or 11025.
  const int rate = kRates[rateIndex] >> (mpeg1 ? 0 : (version == 2 ? 1 : 2));
  if (layer == 1) return static_cast<std::uint32_t>((12 * bitrate / rate + padding) * 4);
  // A layer III frame below MPEG-1 holds 576 samples instead of 1,152, hence half the factor.
  // MPEG-1 layer III at 128 kbit/s and 44100 Hz gives 417 bytes, 418 with padding.
  const int factor = layer == 3 && !mpeg1 ? 72 : 144;
  return static_cast<std::uint32_t>(factor * bitrate / rate + padding);
}

// One decoded sample in the PCM of the asked width, converted as
// libswresample converts it, so the PCM is what ffmpeg's decode to that
// width gives.
void PutFloatSample(float value, std::uint8_t* out, std::uint32_t bytes) {
  // Full scale would overflow the integer widths, so they clamp: 1.0 in 8 bits comes to 256 and is
  // stored as 255. Four bytes mean the float itself, not a 32-bit integer.
  switch (bytes) {
    case 1:
      *out = static_cast<std::uint8_t>(std::clamp(std::lrintf(value * 128.0f) + 128L, 0L, 255L));
      break;
    case 2: {
      const auto sample = static_cast<std::int16_t>(std::clamp(std::lrintf(value * 32768.0f), -32768L, 32767L));
      std::memcpy(out, &sample, 2);
      break;
    }
    case 3: {
      // Rounds at 32 bits and then drops the low byte, so the 24-bit value is cut rather than
      // rounded.
      const auto sample = static_cast<std::int32_t>(
          std::clamp<long long>(std::llrintf(value * 2147483648.0f), INT32_MIN, INT32_MAX) >> 8);
      out[0] = static_cast<std::uint8_t>(sample);
      out[1] = static_cast<std::uint8_t>(sample >> 8);
      out[2] = static_cast<std::uint8_t>(sample >> 16);
      break;
    }
    default:
      std::memcpy(out, &value, 4);
      break;
  }
}

void PutInt16Sample(std::int16_t value, std::uint8_t* out, std::uint32_t bytes) {
  switch (bytes) {
    // Eight-bit PCM is unsigned around 128, so -32768 becomes 0 and 0 becomes 128.
    case 1:
      *out = static_cast<std::uint8_t>((value >> 8) + 128);
      break;
    case 2:
      std::memcpy(out, &value, 2);
      break;
    case 3:
      // The 16 bits fill the upper two bytes, little-endian, so the level stays the same.
      out[0] = 0;
      out[1] = static_cast<std::uint8_t>(value);
      out[2] = static_cast<std::uint8_t>(value >> 8);
      break;
    default:
      // Four-byte output is float here too, so the caller gets one format whatever the decoder
      // produces.
      PutFloatSample(static_cast<float>(value) * (1.0f / 32768.0f), out, bytes);
      break;
  }
}

// Overloads on the sample type let one template loop serve both decoder formats.
void PutSample(float value, std::uint8_t* out, std::uint32_t bytes) { PutFloatSample(value, out, bytes); }
void PutSample(std::int16_t value, std::uint8_t* out, std::uint32_t bytes) { PutInt16Sample(value, out, bytes); }

// One channel's samples, inStep apart, into every outStep-th byte of out;
// a loop of its own for each width, so no sample goes through a switch.
template <std::uint32_t Bytes, typename Sample>
void PutChannelOf(const Sample* in, std::size_t inStep, int frames, std::uint8_t* out, std::uint32_t outStep) {
  for (int i = 0; i < frames; ++i, in += inStep, out += outStep) PutSample(*in, out, Bytes);
}

template <typename Sample>
void PutChannel(const Sample* in, std::size_t inStep, int frames, std::uint8_t* out, std::uint32_t outStep,
                std::uint32_t bytes) {
  // Picks the width once per channel; inside the loop it is a compile-time constant.
  switch (bytes) {
    case 1:
      PutChannelOf<1>(in, inStep, frames, out, outStep);
      break;
    case 2:
      PutChannelOf<2>(in, inStep, frames, out, outStep);
      break;
    case 3:
      PutChannelOf<3>(in, inStep, frames, out, outStep);
      break;
    default:
      PutChannelOf<4>(in, inStep, frames, out, outStep);
      break;
  }
}

// One decoder with the stream that fronts it. The stream is a member and points back to its
// object, so the two share one lifetime and the object must stay at its address.
class AudioDecoder {
 public:
  explicit AudioDecoder(AVCodecID codec) : codec_(codec) {
    stream_.copy = &Copy;
    stream_.auxInfo = &AuxInfo;
    stream_.done = &Done;
    stream_.implementation = this;
  }

  bool Open() {
    packet_.reset(av_packet_alloc());
    frame_.reset(av_frame_alloc());
    return packet_ && frame_ && OpenContext();
  }

  BufferStream* Stream() { return &stream_; }

 private:
  static AudioDecoder* Of(BufferStream* stream) { return static_cast<AudioDecoder*>(stream->implementation); }
  static std::uint32_t Copy(BufferStream* stream, std::uint8_t* data, std::uint32_t bytes) {
    return Of(stream)->Decode(data, bytes);
  }
  static std::uint32_t AuxInfo(BufferStream* stream, std::uint32_t, std::uint32_t command, void* data,
                               std::uint32_t size) {
    return Of(stream)->Command(command, data, size);
  }
  // There is nothing to finish, because a Decode call already writes out the PCM it receives.
  static void Done(BufferStream*, int) {}

  // A new context: libavcodec's flush leaves the AAC decoder's state between
  // frames partly in place, so a stream decoded again after a seek would
  // not give the same samples.
  bool OpenContext() {
    const AVCodec* decoder = AudioDecoderOf(codec_);
    context_.reset();
    if (!decoder) return false;
    context_.reset(avcodec_alloc_context3(decoder));
    return context_ && avcodec_open2(context_.get(), decoder, nullptr) == 0;
  }

  AVCodecID MpegAudioCodec(const std::uint8_t* data, std::uint32_t bytes) const {
    // AAC never changes its decoder, and data without a readable MPEG audio header gives no reason
    // to change.
    if (codec_ == AV_CODEC_ID_AAC || MpegAudioFrameLength(data, bytes) == 0) return AV_CODEC_ID_NONE;
    static constexpr AVCodecID kByLayer[] = {AV_CODEC_ID_MP1, AV_CODEC_ID_MP2, AV_CODEC_ID_MP3};
    // Layer bits 3, 2 and 1 map to entries 0, 1 and 2. The reserved 0 would fall outside the
    // table, but the length check above has excluded it.
    return kByLayer[3 - ((data[1] >> 1) & 3)];
  }

  std::uint32_t FrameLength(const std::uint8_t* data, std::uint32_t bytes) const {
    const std::uint32_t length =
        codec_ == AV_CODEC_ID_AAC ? AdtsFrameLength(data, bytes) : MpegAudioFrameLength(data, bytes);
    // Without a usable header, or with a frame longer than the data, all the bytes are taken as
    // one frame. The result is therefore never 0 for non-empty input: a stated 417 with 300 at
    // hand gives 300.
    return length == 0 || length > bytes ? bytes : length;
  }

  // Decodes the frame at data into the output record; the bytes taken.
  std::uint32_t Decode(const std::uint8_t* data, std::uint32_t bytes) {
    if (!context_ || !output_ || !data || bytes == 0) return 0;
    // The record's capacity is room on the way in and bytes written on the way out. It is cleared
    // at once, so that failing to open a decoder below reports no PCM.
    const std::uint32_t capacity = output_->capacity;
    output_->capacity = 0;
    const std::uint32_t length = FrameLength(data, bytes);
    // MPEG audio is decoded by a decoder of its layer.
    const AVCodecID layerCodec = MpegAudioCodec(data, bytes);
    if (layerCodec != AV_CODEC_ID_NONE && layerCodec != codec_) {
      // Remembered, so that a later kAudioParseInit opens the decoder of this layer again.
      codec_ = layerCodec;
      if (!OpenContext()) return 0;
    }
    // libavcodec may read past a packet's end and requires zeroed padding there, which the
    // caller's buffer need not have. The packet only borrows this copy, so unreferencing it frees
    // nothing.
    padded_.assign(data, data + length);
    padded_.resize(length + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    av_packet_unref(packet_.get());
    packet_->data = padded_.data();
    packet_->size = static_cast<int>(length);
    info_ = {};
    info_.frameBytes = length;
    std::uint32_t written = 0;
    // A packet the decoder refuses still counts as consumed: the length is returned with a
    // capacity of 0, and the caller can go on to the next frame.
    if (avcodec_send_packet(context_.get(), packet_.get()) == 0) {
      // A packet may yield no frame or several; they are written one after the other into the
      // remaining room.
      while (avcodec_receive_frame(context_.get(), frame_.get()) == 0) {
        written += Interleave(output_->pcm + written, capacity - written);
        av_frame_unref(frame_.get());
      }
    }
    output_->capacity = written;
    output_ = nullptr;
    return length;
  }

  // Writes the frame as interleaved samples of the asked width, as much as
  // fits.
  std::uint32_t Interleave(std::uint8_t* pcm, std::uint32_t room) {
    const AVFrame& frame = *frame_;
    const int channels = frame.ch_layout.nb_channels;
    if (channels <= 0) return 0;
    const auto format = static_cast<AVSampleFormat>(frame.format);
    const bool floats = format == AV_SAMPLE_FMT_FLTP || format == AV_SAMPLE_FMT_FLT;
    if (!floats && format != AV_SAMPLE_FMT_S16P && format != AV_SAMPLE_FMT_S16) return 0;
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    const std::uint32_t bytes = sampleBytes_;
    const auto blockAlign = static_cast<std::uint32_t>(channels) * bytes;
    // Only whole sample frames are written, and what does not fit is dropped, not kept. Stereo
    // 16-bit has 4 bytes per sample frame, so 4,000 bytes take 1,000 of a frame's 1,152.
    const auto frames =
        static_cast<int>(std::min<std::uint32_t>(static_cast<std::uint32_t>(frame.nb_samples), room / blockAlign));
    const std::size_t inStep = planar ? 1 : static_cast<std::size_t>(channels);
    for (int c = 0; c < channels; ++c) {
      // Planar frames have a plane for each channel; packed ones keep all channels in plane 0,
      // where channel c starts at sample c and steps by the channel count.
      const std::uint8_t* plane = frame.extended_data[planar ? c : 0];
      std::uint8_t* out = pcm + static_cast<std::uint32_t>(c) * bytes;
      const std::size_t first = planar ? 0 : static_cast<std::size_t>(c);
      if (floats)
        PutChannel(reinterpret_cast<const float*>(plane) + first, inStep, frames, out, blockAlign, bytes);
      else
        PutChannel(reinterpret_cast<const std::int16_t*>(plane) + first, inStep, frames, out, blockAlign, bytes);
    }
    info_.sampleRate = static_cast<std::uint32_t>(frame.sample_rate);
    info_.channels = static_cast<std::uint32_t>(channels);
    // Added up, since one Decode call may receive several frames; the other fields keep the last
    // frame's values.
    info_.sampleFrames += static_cast<std::uint32_t>(frames);
    info_.bitrateKbps = static_cast<std::uint32_t>(context_->bit_rate / 1000);
    return static_cast<std::uint32_t>(frames) * blockAlign;
  }

  std::uint32_t Command(std::uint32_t command, void* data, std::uint32_t size) {
    switch (command) {
      case kAudioParseInit:
        // Starts afresh, as after a seek: the waiting output is forgotten and the codec reopened,
        // while the sample width stays as set.
        output_ = nullptr;
        return OpenContext() ? 0 : 1;
      case kAudioSetOutput:
        if (!data || size < 12) return 1;
        // Only the address is kept, so the record and its PCM buffer must remain valid until the
        // decode that fills them.
        output_ = static_cast<McAudioOutput*>(data);
        return 0;
      // Hands out the address of the decoder's own record. The next decode overwrites it, and it
      // is gone once the stream is freed.
      case kAudioGetFrameInfo:
        if (!data) return 1;
        *static_cast<const McAudioFrameInfo**>(data) = &info_;
        return 0;
      case kAudioSetSampleBits: {
        if (!data || size < sizeof(std::uint32_t)) return 1;
        std::uint32_t bits = 0;
        std::memcpy(&bits, data, sizeof bits);
        if (bits == 0 || bits > 32) return 1;
        // Rounds up to whole bytes: 20 bits take 3 bytes and 12 take 2.
        sampleBytes_ = (bits + 7) / 8;
        return 0;
      }
      default:
        return 0;
    }
  }

  AVCodecID codec_;
  BufferStream stream_{};
  std::unique_ptr<AVCodecContext, CodecContextDeleter> context_;
  AvPacketPtr packet_;
  AvFramePtr frame_;
  std::vector<std::uint8_t> padded_;
  McAudioOutput* output_ = nullptr;
  McAudioFrameInfo info_{};
  // 16-bit PCM until kAudioSetSampleBits asks for another width.
  std::uint32_t sampleBytes_ = 2;
};

}  // namespace

// The caller owns the result and returns it through FreeAudioDecoderStream. Null when memory is
// short or no decoder opens.
BufferStream* NewAudioDecoderStream(AVCodecID codec) {
  auto decoder = std::unique_ptr<AudioDecoder>(new (std::nothrow) AudioDecoder(codec));
  if (!decoder || !decoder->Open()) return nullptr;
  return decoder.release()->Stream();
}

void FreeAudioDecoderStream(BufferStream* stream) {
  // The stream lies inside the decoder, so deleting the decoder frees both. Only streams made by
  // NewAudioDecoderStream may come here, because the cast relies on their implementation pointer.
  if (stream) delete static_cast<AudioDecoder*>(stream->implementation);
}

}  // namespace platform::codecsdk
