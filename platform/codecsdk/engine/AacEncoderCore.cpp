/*
 * Turns 16-bit PCM into ADTS AAC frames in a buffer stream. PutAacBytes cuts the input into sample
 * frames, Append converts them to float planes, SendFrame hands a full frame to libavcodec, and
 * Drain copies finished packets out behind a header and announces them. The counters in
 * AacOutAudio tie these steps together, so a put may end anywhere, even inside a sample. An output
 * has to be set before the first put, and FinishAac comes last because it ends the codec's stream.
 */
#include "platform/codecsdk/engine/AacEncoderCore.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "platform/codecsdk/engine/AvPointers.h"
#include "platform/codecsdk/engine/FfmpegLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

using platform::codecsdk::AacAudioUnitInfo;
using platform::codecsdk::BufferStream;
using platform::codecsdk::McCallbacks;

namespace {

// The position in this table is the number written into the ADTS header, so the order is fixed:
// 44100 is index 4.
constexpr int kSamplingRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                  22050, 16000, 12000, 11025, 8000,  7350};
constexpr std::size_t kAdtsHeaderBytes = 7;

void Report(const McCallbacks* callbacks, const char* text) {
  if (callbacks && callbacks->err_printf) callbacks->err_printf(callbacks->context, "%s", text);
}

}  // namespace

namespace platform::codecsdk {

int AacSamplingRateIndex(int rate) {
  for (int i = 0; i < static_cast<int>(std::size(kSamplingRates)); ++i)
    if (kSamplingRates[i] == rate) return i;
  return -1;
}

// State of one encoder. It owns the codec context, frame and packet, and only points to the
// callbacks and the output.
struct AacOutAudio {
  const McCallbacks* callbacks = nullptr;
  AVCodecContext* context = nullptr;
  // The codec's messages go to the caller's callback table.
  std::unique_ptr<FfmpegLogRoute> route;
  BufferStream* output = nullptr;
  AvFramePtr frame;
  AvPacketPtr packet;
  int channels = 0;
  int rateIndex = 0;
  int filled = 0;                // samples already in the frame
  // Four bytes hold one sample frame of at most two 16-bit channels.
  std::uint8_t partial[4] = {};  // bytes of a sample frame cut by a put
  std::uint32_t partialBytes = 0;
  std::int64_t framesOut = 0;
  std::int64_t samplesIn = 0;

  // The route was built on the context, so it goes before the context is freed. The destructor
  // also serves half-built encoders, as avcodec_free_context accepts a null context.
  ~AacOutAudio() {
    route.reset();
    avcodec_free_context(&context);
  }
};

}  // namespace platform::codecsdk

using platform::codecsdk::AacOutAudio;

