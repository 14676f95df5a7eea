/*
 * Runs NVENC-style sessions on libavcodec's software encoders. Initialize translates the NVENC
 * parameters into a codec context and opens it. Encode copies one picture into a new AVFrame and
 * sends it; Collect then moves finished packets into ready_, and Release hands out those beyond
 * the in-flight window. End flushes the encoder and empties the queue. Initialize has to succeed
 * first, because Encode and End work on its context, and the counters submitted_ and released_
 * decide when a packet may leave.
 */
#include "platform/hw/emulated/EmulatedNvencEncoder.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/frame.h>
#include <libavutil/rational.h>
}

namespace platform::hw {

namespace {

struct FrameDeleter {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
// avcodec_open2 replaces the dictionary with one holding the options it did not recognise, so
// whatever entries points to at scope exit is freed here, on success and on failure alike.
struct DictionaryHolder {
  AVDictionary* entries = nullptr;
  ~DictionaryHolder() { av_dict_free(&entries); }
  void Set(const char* key, const std::string& value) { av_dict_set(&entries, key, value.c_str(), 0); }
};

// Null for a codec without a software encoder, which Initialize answers with
// kNvEncUnsupportedParam.
const char* EncoderName(const GUID& codec) {
  if (codec == NV_ENC_CODEC_H264_GUID) return "libx264";
  if (codec == NV_ENC_CODEC_HEVC_GUID) return "libx265";
  if (codec == kNvEncCodecAv1Guid) return "libsvtav1";
  return nullptr;
}

std::string LevelText(double level) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", level);
  return text;
}

// Filled by position from braced lists in Initialize. All members share one type, so a changed
// order would swap values without a compile error.
struct VuiColour {
  std::uint32_t present;
  std::uint32_t fullRange;
  std::uint32_t describe;
  std::uint32_t primaries;
  std::uint32_t transfer;
  std::uint32_t matrix;
};

// Two nested flags: without present the context keeps its defaults, and without describe only the
// range is set. The casts work because libavutil numbers its colour enumerations by the same code
// points as the VUI, for example 1 for BT.709 and 9 for BT.2020 primaries.
void ApplyColour(AVCodecContext& context, const VuiColour& colour) {
  if (!colour.present) return;
  context.color_range = colour.fullRange ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
  if (!colour.describe) return;
  context.color_primaries = static_cast<AVColorPrimaries>(colour.primaries);
  context.color_trc = static_cast<AVColorTransferCharacteristic>(colour.transfer);
  context.colorspace = static_cast<AVColorSpace>(colour.matrix);
}

// The quality statistics hold a 32-bit quality and then the picture type in byte 4, hence the test
// for at least 5 bytes. The key flag outranks them, and a packet with neither counts as P.
std::uint32_t PictureTypeOf(const AVPacket& packet) {
  std::size_t size = 0;
  const std::uint8_t* stats = av_packet_get_side_data(&packet, AV_PKT_DATA_QUALITY_STATS, &size);
  const int type = stats && size >= 5 ? static_cast<int>(stats[4]) : static_cast<int>(AV_PICTURE_TYPE_NONE);
  if (packet.flags & AV_PKT_FLAG_KEY) return NV_ENC_PIC_TYPE_IDR;
  if (type == AV_PICTURE_TYPE_I) return NV_ENC_PIC_TYPE_I;
  if (type == AV_PICTURE_TYPE_B) return NV_ENC_PIC_TYPE_B;
  return NV_ENC_PIC_TYPE_P;
}

}  // namespace

// Everything is set on the context before avcodec_open2, since the encoder reads it there. A
// failed open drops the context again, so that Encode and End refuse to run.
NVENCSTATUS EmulatedNvencEncoder::Initialize(const NV_ENC_INITIALIZE_PARAMS& parameters, std::uint32_t bufferFormat) {
  const char* name = EncoderName(parameters.encodeGUID);
  const AVCodec* codec = name ? avcodec_find_encoder_by_name(name) : nullptr;
  if (!codec || !parameters.encodeConfig) return kNvEncUnsupportedParam;
  const NV_ENC_CONFIG& config = *parameters.encodeConfig;
  context_.reset(avcodec_alloc_context3(codec));
  if (!context_) return kNvEncOutOfMemory;
  bufferFormat_ = bufferFormat;
  AVCodecContext& context = *context_;
  const int width = static_cast<int>(parameters.encodeWidth);
  const int height = static_cast<int>(parameters.encodeHeight);
  context.width = width;
  context.height = height;
  // Numerator and denominator fall back separately, to 30 and 1. The time base is the inverse of
  // the rate: 30000/1001 pictures a second give 1001/30000.
  const int rateNum = parameters.frameRateNum ? static_cast<int>(parameters.frameRateNum) : 30;
  const int rateDen = parameters.frameRateDen ? static_cast<int>(parameters.frameRateDen) : 1;
  context.time_base = AVRational{rateDen, rateNum};
  context.framerate = AVRational{rateNum, rateDen};
  // Turns the display aspect into a sample aspect, DAR x height / width: 16:9 at 1440x1080 gives
  // 17280:12960, reduced to 4:3. The products are taken in 64 bits so that they cannot overflow.
  if (parameters.darWidth && parameters.darHeight)
    av_reduce(&context.sample_aspect_ratio.num, &context.sample_aspect_ratio.den,
              static_cast<std::int64_t>(parameters.darWidth) * height,
              static_cast<std::int64_t>(parameters.darHeight) * width, 1 << 16);
  // The planar formats here must match what FillFrame writes. NV12 takes the default branch,
  // because FillFrame splits its interleaved chroma into two planes.
  switch (bufferFormat) {
    case kNvEncBufferYuv420_10Bit:
      context.pix_fmt = AV_PIX_FMT_YUV420P10;
      break;
    case kNvEncBufferP210:
      context.pix_fmt = AV_PIX_FMT_YUV422P10;
      break;
    default:
      context.pix_fmt = AV_PIX_FMT_YUV420P;
      break;
  }
  context.gop_size = config.gopLength ? static_cast<int>(config.gopLength) : 250;
  // frameIntervalP is the distance between P pictures, so 3 means two B-frames between them, and 0
  // or 1 means none.
  context.max_b_frames = config.frameIntervalP > 1 ? static_cast<int>(config.frameIntervalP) - 1 : 0;
  const NV_ENC_RC_PARAMS& rc = config.rcParams;
  const bool constQp = rc.rateControlMode == NV_ENC_PARAMS_RC_CONSTQP;
  // Under constant QP the rate fields stay untouched and the quantiser goes in as an encoder
  // option below. CBR caps the peak at the average rate instead of reading maxBitRate.
  if (!constQp) {
    context.bit_rate = rc.averageBitRate;
    context.rc_max_rate = rc.rateControlMode == NV_ENC_PARAMS_RC_CBR ? rc.averageBitRate : rc.maxBitRate;
    context.rc_buffer_size = static_cast<int>(rc.vbvBufferSize);
  }
  const bool field = config.frameFieldMode == NV_ENC_PARAMS_FRAME_FIELD_MODE_FIELD;
  DictionaryHolder options;
  if (parameters.encodeGUID == NV_ENC_CODEC_H264_GUID) {
    const NV_ENC_CONFIG_H264& h264 = config.encodeCodecConfig.h264Config;
    options.Set("preset", "veryfast");
    // A profile GUID that matches none of these leaves the option unset, and the encoder chooses.
    if (config.profileGUID == NV_ENC_H264_PROFILE_BASELINE_GUID) options.Set("profile", "baseline");
    if (config.profileGUID == NV_ENC_H264_PROFILE_MAIN_GUID) options.Set("profile", "main");
    if (config.profileGUID == NV_ENC_H264_PROFILE_HIGH_GUID) options.Set("profile", "high");
    if (h264.level) context.level = static_cast<int>(h264.level);
    options.Set("coder", h264.entropyCodingMode == NV_ENC_H264_ENTROPY_CODING_MODE_CAVLC ? "cavlc" : "cabac");
    if (h264.outputAUD) options.Set("aud", "1");
    // Mode 3 is the one mapped to a slice count; with other modes the encoder's own slicing
    // stands.
    if (h264.sliceMode == 3) context.slices = static_cast<int>(h264.sliceModeData);
    if (constQp) options.Set("qp", std::to_string(rc.constQP.qpIntra));
    // libx264 accepts CBR HRD signalling only with a VBV whose peak equals the bit rate, which the
    // CBR case above sets up.
    if (rc.rateControlMode == NV_ENC_PARAMS_RC_CBR) options.Set("nal-hrd", "cbr");
    if (field) context.flags |= AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME;
    const auto& vui = h264.h264VUIParameters;
    ApplyColour(context, {vui.videoSignalTypePresentFlag, vui.videoFullRangeFlag, vui.colourDescriptionPresentFlag,
                          vui.colourPrimaries, vui.transferCharacteristics, vui.colourMatrix});
  } else if (parameters.encodeGUID == NV_ENC_CODEC_HEVC_GUID) {
    const NV_ENC_CONFIG_HEVC& hevc = config.encodeCodecConfig.hevcConfig;
    options.Set("preset", "ultrafast");
    if (config.profileGUID == NV_ENC_HEVC_PROFILE_MAIN_GUID) options.Set("profile", "main");
    if (config.profileGUID == NV_ENC_HEVC_PROFILE_MAIN10_GUID) options.Set("profile", "main10");
    if (config.profileGUID == kNvEncHevcProfileRangeExtGuid) options.Set("profile", "main422-10");
    // libx265 takes these settings as one colon-separated string. It starts with an entry that is
    // always present, so each later one can bring its own leading colon.
    std::string x265 = "log-level=error";
    // HEVC codes a level as 30 times its number: 123 / 30.0 is 4.1, which LevelText prints as
    // "4.1".
    if (hevc.level) x265 += ":level-idc=" + LevelText(hevc.level / 30.0);
    if (hevc.outputAUD) x265 += ":aud=1";
    if (hevc.repeatSPSPPS) x265 += ":repeat-headers=1";
    if (hevc.sliceMode == 3) x265 += ":slices=" + std::to_string(hevc.sliceModeData);
    if (constQp) x265 += ":qp=" + std::to_string(rc.constQP.qpIntra);
    options.Set("x265-params", x265);
    const auto& vui = hevc.hevcVUIParameters;
    ApplyColour(context, {vui.videoSignalTypePresentFlag, vui.videoFullRangeFlag, vui.colourDescriptionPresentFlag,
                          vui.colourPrimaries, vui.transferCharacteristics, vui.colourMatrix});
  } else {
    // Only AV1 gets here, since EncoderName has turned away every other codec. Its colour fields
    // are applied without a presence test, unlike the VUI ones.
    const NvEncConfigAv1& av1 = Av1ConfigOf(config);
    options.Set("preset", "12");
    if (constQp) {
      options.Set("rc", "0");
      options.Set("qp", std::to_string(rc.constQP.qpIntra));
    }
    // SVT-AV1 takes no B-frame count: its own hierarchy decides.
    context.max_b_frames = -1;
    context.color_range = av1.colorRange ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
    context.color_primaries = static_cast<AVColorPrimaries>(av1.colorPrimaries);
    context.color_trc = static_cast<AVColorTransferCharacteristic>(av1.transferCharacteristics);
    context.colorspace = static_cast<AVColorSpace>(av1.matrixCoefficients);
  }
  if (field) context.field_order = AV_FIELD_TT;
  if (avcodec_open2(&context, codec, &options.entries) < 0) {
    context_.reset();
    return kNvEncUnsupportedParam;
  }
  return NV_ENC_SUCCESS;
}

// Copies the caller's picture into the planes of the frame. pitch is in bytes and holds for luma
// and chroma rows; the frame has its own line sizes, so rows are copied one by one. Returns false,
// with nothing written, for a buffer format it does not know.
bool EmulatedNvencEncoder::FillFrame(const std::uint8_t* picture, std::uint32_t pitch, AVFrame& frame) const {
  const int width = context_->width;
  const int height = context_->height;
  const auto row = [&](int y) { return picture + static_cast<std::size_t>(pitch) * static_cast<std::size_t>(y); };
  if (bufferFormat_ == kNvEncBufferNv12 || bufferFormat_ == kNvEncBufferYuv420_10Bit) {
    const bool wide = bufferFormat_ == kNvEncBufferYuv420_10Bit;
    for (int y = 0; y < height; ++y) {
      if (!wide) {
        std::memcpy(frame.data[0] + y * frame.linesize[0], row(y), static_cast<std::size_t>(width));
        continue;
      }
      auto* out = reinterpret_cast<std::uint16_t*>(frame.data[0] + y * frame.linesize[0]);
      const auto* in = reinterpret_cast<const std::uint16_t*>(row(y));
      // The input keeps its 10 bits at the top of each 16-bit word and libavcodec wants them at
      // the bottom: 0xFFC0 >> 6 is 1023.
      for (int x = 0; x < width; ++x) out[x] = static_cast<std::uint16_t>(in[x] >> 6);
    }
    // Chroma follows the luma directly, at half the rows: for a height of 1080 it is read from
    // rows 1080 to 1619, as U and V in turn.
    for (int y = 0; y < height / 2; ++y) {
      const std::uint8_t* chroma = row(height + y);
      for (int x = 0; x < width / 2; ++x) {
        if (!wide) {
          frame.data[1][y * frame.linesize[1] + x] = chroma[2 * x];
          frame.data[2][y * frame.linesize[2] + x] = chroma[2 * x + 1];
          continue;
        }
        const auto* in = reinterpret_cast<const std::uint16_t*>(chroma);
        reinterpret_cast<std::uint16_t*>(frame.data[1] + y * frame.linesize[1])[x] =
            static_cast<std::uint16_t>(in[2 * x] >> 6);
        reinterpret_cast<std::uint16_t*>(frame.data[2] + y * frame.linesize[2])[x] =
            static_cast<std::uint16_t>(in[2 * x + 1] >> 6);
      }
    }
    return true;
  }
  if (bufferFormat_ != kNvEncBufferP210) return false;
  // Packed 4:2:2, 16-bit words Y0 U Y1 V, the samples in the high bits.
  for (int y = 0; y < height; ++y) {
    const auto* in = reinterpret_cast<const std::uint16_t*>(row(y));
    auto* luma = reinterpret_cast<std::uint16_t*>(frame.data[0] + y * frame.linesize[0]);
    auto* u = reinterpret_cast<std::uint16_t*>(frame.data[1] + y * frame.linesize[1]);
    auto* v = reinterpret_cast<std::uint16_t*>(frame.data[2] + y * frame.linesize[2]);
    // Each turn reads four words and yields two pixels: x = 1 takes in[4] to in[7] as luma[2],
    // u[1], luma[3] and v[1].
    for (int x = 0; x < width / 2; ++x) {
      luma[2 * x] = static_cast<std::uint16_t>(in[4 * x] >> 6);
      u[x] = static_cast<std::uint16_t>(in[4 * x + 1] >> 6);
      luma[2 * x + 1] = static_cast<std::uint16_t>(in[4 * x + 2] >> 6);
      v[x] = static_cast<std::uint16_t>(in[4 * x + 3] >> 6);
    }
  }
  return true;
}

// Takes packets until the encoder wants more input (EAGAIN) or is flushed (EOF), both normal ends.
// Emptying it after each picture matters: avcodec_send_frame may refuse input while output waits,
// and Encode treats a refusal as an error.
NVENCSTATUS EmulatedNvencEncoder::Collect() {
  std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
  if (!packet) return kNvEncOutOfMemory;
  for (;;) {
    const int result = avcodec_receive_packet(context_.get(), packet.get());
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return NV_ENC_SUCCESS;
    if (result < 0) return kNvEncGeneric;
    NvEncPacket out;
    // The bytes are copied because the packet's buffer is given up by the unref below, which frees
    // the packet for the next turn.
    out.bytes.assign(packet->data, packet->data + packet->size);
    out.pictureType = PictureTypeOf(*packet);
    out.timeStamp = static_cast<std::uint64_t>(packet->pts);
    ready_.push_back(std::move(out));
    av_packet_unref(packet.get());
  }
}

// Hands out the oldest packets while more than keep pictures are outstanding. With keep at 3,
// three pictures yield nothing; the fourth makes 4 - 0 > 3, one packet leaves, and 4 - 1 stops the
// loop. An encoder that delays its output empties ready_ sooner, and the backlog leaves in later
// calls.
void EmulatedNvencEncoder::Release(std::vector<NvEncPacket>& packets, std::uint64_t keep) {
  while (!ready_.empty() && submitted_ - released_ > keep) {
    packets.push_back(std::move(ready_.front()));
    ready_.pop_front();
    ++released_;
  }
}

// Appends to packets without clearing it. Success with nothing appended is the normal answer for
// the first pictures.
NVENCSTATUS EmulatedNvencEncoder::Encode(const std::uint8_t* picture, std::uint32_t pitch,
                                         const NV_ENC_PIC_PARAMS& parameters, std::vector<NvEncPacket>& packets) {
  if (!context_ || ended_) return static_cast<NVENCSTATUS>(11);
  if (!picture) return kNvEncInvalidParam;
  if (settings_.stallMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(settings_.stallMs));
  // Counts from zero: with 2, two pictures pass and the third fails. submitted_ then stands still,
  // so later calls fail as well. A negative value turns this off.
  if (settings_.failFromPicture >= 0 && submitted_ >= static_cast<std::uint64_t>(settings_.failFromPicture))
    return kNvEncGeneric;
  // A new frame for each picture, because the encoder may keep references to earlier ones for
  // reordering and lookahead.
  std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
  if (!frame) return kNvEncOutOfMemory;
  frame->format = context_->pix_fmt;
  frame->width = context_->width;
  frame->height = context_->height;
  if (av_frame_get_buffer(frame.get(), 0) < 0) return kNvEncOutOfMemory;
  if (!FillFrame(picture, pitch, *frame)) return kNvEncInvalidParam;
  // The packet keeps the caller's time stamp through libavcodec's pts.
  frame->pts = static_cast<std::int64_t>(parameters.inputTimeStamp);
  if (parameters.pictureStruct == NV_ENC_PIC_STRUCT_FIELD_TOP_BOTTOM ||
      parameters.pictureStruct == NV_ENC_PIC_STRUCT_FIELD_BOTTOM_TOP) {
    frame->interlaced_frame = 1;
    frame->top_field_first = parameters.pictureStruct == NV_ENC_PIC_STRUCT_FIELD_TOP_BOTTOM ? 1 : 0;
  }
  if (avcodec_send_frame(context_.get(), frame.get()) < 0) return kNvEncGeneric;
  // Counted only once the encoder has accepted the picture, so a refused one does not shift the
  // in-flight window.
  ++submitted_;
  const NVENCSTATUS status = Collect();
  if (status != NV_ENC_SUCCESS) return status;
  Release(packets, kInFlight);
  return NV_ENC_SUCCESS;
}

// May be called again: ended_ keeps the flush from being sent twice. It is set before the send, so
// Encode refuses pictures even when the flush fails.
NVENCSTATUS EmulatedNvencEncoder::End(std::vector<NvEncPacket>& packets) {
  if (!context_) return static_cast<NVENCSTATUS>(11);
  if (!ended_) {
    ended_ = true;
    if (avcodec_send_frame(context_.get(), nullptr) < 0) return kNvEncGeneric;
  }
  const NVENCSTATUS status = Collect();
  if (status != NV_ENC_SUCCESS) return status;
  // Empties the queue whatever the counters say, where Release would stop as soon as released_
  // reached submitted_.
  while (!ready_.empty()) {
    packets.push_back(std::move(ready_.front()));
    ready_.pop_front();
    ++released_;
  }
  return NV_ENC_SUCCESS;
}

}  // namespace platform::hw
