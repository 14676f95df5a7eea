/*
 * Encodes system-memory surfaces with libavcodec under oneVPL's asynchronous rules.
 * CheckSoftEncodeParameters and kChoices decide what is accepted, and Init turns the parameters
 * into an AVCodecContext. EncodeFrameAsync copies a surface into a frame numbered by its index,
 * gathers finished packets in ready_ and hands out one per call as an entry in operations_;
 * SyncOperation then writes that packet to its bitstream. The caller's time stamps wait in times_
 * and are found again by picture index. A null surface starts the drain, after which no more
 * pictures are taken.
 */
#include "platform/hw/SoftVplEncoder.h"

#include <algorithm>
#include <cstring>
#include <string>

extern "C" {
#include <libavutil/opt.h>
}

namespace platform::hw {

namespace {

constexpr mfxU32 kMaxSide = 4096;

// One pairing of codec, profile and surface format that can be encoded, with the libavcodec
// encoder that serves it and the pixel format that encoder is fed.
struct CodecChoice {
  mfxU32 codecId;
  mfxU16 profile;  // 0 stands for any profile the codec takes
  mfxU32 surfaceFourCC;
  const char* name;
  AVPixelFormat format;
};

// What each codec encodes from which surfaces: 8-bit 4:2:0 from NV12, the
// 10-bit profiles from P010 (4:2:0) and Y210 (4:2:2), Motion JPEG from YUY2.
constexpr CodecChoice kChoices[] = {
    {MFX_CODEC_AVC, 0, MFX_FOURCC_NV12, "libx264", AV_PIX_FMT_NV12},
    {MFX_CODEC_MPEG2, 0, MFX_FOURCC_NV12, "mpeg2video", AV_PIX_FMT_YUV420P},
    {MFX_CODEC_JPEG, 0, MFX_FOURCC_YUY2, "mjpeg", AV_PIX_FMT_YUVJ422P},
    {MFX_CODEC_HEVC, MFX_PROFILE_HEVC_MAIN, MFX_FOURCC_NV12, "libx265", AV_PIX_FMT_YUV420P},
    {MFX_CODEC_HEVC, MFX_PROFILE_HEVC_MAIN10, MFX_FOURCC_P010, "libx265", AV_PIX_FMT_YUV420P10LE},
    {MFX_CODEC_HEVC, MFX_PROFILE_HEVC_REXT, MFX_FOURCC_Y210, "libx265", AV_PIX_FMT_YUV422P10LE},
    {MFX_CODEC_VP9, MFX_PROFILE_VP9_0, MFX_FOURCC_NV12, "libvpx-vp9", AV_PIX_FMT_YUV420P},
    {MFX_CODEC_VP9, MFX_PROFILE_VP9_2, MFX_FOURCC_P010, "libvpx-vp9", AV_PIX_FMT_YUV420P10LE},
    {MFX_CODEC_AV1, MFX_PROFILE_AV1_MAIN, MFX_FOURCC_NV12, "libsvtav1", AV_PIX_FMT_YUV420P},
    {MFX_CODEC_AV1, MFX_PROFILE_AV1_MAIN, MFX_FOURCC_P010, "libsvtav1", AV_PIX_FMT_YUV420P10LE},
};

// Checks the codecs whose rows in kChoices take any profile, since nothing in those rows would
// turn a foreign one away. The other codecs name their profiles row by row and pass here.
bool ProfileTaken(mfxU32 codecId, mfxU16 profile) {
  switch (codecId) {
    case MFX_CODEC_AVC:
      return profile == 0 || profile == MFX_PROFILE_AVC_BASELINE || profile == MFX_PROFILE_AVC_MAIN ||
             profile == MFX_PROFILE_AVC_HIGH;
    case MFX_CODEC_MPEG2:
      return profile == 0 || profile == MFX_PROFILE_MPEG2_MAIN;
    case MFX_CODEC_JPEG:
      return profile == 0 || profile == MFX_PROFILE_JPEG_BASELINE;
    default:
      return true;
  }
}

// The choice for codec, profile (0 as the codec's first) and surface FourCC.
const CodecChoice* ChoiceOf(mfxU32 codecId, mfxU16 profile, mfxU32 fourCC) {
  if (!ProfileTaken(codecId, profile)) return nullptr;
  for (const CodecChoice& choice : kChoices) {
    if (choice.codecId != codecId || choice.surfaceFourCC != fourCC) continue;
    // Profile 0 takes the first row with the right surface: VP9 with profile 0 and P010 passes
    // over the NV12 row and gets profile 2.
    if (choice.profile == 0 || profile == 0 || choice.profile == profile) return &choice;
  }
  return nullptr;
}

bool TenBit(AVPixelFormat format) { return format == AV_PIX_FMT_YUV420P10LE || format == AV_PIX_FMT_YUV422P10LE; }

// The crop size is the picture, the surface size only the memory around it: a surface of 1920x1088
// with a crop height of 1080 is encoded as 1080 lines. A crop of 0 means the whole surface.
mfxU16 VisibleWidth(const mfxFrameInfo& info) { return info.CropW ? info.CropW : info.Width; }
mfxU16 VisibleHeight(const mfxFrameInfo& info) { return info.CropH ? info.CropH : info.Height; }

template <typename Buffer>
const Buffer* FindBuffer(const mfxVideoParam& parameters, mfxU32 id) {
  if (!parameters.ExtParam) return nullptr;
  for (mfxU16 i = 0; i < parameters.NumExtParam; ++i) {
    const mfxExtBuffer* buffer = parameters.ExtParam[i];
    // The size is compared before the cast, so a buffer shorter than the structure is passed over
    // and never read beyond its end.
    if (buffer && buffer->BufferId == id && buffer->BufferSz >= sizeof(Buffer))
      return reinterpret_cast<const Buffer*>(buffer);
  }
  return nullptr;
}

// oneVPL's quality-speed levels 1 (best) to 7 (fastest) as libx264 presets.
const char* PresetOf(mfxU16 targetUsage) {
  // The level is the index. 0, no level given, shares the preset of level 2, and values above 7
  // fall back to that of level 4.
  static const char* const kPresets[] = {"medium", "slow",     "medium",    "fast",
                                         "faster", "veryfast", "superfast", "ultrafast"};
  return targetUsage <= 7 ? kPresets[targetUsage] : "faster";
}

const char* AvcProfileName(mfxU16 profile) {
  switch (profile) {
    case MFX_PROFILE_AVC_BASELINE:
      return "baseline";
    case MFX_PROFILE_AVC_MAIN:
      return "main";
    default:
      return "high";
  }
}

// Puts the rate control into libavcodec's terms. Motion JPEG and constant quantiser return early
// because oneVPL keeps several meanings in the same memory: QPI shares its place with
// InitialDelayInKB, so reading on would take a quantiser for a buffer fill.
void ApplyRateControl(const mfxInfoMFX& mfx, mfxU32 codecId, AVCodecContext& context) {
  // oneVPL scales its 16-bit rate fields by this factor, and 0 counts as 1. A target of 40000 with
  // a multiplier of 2 becomes 80,000,000 bits per second.
  const std::int64_t multiplier = std::max<mfxU16>(mfx.BRCParamMultiplier, 1);
  if (codecId == MFX_CODEC_JPEG) {
    // Quality 1 to 100 onto the quantiser scale 31 to 1.
    const int quality = std::clamp<int>(mfx.Quality, 1, 100);
    context.flags |= AV_CODEC_FLAG_QSCALE;
    // Whole-number division: quality 100 gives 1, 50 gives 1 + 50 * 30 / 99 = 16, and 1 gives 31.
    // libavcodec wants the result in lambda units, hence the factor.
    context.global_quality = (1 + (100 - quality) * 30 / 99) * FF_QP2LAMBDA;
    return;
  }
  // Only QPI is read, not the separate values for P and B pictures. The encoders differ in how
  // they take it: as qp, as crf up to 63 for libvpx, or as a fixed scale from 1 to 31 for
  // mpeg2video.
  if (mfx.RateControlMethod == MFX_RATECONTROL_CQP) {
    if (codecId == MFX_CODEC_AVC || codecId == MFX_CODEC_HEVC || codecId == MFX_CODEC_AV1) {
      av_opt_set_int(context.priv_data, "qp", mfx.QPI, 0);
    } else if (codecId == MFX_CODEC_VP9) {
      av_opt_set_int(context.priv_data, "crf", std::clamp<int>(mfx.QPI, 0, 63), 0);
    } else {
      context.flags |= AV_CODEC_FLAG_QSCALE;
      context.global_quality = std::clamp<int>(mfx.QPI, 1, 31) * FF_QP2LAMBDA;
    }
    return;
  }
  context.bit_rate = std::int64_t{mfx.TargetKbps} * multiplier * 1000;
  context.rc_max_rate = std::int64_t{mfx.MaxKbps} * multiplier * 1000;
  if (mfx.RateControlMethod == MFX_RATECONTROL_CBR) context.rc_min_rate = context.bit_rate;
  const std::int64_t bufferBits = std::int64_t{mfx.BufferSizeInKB} * multiplier * 8000;
  // libavcodec keeps the buffer size in an int, so a size that does not fit is left unset. 500 KB
  // make 4,000,000 bits; the initial fill is cut to the buffer size.
  if (bufferBits > 0 && bufferBits <= INT32_MAX) {
    context.rc_buffer_size = static_cast<int>(bufferBits);
    context.rc_initial_buffer_occupancy =
        static_cast<int>(std::min<std::int64_t>(std::int64_t{mfx.InitialDelayInKB} * multiplier * 8000, bufferBits));
  }
}

void ApplyAvcOptions(const mfxVideoParam& parameters, AVCodecContext& context) {
  const mfxInfoMFX& mfx = parameters.mfx;
  av_opt_set(context.priv_data, "preset", PresetOf(mfx.TargetUsage), 0);
  av_opt_set(context.priv_data, "profile", AvcProfileName(mfx.CodecProfile), 0);
  if (const auto* option = FindBuffer<mfxExtCodingOption>(parameters, MFX_EXTBUFF_CODING_OPTION)) {
    // 0 selects CAVLC in libx264.
    if (option->CAVLC == MFX_CODINGOPTION_ON) av_opt_set_int(context.priv_data, "coder", 0, 0);
    // HRD signalling describes a rate buffer, which constant quantiser coding does not have.
    if (option->NalHrdConformance == MFX_CODINGOPTION_ON && mfx.RateControlMethod != MFX_RATECONTROL_CQP)
      av_opt_set(context.priv_data, "nal-hrd", mfx.RateControlMethod == MFX_RATECONTROL_CBR ? "cbr" : "vbr", 0);
  }
}

const char* HevcProfileName(mfxU16 profile) {
  switch (profile) {
    case MFX_PROFILE_HEVC_MAIN10:
      return "main10";
    case MFX_PROFILE_HEVC_REXT:
      return "main422-10";
    default:
      return "main";
  }
}

// Whether an HEVC level (ten times its number) holds a picture of that
// size: its largest picture in samples, and no side longer than
// sqrt(8 x that).
bool HevcLevelHolds(mfxU16 level, int width, int height) {
  // Minor levels share a bracket: 40 and 41 both allow 2,228,224 samples. 1920x1080 has 2,073,600
  // and fits, while 3840x2160 has 8,294,400 and needs level 50 or more.
  const std::int64_t largest = level >= 60   ? 35651584
                               : level >= 50 ? 8912896
                               : level >= 40 ? 2228224
                               : level >= 31 ? 983040
                               : level >= 30 ? 552960
                               : level >= 21 ? 245760
                               : level >= 20 ? 122880
                                             : 36864;
  // Comparing squares does without a square root; at level 41 the longest side comes to 4222.
  const std::int64_t side = std::max(width, height);
  return std::int64_t{width} * height <= largest && side * side <= 8 * largest;
}

void ApplyHevcOptions(const mfxInfoMFX& mfx, AVCodecContext& context) {
  av_opt_set(context.priv_data, "preset", PresetOf(mfx.TargetUsage), 0);
  av_opt_set(context.priv_data, "profile", HevcProfileName(mfx.CodecProfile), 0);
  // libx265 takes its level only among its own parameters (41 is 4.1). It
  // refuses a level too small for the picture, which a hardware encoder
  // raises: there libx265 chooses.
  std::string parameters = "log-level=error";
  if (mfx.CodecLevel && HevcLevelHolds(mfx.CodecLevel, context.width, context.height))
    parameters += ":level-idc=" + std::to_string(mfx.CodecLevel);
  av_opt_set(context.priv_data, "x265-params", parameters.c_str(), 0);
}

// The quality-speed level onto libvpx's real-time speeds 4 (best) to 8.
void ApplyVp9Options(const mfxInfoMFX& mfx, AVCodecContext& context) {
  av_opt_set(context.priv_data, "deadline", "realtime", 0);
  // Level 1 gives 4, level 4 gives 4 + 16 / 7 = 6 and level 7 gives 8; anything higher counts as
  // 7.
  av_opt_set_int(context.priv_data, "cpu-used", 4 + std::min<int>(mfx.TargetUsage, 7) * 4 / 7, 0);
  av_opt_set_int(context.priv_data, "row-mt", 1, 0);
}

// The quality-speed level onto SVT-AV1's presets 7 (best) to 13.
void ApplyAv1Options(const mfxInfoMFX& mfx, AVCodecContext& context) {
  // Level 1 gives 7, level 4 gives 10 and level 7 gives 13; 0 is treated as 1.
  av_opt_set_int(context.priv_data, "preset", 6 + std::clamp<int>(mfx.TargetUsage, 1, 7), 0);
  // SVT-AV1 refuses a maximum equal to the target, and its own constant
  // bitrate mode needs a low-delay structure that stalls at the end: constant
  // bitrate is served as variable bitrate at the target.
  if (mfx.RateControlMethod == MFX_RATECONTROL_CBR) {
    // Takes back what ApplyRateControl has set, so this has to run after it; bit_rate stays as the
    // target.
    context.rc_max_rate = 0;
    context.rc_min_rate = 0;
  }
}

// The level of the H.264, MPEG-2 and AV1 encoders: oneVPL's numbers are
// theirs (H.264 and AV1 ten times the level, MPEG-2 its level code).
void ApplyLevel(const mfxInfoMFX& mfx, AVCodecContext& context) {
  // Level 0 leaves the choice to the encoder. HEVC does not appear below because ApplyHevcOptions
  // passes its level on.
  if (mfx.CodecLevel == 0) return;
  if (mfx.CodecId == MFX_CODEC_AVC || mfx.CodecId == MFX_CODEC_AV1) context.level = mfx.CodecLevel;
  if (mfx.CodecId == MFX_CODEC_MPEG2) {
    // mpeg2video takes a level only together with its profile.
    context.profile = FF_PROFILE_MPEG2_MAIN;
    context.level = mfx.CodecLevel;
  }
}

void ApplySignal(const mfxVideoParam& parameters, AVCodecContext& context) {
  const auto* signal = FindBuffer<mfxExtVideoSignalInfo>(parameters, MFX_EXTBUFF_VIDEO_SIGNAL_INFO);
  if (!signal) return;
  context.color_range = signal->VideoFullRange ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG;
  // Without a colour description the three codes carry no meaning, so the context keeps its
  // defaults.
  if (!signal->ColourDescriptionPresent) return;
  // Both sides number these by the code points of ITU-T H.273, so a cast is enough.
  context.color_primaries = static_cast<AVColorPrimaries>(signal->ColourPrimaries);
  context.color_trc = static_cast<AVColorTransferCharacteristic>(signal->TransferCharacteristics);
  context.colorspace = static_cast<AVColorSpace>(signal->MatrixCoefficients);
}

}  // namespace

// Query, QueryIOSurf and Init all decide through this one check, so they agree on what can be
// encoded. It corrects nothing: parameters that do not fit are refused as they are.
mfxStatus CheckSoftEncodeParameters(const mfxVideoParam* parameters) {
  if (!parameters) return MFX_ERR_NULL_PTR;
  const mfxInfoMFX& mfx = parameters->mfx;
  const mfxFrameInfo& info = mfx.FrameInfo;
  const CodecChoice* choice = ChoiceOf(mfx.CodecId, mfx.CodecProfile, info.FourCC);
  if (!choice) return MFX_ERR_UNSUPPORTED;
  const bool packed422 = info.FourCC == MFX_FOURCC_YUY2 || info.FourCC == MFX_FOURCC_Y210;
  // YUY2 and Y210 are packed 4:2:2 and the other accepted surfaces 4:2:0; the stated chroma format
  // has to agree with the FourCC.
  if (info.ChromaFormat != (packed422 ? MFX_CHROMAFORMAT_YUV422 : MFX_CHROMAFORMAT_YUV420)) return MFX_ERR_UNSUPPORTED;
  const bool interlaced = info.PicStruct == MFX_PICSTRUCT_FIELD_TFF || info.PicStruct == MFX_PICSTRUCT_FIELD_BFF;
  if (info.PicStruct != MFX_PICSTRUCT_PROGRESSIVE && !interlaced) return MFX_ERR_UNSUPPORTED;
  // Only the H.264 (not Baseline) and MPEG-2 encoders code fields here.
  const bool fieldCoder =
      (mfx.CodecId == MFX_CODEC_AVC && mfx.CodecProfile != MFX_PROFILE_AVC_BASELINE) || mfx.CodecId == MFX_CODEC_MPEG2;
  if (interlaced && !fieldCoder) return MFX_ERR_UNSUPPORTED;
  const mfxU16 depth = TenBit(choice->format) ? 10 : 8;
  // A depth of 0 means not stated and passes. A stated one has to match the chosen format, so P010
  // with a depth of 8 is refused.
  if ((info.BitDepthLuma != 0 && info.BitDepthLuma != depth) ||
      (info.BitDepthChroma != 0 && info.BitDepthChroma != depth))
    return MFX_ERR_UNSUPPORTED;
  const mfxU16 width = VisibleWidth(info);
  const mfxU16 height = VisibleHeight(info);
  // The limits hold for the visible picture, which must also fit within the surface.
  if (width < 16 || height < 16 || width > kMaxSide || height > kMaxSide || width > info.Width || height > info.Height)
    return MFX_ERR_UNSUPPORTED;
  return MFX_ERR_NONE;
}

mfxStatus SoftEncodeQuery(mfxVideoParam* in, mfxVideoParam* out) {
  if (!in || !out) return MFX_ERR_NULL_PTR;
  const mfxStatus checked = CheckSoftEncodeParameters(in);
  if (checked != MFX_ERR_NONE) return checked;
  // The assignment would leave out pointing at the extension buffers of in, so the list out came
  // with is put back. When both are the same structure there is nothing to copy.
  if (in != out) {
    mfxExtBuffer** buffers = out->ExtParam;
    const mfxU16 count = out->NumExtParam;
    *out = *in;
    out->ExtParam = buffers;
    out->NumExtParam = count;
  }
  return MFX_ERR_NONE;
}

mfxStatus SoftEncodeQueryIOSurf(mfxVideoParam* parameters, mfxFrameAllocRequest* request) {
  if (!parameters || !request) return MFX_ERR_NULL_PTR;
  const mfxStatus checked = CheckSoftEncodeParameters(parameters);
  if (checked != MFX_ERR_NONE) return checked;
  // Surfaces are copied at submission, so one per picture in flight serves.
  *request = mfxFrameAllocRequest{};
  request->Info = parameters->mfx.FrameInfo;
  request->Type = MFX_MEMTYPE_FROM_ENCODE | MFX_MEMTYPE_SYSTEM_MEMORY | MFX_MEMTYPE_EXTERNAL_FRAME;
  request->NumFrameMin = 1;
  // An AsyncDepth of 0 states no depth and counts as one surface.
  request->NumFrameSuggested = std::max<mfxU16>(parameters->AsyncDepth, 1);
  return MFX_ERR_NONE;
}

mfxStatus SoftEncodeInit(std::unique_ptr<SoftVplEncoder>& slot, mfxVideoParam* parameters) {
  if (!parameters) return MFX_ERR_NULL_PTR;
  // A running encoder is not replaced; it has to be closed first.
  if (slot) return MFX_ERR_UNDEFINED_BEHAVIOR;
  // Built aside and moved in only once Init has succeeded, so a failure leaves the slot empty and
  // a later attempt can start over.
  auto encoder = std::make_unique<SoftVplEncoder>();
  const mfxStatus status = encoder->Init(*parameters);
  if (status != MFX_ERR_NONE) return status;
  slot = std::move(encoder);
  return MFX_ERR_NONE;
}

mfxStatus SoftEncodeClose(std::unique_ptr<SoftVplEncoder>& slot) {
  if (!slot) return MFX_ERR_NOT_INITIALIZED;
  slot.reset();
  return MFX_ERR_NONE;
}

SoftVplEncoder::~SoftVplEncoder() {
  // Frees the packets that were never synchronised: first those handed out under a sync point,
  // then those still queued.
  for (auto& [point, operation] : operations_) av_packet_free(&operation.packet);
  for (AVPacket* packet : ready_) av_packet_free(&packet);
  // SVT-AV1 waits for ever in its teardown unless the stream was ended.
  if (opened_ && !draining_ && parameters_.mfx.CodecId == MFX_CODEC_AV1 && avcodec_send_frame(context_, nullptr) == 0) {
    // The remaining packets are taken out and thrown away until the encoder reports its end.
    AVPacket* packet = av_packet_alloc();
    while (packet && avcodec_receive_packet(context_, packet) == 0) av_packet_unref(packet);
    av_packet_free(&packet);
  }
  // A null context, as a failed Init leaves it, is accepted here.
  avcodec_free_context(&context_);
}

// Collects all settings in the context before the codec is opened, since avcodec_open2 reads them
// then. A second call is refused while a context exists.
mfxStatus SoftVplEncoder::Init(const mfxVideoParam& parameters) {
  if (context_) return MFX_ERR_UNDEFINED_BEHAVIOR;
  const mfxStatus checked = CheckSoftEncodeParameters(&parameters);
  if (checked != MFX_ERR_NONE) return checked;
  const mfxInfoMFX& mfx = parameters.mfx;
  // Cannot be null: the check above has looked up the same row already.
  const CodecChoice& choice = *ChoiceOf(mfx.CodecId, mfx.CodecProfile, mfx.FrameInfo.FourCC);
  // Looked up by name because libavcodec can hold several encoders for one codec; a build without
  // this one answers unsupported.
  const AVCodec* codec = avcodec_find_encoder_by_name(choice.name);
  if (!codec) return MFX_ERR_UNSUPPORTED;
  context_ = avcodec_alloc_context3(codec);
  if (!context_) return MFX_ERR_MEMORY_ALLOC;

  const mfxFrameInfo& info = mfx.FrameInfo;
  context_->width = VisibleWidth(info);
  context_->height = VisibleHeight(info);
  context_->pix_fmt = choice.format;
  // No rate given means 30/1, and a missing denominator counts as 1.
  const int rateN = info.FrameRateExtN ? static_cast<int>(info.FrameRateExtN) : 30;
  const int rateD = info.FrameRateExtN && info.FrameRateExtD ? static_cast<int>(info.FrameRateExtD) : 1;
  // One tick is one picture, so pts and dts are picture indices. A rate of 30000/1001 gives a time
  // base of 1001/30000.
  context_->time_base = AVRational{rateD, rateN};
  context_->framerate = AVRational{rateN, rateD};
  if (info.AspectRatioW && info.AspectRatioH) context_->sample_aspect_ratio = {info.AspectRatioW, info.AspectRatioH};
  // oneVPL lays the Motion JPEG fields over the same memory as the GOP settings, so these must not
  // be read for that codec.
  if (mfx.CodecId != MFX_CODEC_JPEG) {
    if (mfx.GopPicSize) context_->gop_size = mfx.GopPicSize;
    // GopRefDist is the distance between reference pictures: 3 leaves room for 2 B pictures and 1
    // for none. 0 keeps the encoder's default.
    if (mfx.GopRefDist) context_->max_b_frames = mfx.GopRefDist - 1;
    if (mfx.GopOptFlag & MFX_GOP_CLOSED) {
      context_->flags |= AV_CODEC_FLAG_CLOSED_GOP;
      // mpeg2video keeps a closed GOP only without scene-cut I pictures.
      if (mfx.CodecId == MFX_CODEC_MPEG2) av_opt_set_int(context_, "sc_threshold", 1000000000, AV_OPT_SEARCH_CHILDREN);
    }
    if (mfx.NumSlice) context_->slices = mfx.NumSlice;
  }
  if (info.PicStruct != MFX_PICSTRUCT_PROGRESSIVE)
    context_->flags |= AV_CODEC_FLAG_INTERLACED_DCT | AV_CODEC_FLAG_INTERLACED_ME;
  // Comes before the codec options, because ApplyAv1Options undoes part of it.
  ApplyRateControl(mfx, mfx.CodecId, *context_);
  if (mfx.CodecId == MFX_CODEC_AVC) ApplyAvcOptions(parameters, *context_);
  if (mfx.CodecId == MFX_CODEC_HEVC) ApplyHevcOptions(mfx, *context_);
  if (mfx.CodecId == MFX_CODEC_VP9) ApplyVp9Options(mfx, *context_);
  if (mfx.CodecId == MFX_CODEC_AV1) ApplyAv1Options(mfx, *context_);
  ApplyLevel(mfx, *context_);
  ApplySignal(parameters, *context_);
  // Set after ApplySignal, so full range wins over what the signal buffer says.
  if (mfx.CodecId == MFX_CODEC_JPEG) context_->color_range = AVCOL_RANGE_JPEG;

  codec_ = codec;
  // SVT-AV1 hangs in its teardown when it never saw a picture: it is opened
  // at the first one.
  if (mfx.CodecId != MFX_CODEC_AV1 && OpenCodec() != MFX_ERR_NONE) {
    // Clearing the context makes the object count as not initialised again.
    avcodec_free_context(&context_);
    return MFX_ERR_INVALID_VIDEO_PARAM;
  }
  parameters_ = parameters;
  // The extension buffers belong to the caller and may be gone after this call. What was needed
  // from them is in the context by now, so the stored copy drops them.
  parameters_.ExtParam = nullptr;
  parameters_.NumExtParam = 0;
  // Room for the largest picture: the HRD buffer, at least a raw picture.
  const std::uint64_t multiplier = std::max<mfxU16>(mfx.BRCParamMultiplier, 1);
  // Two bytes for each surface pixel and a little on top: 1920x1088 gives 4,182,016 bytes.
  const std::uint64_t raw = std::uint64_t{info.Width} * info.Height * 2 + 4096;
  outputRoom_ = static_cast<std::uint32_t>(std::max<std::uint64_t>(mfx.BufferSizeInKB * multiplier * 1000, raw));
  // Rounds up to units of 1000 bytes: 4,182,016 with a multiplier of 1 is reported as 4183, and
  // outputRoom_ then becomes 4,183,000.
  parameters_.mfx.BufferSizeInKB = static_cast<mfxU16>((outputRoom_ / multiplier + 999) / 1000);
  // The room asked for is the size reported, so a caller sizing by it is never refused.
  outputRoom_ = static_cast<std::uint32_t>(parameters_.mfx.BufferSizeInKB * multiplier * 1000);
  return MFX_ERR_NONE;
}

mfxStatus SoftVplEncoder::GetVideoParam(mfxVideoParam* parameters) const {
  if (!parameters) return MFX_ERR_NULL_PTR;
  if (!context_) return MFX_ERR_NOT_INITIALIZED;
  // Copied member by member, so the caller's own ExtParam list is left alone. BufferSizeInKB is
  // the size worked out in Init, which tells the caller how much room EncodeFrameAsync asks for.
  parameters->mfx = parameters_.mfx;
  parameters->AsyncDepth = parameters_.AsyncDepth;
  parameters->IOPattern = parameters_.IOPattern;
  parameters->Protected = parameters_.Protected;
  return MFX_ERR_NONE;
}

// P010 and Y210 hold 10 bits in the top of each 16-bit sample.
mfxStatus SoftVplEncoder::CopyP010(const mfxU8* luma, const mfxU8* chroma, std::size_t pitch, AVFrame& frame) const {
  if (!luma || !chroma) return MFX_ERR_NULL_PTR;
  const int width = context_->width;
  const int height = context_->height;
  for (int y = 0; y < height; ++y) {
    // The pitch counts bytes, so it is added before the cast to 16-bit samples.
    const auto* row = reinterpret_cast<const std::uint16_t*>(luma + pitch * static_cast<std::size_t>(y));
    auto* out = reinterpret_cast<std::uint16_t*>(frame.data[0] + static_cast<std::ptrdiff_t>(frame.linesize[0]) * y);
    // The shift moves the value to the bottom bits, where the planar formats expect it: 0xFFC0
    // becomes 1023.
    for (int x = 0; x < width; ++x) out[x] = static_cast<std::uint16_t>(row[x] >> 6);
  }
  // Chroma has half the lines, rounded up, with Cb and Cr alternating in each; they are parted
  // into two planes.
  for (int y = 0; y < (height + 1) / 2; ++y) {
    const auto* row = reinterpret_cast<const std::uint16_t*>(chroma + pitch * static_cast<std::size_t>(y));
    auto* cb = reinterpret_cast<std::uint16_t*>(frame.data[1] + static_cast<std::ptrdiff_t>(frame.linesize[1]) * y);
    auto* cr = reinterpret_cast<std::uint16_t*>(frame.data[2] + static_cast<std::ptrdiff_t>(frame.linesize[2]) * y);
    for (int x = 0; x < (width + 1) / 2; ++x) {
      cb[x] = static_cast<std::uint16_t>(row[2 * x] >> 6);
      cr[x] = static_cast<std::uint16_t>(row[2 * x + 1] >> 6);
    }
  }
  return MFX_ERR_NONE;
}

mfxStatus SoftVplEncoder::CopyY210(const mfxU8* packed, std::size_t pitch, AVFrame& frame) const {
  if (!packed) return MFX_ERR_NULL_PTR;
  for (int y = 0; y < context_->height; ++y) {
    const auto* row = reinterpret_cast<const std::uint16_t*>(packed + pitch * static_cast<std::size_t>(y));
    auto* luma = reinterpret_cast<std::uint16_t*>(frame.data[0] + static_cast<std::ptrdiff_t>(frame.linesize[0]) * y);
    auto* cb = reinterpret_cast<std::uint16_t*>(frame.data[1] + static_cast<std::ptrdiff_t>(frame.linesize[1]) * y);
    auto* cr = reinterpret_cast<std::uint16_t*>(frame.data[2] + static_cast<std::ptrdiff_t>(frame.linesize[2]) * y);
    for (int x = 0; x < context_->width / 2; ++x) {
      // Four samples cover two pixels in the order Y, Cb, Y, Cr. Each line has its own chroma, so
      // one pass fills all three planes.
      luma[2 * x] = static_cast<std::uint16_t>(row[4 * x] >> 6);
      cb[x] = static_cast<std::uint16_t>(row[4 * x + 1] >> 6);
      luma[2 * x + 1] = static_cast<std::uint16_t>(row[4 * x + 2] >> 6);
      cr[x] = static_cast<std::uint16_t>(row[4 * x + 3] >> 6);
    }
  }
  return MFX_ERR_NONE;
}

mfxStatus SoftVplEncoder::CopySurface(const mfxFrameSurface1& surface, AVFrame& frame) const {
  const mfxFrameInfo& info = parameters_.mfx.FrameInfo;
  // The surface is measured against the visible picture, not against the surface size given to
  // Init, so a smaller one that still holds the picture is accepted.
  if (surface.Info.FourCC != info.FourCC || surface.Info.Width < context_->width ||
      surface.Info.Height < context_->height)
    return MFX_ERR_INCOMPATIBLE_VIDEO_PARAM;
  const mfxFrameData& data = surface.Data;
  // The pitch comes in two 16-bit halves: high 1 with low 0 means 65536 bytes.
  const std::size_t pitch = (static_cast<std::size_t>(data.PitchHigh) << 16) | data.PitchLow;
  const int width = context_->width;
  const int height = context_->height;
  if (info.FourCC == MFX_FOURCC_YUY2) {
    if (!data.Y) return MFX_ERR_NULL_PTR;
    for (int y = 0; y < height; ++y) {
      const mfxU8* row = data.Y + pitch * static_cast<std::size_t>(y);
      std::uint8_t* luma = frame.data[0] + static_cast<std::ptrdiff_t>(frame.linesize[0]) * y;
      std::uint8_t* cb = frame.data[1] + static_cast<std::ptrdiff_t>(frame.linesize[1]) * y;
      std::uint8_t* cr = frame.data[2] + static_cast<std::ptrdiff_t>(frame.linesize[2]) * y;
      for (int x = 0; x < width / 2; ++x) {
        // The same order as in CopyY210, with bytes for samples.
        luma[2 * x] = row[4 * x];
        cb[x] = row[4 * x + 1];
        luma[2 * x + 1] = row[4 * x + 2];
        cr[x] = row[4 * x + 3];
      }
    }
    return MFX_ERR_NONE;
  }
  if (info.FourCC == MFX_FOURCC_Y210) return CopyY210(data.Y, pitch, frame);
  if (info.FourCC == MFX_FOURCC_P010) return CopyP010(data.Y, data.UV, pitch, frame);
  if (!data.Y || !data.UV) return MFX_ERR_NULL_PTR;
  // Copied line by line because the surface's pitch and the frame's line size may differ.
  for (int y = 0; y < height; ++y)
    std::memcpy(frame.data[0] + static_cast<std::ptrdiff_t>(frame.linesize[0]) * y,
                data.Y + pitch * static_cast<std::size_t>(y), static_cast<std::size_t>(width));
  for (int y = 0; y < (height + 1) / 2; ++y) {
    const mfxU8* row = data.UV + pitch * static_cast<std::size_t>(y);
    // libx264 takes the chroma interleaved as it is, while the other encoders fed from NV12 need
    // it split into planes. An odd width is rounded up to whole pairs, so 1919 pixels copy 1920
    // bytes.
    if (context_->pix_fmt == AV_PIX_FMT_NV12) {
      std::memcpy(frame.data[1] + static_cast<std::ptrdiff_t>(frame.linesize[1]) * y, row,
                  static_cast<std::size_t>((width + 1) / 2 * 2));
      continue;
    }
    std::uint8_t* cb = frame.data[1] + static_cast<std::ptrdiff_t>(frame.linesize[1]) * y;
    std::uint8_t* cr = frame.data[2] + static_cast<std::ptrdiff_t>(frame.linesize[2]) * y;
    for (int x = 0; x < (width + 1) / 2; ++x) {
      cb[x] = row[2 * x];
      cr[x] = row[2 * x + 1];
    }
  }
  return MFX_ERR_NONE;
}

// Moves every picture the encoder has out into the ready queue.
mfxStatus SoftVplEncoder::OpenCodec() {
  // EncodeFrameAsync calls this for each picture, but only SVT-AV1 is still closed by then; the
  // others were opened in Init and return here.
  if (opened_) return MFX_ERR_NONE;
  if (avcodec_open2(context_, codec_, nullptr) < 0) return MFX_ERR_INVALID_VIDEO_PARAM;
  opened_ = true;
  return MFX_ERR_NONE;
}

// Takes packets until the encoder wants more input or has reached its end, both of which count as
// success. This object owns the packets in ready_ until SyncOperation or the destructor frees
// them.
mfxStatus SoftVplEncoder::Collect() {
  // SVT-AV1 before its first picture has nothing to give yet.
  if (!opened_) return MFX_ERR_NONE;
  for (;;) {
    AVPacket* packet = av_packet_alloc();
    if (!packet) return MFX_ERR_MEMORY_ALLOC;
    const int received = avcodec_receive_packet(context_, packet);
    if (received < 0) {
      av_packet_free(&packet);
      return received == AVERROR(EAGAIN) || received == AVERROR_EOF ? MFX_ERR_NONE : MFX_ERR_UNKNOWN;
    }
    ready_.push_back(packet);
  }
}

mfxStatus SoftVplEncoder::EncodeFrameAsync(const mfxFrameSurface1* surface, mfxBitstream* bitstream,
                                           mfxSyncPoint* point) {
  if (!context_) return MFX_ERR_NOT_INITIALIZED;
  if (!bitstream || !point) return MFX_ERR_NULL_PTR;
  if (!bitstream->Data) return MFX_ERR_NULL_PTR;
  // The full room is demanded before the surface is touched, so after a refusal the caller can
  // offer the same surface again with a larger buffer. The sum is made in 64 bits and cannot wrap.
  if (std::uint64_t{bitstream->DataOffset} + bitstream->DataLength + outputRoom_ > bitstream->MaxLength)
    return MFX_ERR_NOT_ENOUGH_BUFFER;
  *point = nullptr;
  // The encoder may refuse a new frame while finished packets wait inside it, so it is emptied
  // before the send below.
  mfxStatus status = Collect();
  if (status != MFX_ERR_NONE) return status;
  if (surface) {
    // Once the stream has been ended, libavcodec takes no further pictures.
    if (draining_) return MFX_ERR_UNDEFINED_BEHAVIOR;
    AVFrame* frame = av_frame_alloc();
    if (!frame) return MFX_ERR_MEMORY_ALLOC;
    frame->format = context_->pix_fmt;
    frame->width = context_->width;
    frame->height = context_->height;
    if (av_frame_get_buffer(frame, 0) < 0) {
      av_frame_free(&frame);
      return MFX_ERR_MEMORY_ALLOC;
    }
    status = CopySurface(*surface, *frame);
    if (status != MFX_ERR_NONE) {
      av_frame_free(&frame);
      return status;
    }
    const mfxU16 structure = parameters_.mfx.FrameInfo.PicStruct;
    frame->interlaced_frame = structure != MFX_PICSTRUCT_PROGRESSIVE;
    frame->top_field_first = structure == MFX_PICSTRUCT_FIELD_TFF;
    // The frame carries its index and not the surface's time, which need not be regular; TimeOf
    // finds the time again.
    frame->pts = nextIndex_;
    status = OpenCodec();
    if (status != MFX_ERR_NONE) {
      av_frame_free(&frame);
      return status;
    }
    const int sent = avcodec_send_frame(context_, frame);
    // The encoder keeps its own reference to the data it needs, so the frame is released whether
    // or not it was taken.
    av_frame_free(&frame);
    if (sent < 0) return MFX_ERR_UNKNOWN;
    // The distance between the first two pictures becomes the step for indices outside the stored
    // times: 9000 and 12003 give 3003.
    if (times_.size() == 1) step_ = static_cast<std::int64_t>(surface->Data.TimeStamp - times_.front());
    // Recorded only after the encoder took the picture, so times_ and nextIndex_ stay in step with
    // what it has seen.
    times_.push_back(surface->Data.TimeStamp);
    ++nextIndex_;
  } else if (!draining_) {
    // Only the first null surface ends the stream. Later ones fetch the remaining packets, one per
    // call, until MFX_ERR_MORE_DATA tells that none are left.
    draining_ = true;
    if (opened_ && avcodec_send_frame(context_, nullptr) < 0) return MFX_ERR_UNKNOWN;
  }
  status = Collect();
  if (status != MFX_ERR_NONE) return status;
  if (ready_.empty()) return MFX_ERR_MORE_DATA;
  // The sync point is a number and not an address, so SyncOperation can look it up and refuse one
  // it does not know. The operation keeps a pointer to the bitstream, so the caller has to leave
  // that structure in place until then.
  const std::uintptr_t id = nextPoint_++;
  operations_.emplace(id, Operation{bitstream, ready_.front()});
  ready_.pop_front();
  *point = reinterpret_cast<mfxSyncPoint>(id);
  return MFX_ERR_NONE;
}

// Turns a picture index into the caller's time. An index outside the stored range is reckoned from
// the nearer end in steps of step_.
mfxU64 SoftVplEncoder::TimeOf(std::int64_t index) const {
  if (times_.empty()) return 0;
  // B pictures make the first dts fall before the first picture. With a first index of 0, a first
  // time of 0 and a step of 3003, index -1 gives -3003, wrapped in the unsigned type; the cast in
  // SyncOperation makes it negative again.
  if (index < firstIndex_) return times_.front() + static_cast<mfxU64>((index - firstIndex_) * step_);
  const auto offset = static_cast<std::size_t>(index - firstIndex_);
  // With three times stored from index 0 on, index 4 lies 4 - 3 + 1 = 2 steps after the last one.
  if (offset >= times_.size())
    return times_.back() + static_cast<mfxU64>(static_cast<std::int64_t>(offset - times_.size() + 1) * step_);
  return times_[offset];
}

mfxU16 SoftVplEncoder::FrameTypeOf(const AVPacket& packet) const {
  const mfxU32 codec = parameters_.mfx.CodecId;
  // Motion JPEG pictures do not refer to each other, so the reference flag is left out.
  if (codec == MFX_CODEC_JPEG) return MFX_FRAMETYPE_I;
  if (packet.flags & AV_PKT_FLAG_KEY)
    return static_cast<mfxU16>(MFX_FRAMETYPE_I | MFX_FRAMETYPE_REF |
                               (codec == MFX_CODEC_AVC || codec == MFX_CODEC_HEVC ? MFX_FRAMETYPE_IDR : 0));
  std::size_t size = 0;
  const std::uint8_t* stats = av_packet_get_side_data(&packet, AV_PKT_DATA_QUALITY_STATS, &size);
  // The side data starts with a four-byte quality value and has the picture type in its fifth
  // byte. A packet without it gets an unknown type.
  if (!stats || size < 5) return MFX_FRAMETYPE_UNKNOWN;
  switch (stats[4]) {
    case AV_PICTURE_TYPE_I:
      return MFX_FRAMETYPE_I | MFX_FRAMETYPE_REF;
    case AV_PICTURE_TYPE_P:
      return MFX_FRAMETYPE_P | MFX_FRAMETYPE_REF;
    case AV_PICTURE_TYPE_B:
      return MFX_FRAMETYPE_B;
    default:
      return MFX_FRAMETYPE_UNKNOWN;
  }
}

// firstIndex_ moves with each removal, so it stays the index of the front entry. The last entry is
// kept because TimeOf needs a time to reckon from.
void SoftVplEncoder::DropTimesBefore(std::int64_t index) {
  while (firstIndex_ < index && times_.size() > 1) {
    times_.pop_front();
    ++firstIndex_;
  }
}

mfxStatus SoftVplEncoder::SyncOperation(mfxSyncPoint point) {
  const auto found = operations_.find(reinterpret_cast<std::uintptr_t>(point));
  // A point that was synchronised before ends up here too, since its entry is erased on success.
  if (found == operations_.end()) return MFX_ERR_INVALID_HANDLE;
  Operation& operation = found->second;
  mfxBitstream& bitstream = *operation.bitstream;
  const AVPacket& packet = *operation.packet;
  const auto size = static_cast<std::uint32_t>(packet.size);
  if (!bitstream.Data) return MFX_ERR_NULL_PTR;
  // Checked again with the real packet size, as the bitstream may have been filled further since
  // submission. The entry stays in place on a refusal, so the same point can be tried again with
  // more room.
  if (std::uint64_t{bitstream.DataOffset} + bitstream.DataLength + size > bitstream.MaxLength)
    return MFX_ERR_NOT_ENOUGH_BUFFER;
  // Appends behind the data already in the bitstream and overwrites none of it.
  std::memcpy(bitstream.Data + bitstream.DataOffset + bitstream.DataLength, packet.data, size);
  bitstream.DataLength += size;
  // Both times are looked up before the old ones are dropped; a dts of 100 then lets go of those
  // below index 84.
  bitstream.TimeStamp = TimeOf(packet.pts);
  bitstream.DecodeTimeStamp = static_cast<mfxI64>(TimeOf(packet.dts));
  bitstream.FrameType = FrameTypeOf(packet);
  bitstream.PicStruct = parameters_.mfx.FrameInfo.PicStruct;
  // Later pictures never decode before this one: older times are not asked for again.
  DropTimesBefore(packet.dts - 16);
  // packet and operation refer to what is freed and erased here, so everything needed from them
  // has been read above.
  av_packet_free(&operation.packet);
  operations_.erase(found);
  return MFX_ERR_NONE;
}

}  // namespace platform::hw