namespace {

void AdtsHeader(const AacOutAudio& encoder, std::size_t payload, std::uint8_t* header) {
  // The length field counts the header too and has 13 bits, split 2, 8 and 3 over bytes 3 to 5. A
  // payload of 200 gives 207: 0, then 25, then 7, since 25 * 8 + 7 = 207.
  const std::size_t length = payload + kAdtsHeaderBytes;
  header[0] = 0xFF;
  header[1] = 0xF1;  // MPEG-4, no CRC
  // The channel count straddles two bytes, its top bit here and its low two in the next. Stereo at
  // 48000 (index 3) gives 0x4C, then 0x80 in the upper bits of byte 3.
  header[2] = static_cast<std::uint8_t>((1 << 6) | (encoder.rateIndex << 2) | (encoder.channels >> 2));  // LC
  header[3] = static_cast<std::uint8_t>(((encoder.channels & 3) << 6) | ((length >> 11) & 3));
  header[4] = static_cast<std::uint8_t>((length >> 3) & 0xFF);
  header[5] = static_cast<std::uint8_t>(((length & 7) << 5) | 0x1F);
  header[6] = 0xFC;  // buffer fullness 0x7FF, one raw block
}

// Writes and announces the packets the codec has ready; 0 or -1.
int Drain(AacOutAudio& encoder) {
  for (;;) {
    const int received = avcodec_receive_packet(encoder.context, encoder.packet.get());
    // EAGAIN means the codec wants more input, EOF that it has been flushed and emptied; both end
    // a successful drain.
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return 0;
    if (received < 0) return -1;
    const auto payload = static_cast<std::size_t>(encoder.packet->size);
    const auto length = static_cast<std::uint32_t>(payload + kAdtsHeaderBytes);
    // Room is requested for header and payload together, and confirmed only after both are
    // written.
    std::uint8_t* room = encoder.output->request(encoder.output, length);
    if (!room) {
      av_packet_unref(encoder.packet.get());
      Report(encoder.callbacks, "aac encoder: no room in the output stream");
      return -1;
    }
    AdtsHeader(encoder, payload, room);
    std::memcpy(room + kAdtsHeaderBytes, encoder.packet->data, payload);
    av_packet_unref(encoder.packet.get());
    encoder.output->confirm(encoder.output, length);
    // Frames follow each other without gaps, so the frame's place in the
    // stream is its time; the encoder's priming comes first, before the
    // stream's first sample, so that a multiplexer can leave it out of what
    // is heard (an MP4 edit list, a transport stream's earlier sound times).
    const std::int64_t firstSample = encoder.framesOut * encoder.context->frame_size - encoder.context->initial_padding;
    // Times are in 27 MHz units. With a padding of 1,024 samples at 48000 Hz, the first frame gets
    // -1024 * 27000000 / 48000 = -576000 and the second gets 0.
    AacAudioUnitInfo info{length, 0, firstSample * 27000000LL / encoder.context->sample_rate};
    ++encoder.framesOut;
    encoder.output->auxInfo(encoder.output, 0, platform::codecsdk::kAacAudioUnitCode, &info, sizeof(info));
  }
}

// Sends the frame with its filled samples to the codec and drains it.
int SendFrame(AacOutAudio& encoder) {
  AVFrame* frame = encoder.frame.get();
  // The last frame of a stream may be short, so the count is what was filled, not the codec's
  // frame size.
  frame->nb_samples = encoder.filled;
  // The time base is one sample, so the number of samples sent before this frame is its time.
  frame->pts = encoder.samplesIn;
  encoder.samplesIn += encoder.filled;
  encoder.filled = 0;
  if (avcodec_send_frame(encoder.context, frame) < 0) return -1;
  return Drain(encoder);
}

// Converts whole sample frames of 16-bit little-endian interleaved PCM
// straight into the codec's planes, sending each full frame.
int Append(AacOutAudio& encoder, const std::uint8_t* data, std::size_t sampleFrames) {
  AVFrame* frame = encoder.frame.get();
  const int frameSize = encoder.context->frame_size;
  const auto stride = static_cast<std::size_t>(encoder.channels) * 2;
  while (sampleFrames > 0) {
    if (encoder.filled == 0) {
      // The codec may still hold a reference to the buffer sent last, in which case making the
      // frame writable gives it a new one. The full sample count is set first because that new
      // buffer is sized by it.
      frame->nb_samples = frameSize;
      if (av_frame_make_writable(frame) < 0) return -1;
    }
    // Takes what the current frame still has room for. With frames of 1,024, a put of 2,500 into
    // an empty frame sends two and leaves 452 waiting.
    const auto count = std::min<std::size_t>(sampleFrames, static_cast<std::size_t>(frameSize - encoder.filled));
    for (int channel = 0; channel < encoder.channels; ++channel) {
      float* plane = reinterpret_cast<float*>(frame->extended_data[channel]) + encoder.filled;
      const std::uint8_t* in = data + channel * 2;
      for (std::size_t i = 0; i < count; ++i, in += stride)
        plane[i] = static_cast<float>(static_cast<std::int16_t>(in[0] | (in[1] << 8))) * (1.0f / 32768.0f);
    }
    encoder.filled += static_cast<int>(count);
    data += count * stride;
    sampleFrames -= count;
    if (encoder.filled == frameSize && SendFrame(encoder) != 0) return -1;
  }
  return 0;
}

}  // namespace

namespace platform::codecsdk {

AacOutAudio* NewAacEncoder(const McCallbacks* callbacks, int channels, int samplingRate, std::int32_t bitRate) {
  const AVCodec* codec = avcodec_find_encoder_by_name("aac");
  auto* encoder = new (std::nothrow) AacOutAudio;
  if (!codec || !encoder) {
    Report(callbacks, "aac encoder: libavcodec's aac is missing");
    delete encoder;
    return nullptr;
  }
  encoder->callbacks = callbacks;
  encoder->channels = channels;
  encoder->rateIndex = AacSamplingRateIndex(samplingRate);
  encoder->context = avcodec_alloc_context3(codec);
  encoder->frame.reset(av_frame_alloc());
  encoder->packet.reset(av_packet_alloc());
  AVCodecContext* context = encoder->context;
  if (!context || !encoder->frame || !encoder->packet) {
    delete encoder;
    return nullptr;
  }
  // Set up before the codec is opened, so that messages from opening are routed as well.
  encoder->route = std::make_unique<FfmpegLogRoute>(context, callbacks);
  context->sample_fmt = AV_SAMPLE_FMT_FLTP;
  context->sample_rate = samplingRate;
  context->time_base = {1, samplingRate};
  context->bit_rate = bitRate;
  context->profile = FF_PROFILE_AAC_LOW;
  av_channel_layout_default(&context->ch_layout, channels);
  if (avcodec_open2(context, codec, nullptr) < 0) {
    Report(callbacks, "aac encoder: the codec refused the settings");
    delete encoder;
    return nullptr;
  }
  AVFrame* frame = encoder->frame.get();
  frame->format = AV_SAMPLE_FMT_FLTP;
  frame->sample_rate = samplingRate;
  // The codec sets frame_size while opening, so the frame's buffer can only be allocated after
  // that.
  frame->nb_samples = context->frame_size;
  if (av_channel_layout_copy(&frame->ch_layout, &context->ch_layout) < 0 || av_frame_get_buffer(frame, 0) < 0) {
    delete encoder;
    return nullptr;
  }
  return encoder;
}

// Keeps only the address; the stream must stay alive while the encoder writes to it.
void SetAacOutput(AacOutAudio& encoder, BufferStream& output) { encoder.output = &output; }

bool HasAacOutput(const AacOutAudio& encoder) { return encoder.output != nullptr; }

int PutAacBytes(AacOutAudio* encoder, const std::uint8_t* data, std::uint32_t length) {
  const auto stride = static_cast<std::uint32_t>(encoder->channels) * 2;
  int result = 0;
  // Completes the sample frame left over from the last put. If the bytes still do not suffice,
  // length drops to 0, the steps below do nothing and partialBytes keeps its count.
  if (encoder->partialBytes > 0) {
    const std::uint32_t taken = std::min(stride - encoder->partialBytes, length);
    std::memcpy(encoder->partial + encoder->partialBytes, data, taken);
    encoder->partialBytes += taken;
    data += taken;
    length -= taken;
    if (encoder->partialBytes == stride) {
      encoder->partialBytes = 0;
      result = Append(*encoder, encoder->partial, 1);
    }
  }
  if (result == 0) result = Append(*encoder, data, length / stride);
  const std::uint32_t rest = length % stride;
  if (result == 0 && rest > 0) {
    // The leftover buffer is empty whenever this is reached, so nothing is overwritten. In stereo,
    // 6 bytes encode one sample frame and keep 2.
    std::memcpy(encoder->partial, data + length - rest, rest);
    encoder->partialBytes = rest;
  }
  if (result != 0) Report(encoder->callbacks, "aac encoder: encoding failed");
  return result == 0 ? 0 : 2;
}

int FinishAac(AacOutAudio* encoder, int abort) {
  int result = 0;
  // An abort drops only the samples not yet sent; packets for frames the codec already took are
  // still written below.
  if (!abort && encoder->filled > 0) result = SendFrame(*encoder);
  encoder->filled = 0;
  encoder->partialBytes = 0;
  // A null frame starts the flush. The codec takes no further frames after it, so no put may
  // follow.
  if (result == 0 && avcodec_send_frame(encoder->context, nullptr) < 0) result = -1;
  if (result == 0) result = Drain(*encoder);
  return result == 0 ? 0 : 2;
}

void FreeAacEncoder(AacOutAudio* encoder) { delete encoder; }

}  // namespace platform::codecsdk
