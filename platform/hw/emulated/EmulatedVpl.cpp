// The emulated oneVPL runtime: sessions whose decoder splits the bitstream
// with libavcodec's parsers, decodes with libavcodec, and writes each
// picture into the work surface it is given, in the surface layout a
// Quick Sync decoder uses for the stream's chroma format and depth; their
// encoder is the soft implementation's (SoftVplEncoder.h).

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/pixdesc.h>
}

#include "platform/hw/SoftVpl.h"
#include "platform/hw/SoftVplEncoder.h"
#include "platform/hw/Vpl.h"
#include "platform/hw/emulated/EmulatedCodec.h"
#include "platform/hw/emulated/EmulatedGpu.h"
#include "platform/hw/emulated/EmulatedRuntimes.h"

namespace platform::hw {

namespace {

// Guards settings, which tests replace while sessions may be reading them. Readers get a copy and
// work without the lock.
std::mutex settingsMutex;
EmulatedVplSettings settings;

// AV_CODEC_ID_NONE marks an unknown codec, which DecodeHeader and Query report as unsupported.
AVCodecID CodecOf(mfxU32 codec) {
  switch (codec) {
    case MFX_CODEC_MPEG2:
      return AV_CODEC_ID_MPEG2VIDEO;
    case MFX_CODEC_AVC:
      return AV_CODEC_ID_H264;
    case MFX_CODEC_HEVC:
      return AV_CODEC_ID_HEVC;
    case MFX_CODEC_VP8:
      return AV_CODEC_ID_VP8;
    case MFX_CODEC_VP9:
      return AV_CODEC_ID_VP9;
    case MFX_CODEC_AV1:
      return AV_CODEC_ID_AV1;
    default:
      return AV_CODEC_ID_NONE;
  }
}

struct PictureLayout {
  mfxU32 fourCC;
  mfxU16 chromaFormat;
  mfxU16 depth;
};

// The surface layout of a picture's chroma format and depth.
[[nodiscard]] bool SurfaceFormatOf(const AVFrame& picture, PictureLayout* format) {
  // The depth of the first component picks between the 8-bit and the wide format of each chroma
  // layout. RGB pictures have no match.
  const AVPixFmtDescriptor* pixels = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(picture.format));
  if (!pixels || (pixels->flags & AV_PIX_FMT_FLAG_RGB)) return false;
  const auto depth = static_cast<mfxU16>(pixels->comp[0].depth);
  const bool wide = depth > 8;
  // A picture without chroma counts as 4:2:0, the smallest layout.
  if (pixels->nb_components < 3 || (pixels->log2_chroma_w == 1 && pixels->log2_chroma_h == 1)) {
    *format = {wide ? static_cast<mfxU32>(MFX_FOURCC_P010) : static_cast<mfxU32>(MFX_FOURCC_NV12),
               MFX_CHROMAFORMAT_YUV420, depth};
  } else if (pixels->log2_chroma_w == 1 && pixels->log2_chroma_h == 0) {
    *format = {wide ? static_cast<mfxU32>(MFX_FOURCC_Y210) : static_cast<mfxU32>(MFX_FOURCC_YUY2),
               MFX_CHROMAFORMAT_YUV422, depth};
  } else if (pixels->log2_chroma_w == 0 && pixels->log2_chroma_h == 0) {
    *format = {wide ? static_cast<mfxU32>(MFX_FOURCC_Y410) : static_cast<mfxU32>(MFX_FOURCC_AYUV),
               MFX_CHROMAFORMAT_YUV444, depth};
  } else {
    // Other subsamplings, such as 4:1:1 with its quarter-width chroma, have no surface format
    // here.
    return false;
  }
  return true;
}

// The surface must already carry the FourCC that the picture maps to; no conversion is done, and a
// mismatch returns false before anything is written. The copied area is the smaller of picture and
// surface in each direction.
bool WriteSurface(const AVFrame& picture, mfxFrameSurface1& surface) {
  PictureLayout format{};
  if (!SurfaceFormatOf(picture, &format) || format.fourCC != surface.Info.FourCC) return false;
  const int width = std::min<int>(picture.width, surface.Info.Width);
  const int height = std::min<int>(picture.height, surface.Info.Height);
  // The pitch is split over two 16-bit fields: a high part of 1 and a low part of 0 mean 65536
  // bytes.
  const std::size_t pitch = (static_cast<std::size_t>(surface.Data.PitchHigh) << 16) | surface.Data.PitchLow;
  // Moves deep samples to the top of a 16-bit word, by 6 for a depth of 10. Y410 packs its bits
  // itself and does not use it.
  const int shift = format.depth > 8 ? 16 - format.depth : 0;
  std::vector<std::uint16_t> y, u, v;
  auto put16 = [](std::uint8_t* at, std::uint16_t value) { std::memcpy(at, &value, 2); };
  switch (format.fourCC) {
    case MFX_FOURCC_NV12:
    case MFX_FOURCC_P010:
      WriteSemiPlanar(picture, width, height, surface.Data.Y, surface.Data.UV, pitch,
                      format.fourCC == MFX_FOURCC_P010 ? 2 : 1);
      return true;
    case MFX_FOURCC_YUY2:
    case MFX_FOURCC_Y210: {
      const int bytes = format.fourCC == MFX_FOURCC_Y210 ? 2 : 1;
      // Each pixel stores its luma followed by one chroma sample, U at even columns and V at odd
      // ones, giving Y0 U Y1 V. Column 5 writes y[5] to sample 10 and v[2] to sample 11. 4:2:2 has
      // a chroma row for each luma row, so row serves all three reads.
      for (int row = 0; row < height; ++row) {
        ReadPictureRow(picture, 0, row, width, y);
        ReadPictureRow(picture, 1, row, (width + 1) / 2, u);
        ReadPictureRow(picture, 2, row, (width + 1) / 2, v);
        std::uint8_t* line = surface.Data.Y + row * pitch;
        for (int x = 0; x < width; ++x) {
          const std::uint16_t chroma =
              (x & 1) ? v[static_cast<std::size_t>(x / 2)] : u[static_cast<std::size_t>(x / 2)];
          const std::uint16_t samples[2] = {y[static_cast<std::size_t>(x)], chroma};
          for (int k = 0; k < 2; ++k) {
            std::uint8_t* at = line + static_cast<std::size_t>((2 * x + k) * bytes);
            if (bytes == 1) {
              *at = static_cast<std::uint8_t>(samples[k]);
            } else {
              put16(at, static_cast<std::uint16_t>(samples[k] << shift));
            }
          }
        }
      }
      return true;
    }
    case MFX_FOURCC_AYUV:
    case MFX_FOURCC_Y410: {
      // AYUV lies in memory as V, U, Y, A, so the V pointer is the start of the pixel. Y410 has a
      // pointer of its own to whole 32-bit words.
      std::uint8_t* base =
          format.fourCC == MFX_FOURCC_AYUV ? surface.Data.V : reinterpret_cast<std::uint8_t*>(surface.Data.Y410);
      for (int row = 0; row < height; ++row) {
        ReadPictureRow(picture, 0, row, width, y);
        ReadPictureRow(picture, 1, row, width, u);
        ReadPictureRow(picture, 2, row, width, v);
        std::uint8_t* line = base + row * pitch;
        for (int x = 0; x < width; ++x) {
          const auto i = static_cast<std::size_t>(x);
          if (format.fourCC == MFX_FOURCC_AYUV) {
            const std::uint8_t pixel[4] = {static_cast<std::uint8_t>(v[i]), static_cast<std::uint8_t>(u[i]),
                                           static_cast<std::uint8_t>(y[i]), 0xFF};
            std::memcpy(line + 4 * i, pixel, 4);
          } else {
            // From the lowest bit up: U, Y and V with 10 bits each, then two alpha bits set to
            // opaque. Mid grey, 512 in all three, gives 0xE0080200.
            const std::uint32_t pixel = (3u << 30) | (std::uint32_t{v[i]} << 20) | (std::uint32_t{y[i]} << 10) | u[i];
            std::memcpy(line + 4 * i, &pixel, 4);
          }
        }
      }
      return true;
    }
    default:
      return false;
  }
}

// The object behind an mfxSession handle. Its decoder and its encoder are set up and closed
// independently of each other. Nothing in it locks, so calls on one session must not overlap.
class Session {
 public:
  // The encoder: the soft implementation's, behind the emulated device.
  std::unique_ptr<SoftVplEncoder> encoder;

  mfxStatus DecodeHeader(mfxBitstream* bitstream, mfxVideoParam* parameters) {
    if (!bitstream || !parameters) return MFX_ERR_NULL_PTR;
    const AVCodecID codec = CodecOf(parameters->mfx.CodecId);
    if (codec == AV_CODEC_ID_NONE) return MFX_ERR_UNSUPPORTED;
    if (bitstream->DataLength == 0) return MFX_ERR_MORE_DATA;
    // A trial decode of what the bitstream holds; the bitstream stays as
    // it is until the decoder takes it.
    EmulatedStreamDecoder trial(codec);
    // Draining straight after the feed brings out the first picture even when the decoder would
    // hold it back for reordering. Without a complete picture the caller is asked for more data.
    trial.Feed(bitstream->Data + bitstream->DataOffset, bitstream->DataLength, 0);
    trial.Drain();
    const AvFramePtr picture = trial.Next();
    if (!picture) return MFX_ERR_MORE_DATA;
    PictureLayout format{};
    if (!SurfaceFormatOf(*picture, &format)) return MFX_ERR_UNSUPPORTED;
    mfxFrameInfo& info = parameters->mfx.FrameInfo;
    info.FourCC = format.fourCC;
    info.ChromaFormat = format.chromaFormat;
    info.BitDepthLuma = info.BitDepthChroma = format.depth;
    // Tells the caller that samples sit in the high bits, which holds for P010 and Y210 but not
    // for 8-bit formats or the packed Y410.
    info.Shift = format.depth > 8 && format.chromaFormat != MFX_CHROMAFORMAT_YUV444 ? 1 : 0;
    // Surface sizes round up to a multiple of 16 while the crop keeps the real size: a height of
    // 1080 gives (1080 + 15) & ~15 = 1088, with CropH at 1080.
    info.Width = static_cast<mfxU16>((picture->width + 15) & ~15);
    info.Height = static_cast<mfxU16>((picture->height + 15) & ~15);
    info.CropX = info.CropY = 0;
    info.CropW = static_cast<mfxU16>(picture->width);
    info.CropH = static_cast<mfxU16>(picture->height);
    info.PicStruct = MFX_PICSTRUCT_PROGRESSIVE;
    // Negative values become 0 before the cast, which would otherwise turn them into huge unsigned
    // numbers.
    info.FrameRateExtN = static_cast<mfxU32>(std::max(trial.Context()->framerate.num, 0));
    info.FrameRateExtD = static_cast<mfxU32>(std::max(trial.Context()->framerate.den, 0));
    info.AspectRatioW = static_cast<mfxU16>(std::max(picture->sample_aspect_ratio.num, 0));
    info.AspectRatioH = static_cast<mfxU16>(std::max(picture->sample_aspect_ratio.den, 0));
    // The caller may attach several extension buffers; null ones and those with another id are
    // passed over untouched.
    for (mfxU16 i = 0; i < parameters->NumExtParam; ++i) {
      mfxExtBuffer* extension = parameters->ExtParam[i];
      if (!extension || extension->BufferId != MFX_EXTBUFF_VIDEO_SIGNAL_INFO) continue;
      auto* signal = reinterpret_cast<mfxExtVideoSignalInfo*>(extension);
      signal->VideoFullRange = picture->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
      signal->ColourDescriptionPresent = 1;
      signal->ColourPrimaries = static_cast<mfxU16>(picture->color_primaries);
      signal->TransferCharacteristics = static_cast<mfxU16>(picture->color_trc);
      signal->MatrixCoefficients = static_cast<mfxU16>(picture->colorspace);
    }
    return MFX_ERR_NONE;
  }

  // A null in asks merely whether decoding exists, and succeeds. The parameters are copied before
  // the test settings are consulted, so out is filled even when the answer is a refusal, and a
  // refusal takes precedence over a correction.
  mfxStatus Query(mfxVideoParam* in, mfxVideoParam* out) {
    if (!out) return MFX_ERR_NULL_PTR;
    if (!in) return MFX_ERR_NONE;
    if (CodecOf(in->mfx.CodecId) == AV_CODEC_ID_NONE) return MFX_ERR_UNSUPPORTED;
    // Callers may pass one structure as both in and out; there is nothing to copy then.
    if (in != out) {
      out->mfx = in->mfx;
      out->IOPattern = in->IOPattern;
      out->AsyncDepth = in->AsyncDepth;
    }
    const EmulatedVplSettings answers = GetEmulatedVplSettings();
    if (answers.refuseQueries) return MFX_ERR_UNSUPPORTED;
    return answers.correctQueries ? MFX_WRN_INCOMPATIBLE_VIDEO_PARAM : MFX_ERR_NONE;
  }

  mfxStatus QueryIOSurf(mfxVideoParam* parameters, mfxFrameAllocRequest* request) {
    if (!parameters || !request) return MFX_ERR_NULL_PTR;
    *request = mfxFrameAllocRequest{};
    request->Info = parameters->mfx.FrameInfo;
    // Six surfaces on top of the asynchronous depth: a depth of 4 asks for 10, and a depth of 0
    // still for 6.
    request->NumFrameMin = request->NumFrameSuggested = static_cast<mfxU16>(parameters->AsyncDepth + 6);
    request->Type = MFX_MEMTYPE_SYSTEM_MEMORY | MFX_MEMTYPE_FROM_DECODE | MFX_MEMTYPE_EXTERNAL_FRAME;
    return MFX_ERR_NONE;
  }

  // Refuses a second Init until Close has dropped the decoder. A decoder that does not open is
  // dropped at once, so Init can be tried again.
  mfxStatus Init(mfxVideoParam* parameters) {
    if (!parameters) return MFX_ERR_NULL_PTR;
    if (decoder_) return MFX_ERR_UNDEFINED_BEHAVIOR;
    decoder_ = std::make_unique<EmulatedStreamDecoder>(CodecOf(parameters->mfx.CodecId));
    if (!decoder_->IsOpen()) {
      decoder_.reset();
      return MFX_ERR_UNSUPPORTED;
    }
    // Kept as the size limit and the aspect ratio for the pictures DecodeFrameAsync delivers.
    info_ = parameters->mfx.FrameInfo;
    drained_ = false;
    return MFX_ERR_NONE;
  }

  mfxStatus Close() {
    if (!decoder_) return MFX_ERR_NOT_INITIALIZED;
    decoder_.reset();
    return MFX_ERR_NONE;
  }

  // Delivers at most one picture per call. It takes a decoded picture into pending_, checks it
  // against the stream and the work surface, and clears pending_ only after the write, so that a
  // call that fails in between loses nothing.
  mfxStatus DecodeFrameAsync(mfxBitstream* bitstream, mfxFrameSurface1* work, mfxFrameSurface1** out,
                             mfxSyncPoint* point) {
    if (!decoder_) return MFX_ERR_NOT_INITIALIZED;
    if (!work || !out || !point) return MFX_ERR_NULL_PTR;
    // A picture left over from an earlier call goes first, and new input stays unread until it is
    // out.
    if (!pending_) {
      if (bitstream) {
        decoder_->Feed(bitstream->Data + bitstream->DataOffset, bitstream->DataLength,
                       static_cast<std::int64_t>(bitstream->TimeStamp));
        // The decoder takes the whole buffer at once, so the caller sees it as fully consumed,
        // even when no picture comes out yet.
        bitstream->DataOffset += bitstream->DataLength;
        bitstream->DataLength = 0;
      } else if (!drained_) {
        // A null bitstream marks the end of the stream. The drain is sent once, and further null
        // calls collect the remaining pictures until MFX_ERR_MORE_DATA.
        decoder_->Drain();
        drained_ = true;
      }
      pending_ = decoder_->Next();
      if (!pending_) return MFX_ERR_MORE_DATA;
    }
    // A picture larger than Init announced cannot be shown in the caller's surfaces; a smaller one
    // passes and gets its own crop below.
    if (pending_->width > info_.Width || pending_->height > info_.Height) return MFX_ERR_INCOMPATIBLE_VIDEO_PARAM;
    // A locked surface is still in use. The picture stays pending, and the caller can come back
    // with a free surface.
    if (work->Data.Locked) return MFX_ERR_MORE_SURFACE;
    if (!WriteSurface(*pending_, *work)) return MFX_ERR_INCOMPATIBLE_VIDEO_PARAM;
    work->Info.CropX = work->Info.CropY = 0;
    work->Info.CropW = static_cast<mfxU16>(pending_->width);
    work->Info.CropH = static_cast<mfxU16>(pending_->height);
    work->Info.AspectRatioW = info_.AspectRatioW;
    work->Info.AspectRatioH = info_.AspectRatioH;
    work->Data.TimeStamp = static_cast<mfxU64>(pending_->pts);
    // Advances only when a picture is delivered, so refused surfaces leave no gaps. Init does not
    // reset it: the count runs on through the life of the session.
    work->Data.FrameOrder = frameOrder_++;
    // The sync point handed out next is just the address of the session, a non-null token, because
    // the picture is already written.
    pending_.reset();
    *out = work;
    *point = reinterpret_cast<mfxSyncPoint>(this);
    return MFX_ERR_NONE;
  }

 private:
  std::unique_ptr<EmulatedStreamDecoder> decoder_;
  AvFramePtr pending_;
  mfxFrameInfo info_{};
  bool drained_ = false;
  mfxU32 frameOrder_ = 0;
};

// Does not test for null, so callers that use the result have to test the handle first.
Session* Of(mfxSession session) { return reinterpret_cast<Session*>(session); }

mfxStatus InitEx(mfxInitParam parameters, mfxSession* session) {
  if (!session) return MFX_ERR_NULL_PTR;
  // The low byte names the implementation and the higher bits the acceleration path, so a hardware
  // request that also names VAAPI passes. A software request is refused. The new session belongs
  // to the caller until Close deletes it.
  const mfxIMPL base = parameters.Implementation & 0xFF;
  if (base != MFX_IMPL_HARDWARE_ANY && base != MFX_IMPL_HARDWARE) return MFX_ERR_UNSUPPORTED;
  *session = reinterpret_cast<mfxSession>(new Session);
  return MFX_ERR_NONE;
}

mfxStatus Close(mfxSession session) {
  // Deleting a null pointer does nothing, so closing a null session succeeds, unlike the other
  // entries. An encoder still open goes with the session.
  delete Of(session);
  return MFX_ERR_NONE;
}

mfxStatus QueryVersion(mfxSession session, mfxVersion* version) {
  if (!session || !version) return MFX_ERR_NULL_PTR;
  version->Major = 1;
  version->Minor = 35;
  return MFX_ERR_NONE;
}

mfxStatus SyncOperation(mfxSession session, mfxSyncPoint point, mfxU32) {
  if (!session || !point) return MFX_ERR_NULL_PTR;
  // Decoding finishes within its call; an encode picture waits for its sync.
  if (Of(session)->encoder) return Of(session)->encoder->SyncOperation(point);
  return MFX_ERR_NONE;
}

// The soft implementation's answer within the emulated encoders' capabilities.
mfxStatus EncodeQuery(mfxVideoParam* in, mfxVideoParam* out) {
  if (!in || !out) return MFX_ERR_NULL_PTR;
  // One snapshot serves all the tests, so settings replaced in the middle of a call cannot mix.
  const EmulatedVplSettings caps = GetEmulatedVplSettings();
  const mfxFrameInfo& info = in->mfx.FrameInfo;
  const bool fields = info.PicStruct == MFX_PICSTRUCT_FIELD_TFF || info.PicStruct == MFX_PICSTRUCT_FIELD_BFF;
  // These limits are checked before the soft encoder is asked, so a refused request leaves out
  // untouched. A GopRefDist above 1 means B-frames.
  if (in->mfx.CodecId == caps.refusedEncodeCodec || info.Width > caps.encodeMaxWidth ||
      info.Height > caps.encodeMaxHeight || (in->mfx.GopRefDist > 1 && !caps.encodeBFrames) ||
      (fields && !caps.encodeInterlace) || (info.FourCC == MFX_FOURCC_P010 && !caps.encode10Bit) ||
      (info.FourCC == MFX_FOURCC_Y210 && !caps.encode422TenBit))
    return MFX_ERR_UNSUPPORTED;
  const mfxStatus status = SoftEncodeQuery(in, out);
  // The warning replaces plain success only; errors and other warnings from the soft encoder pass
  // through.
  return status == MFX_ERR_NONE && caps.encodeQueriesWarn ? MFX_WRN_INCOMPATIBLE_VIDEO_PARAM : status;
}

// Entries are matched by position to the members of VplFunctions, so both must change together.
// The lambdas capture nothing and therefore convert to plain function pointers. They check the
// handle before Of is used: the decoding entries answer a null session with MFX_ERR_NULL_PTR, the
// encoding ones with MFX_ERR_INVALID_HANDLE.
const VplFunctions kFunctions = {
    InitEx,
    Close,
    QueryVersion,
    SyncOperation,
    [](mfxSession s, mfxBitstream* b, mfxVideoParam* p) { return s ? Of(s)->DecodeHeader(b, p) : MFX_ERR_NULL_PTR; },
    [](mfxSession s, mfxVideoParam* in, mfxVideoParam* out) { return s ? Of(s)->Query(in, out) : MFX_ERR_NULL_PTR; },
    [](mfxSession s, mfxVideoParam* p, mfxFrameAllocRequest* r) {
      return s ? Of(s)->QueryIOSurf(p, r) : MFX_ERR_NULL_PTR;
    },
    [](mfxSession s, mfxVideoParam* p) { return s ? Of(s)->Init(p) : MFX_ERR_NULL_PTR; },
    [](mfxSession s) { return s ? Of(s)->Close() : MFX_ERR_NULL_PTR; },
    [](mfxSession s, mfxBitstream* b, mfxFrameSurface1* w, mfxFrameSurface1** o, mfxSyncPoint* p) {
      return s ? Of(s)->DecodeFrameAsync(b, w, o, p) : MFX_ERR_NULL_PTR;
    },
    [](mfxSession s, mfxVideoParam* in, mfxVideoParam* out) {
      return s ? EncodeQuery(in, out) : MFX_ERR_INVALID_HANDLE;
    },
    [](mfxSession s, mfxVideoParam* p, mfxFrameAllocRequest* r) {
      return s ? SoftEncodeQueryIOSurf(p, r) : MFX_ERR_INVALID_HANDLE;
    },
    [](mfxSession s, mfxVideoParam* p) { return s ? SoftEncodeInit(Of(s)->encoder, p) : MFX_ERR_INVALID_HANDLE; },
    [](mfxSession s) { return s ? SoftEncodeClose(Of(s)->encoder) : MFX_ERR_INVALID_HANDLE; },
    [](mfxSession s, mfxVideoParam* p) {
      if (!s) return MFX_ERR_INVALID_HANDLE;
      // The encoder is null until it has been initialised, and calls that need it then report
      // MFX_ERR_NOT_INITIALIZED.
      return Of(s)->encoder ? Of(s)->encoder->GetVideoParam(p) : MFX_ERR_NOT_INITIALIZED;
    },
    [](mfxSession s, mfxEncodeCtrl*, mfxFrameSurface1* surface, mfxBitstream* b, mfxSyncPoint* p) {
      if (!s) return MFX_ERR_INVALID_HANDLE;
      return Of(s)->encoder ? Of(s)->encoder->EncodeFrameAsync(surface, b, p) : MFX_ERR_NOT_INITIALIZED;
    },
};

}  // namespace

EmulatedVplSettings GetEmulatedVplSettings() {
  std::lock_guard<std::mutex> hold(settingsMutex);
  return settings;
}

void SetEmulatedVplSettings(const EmulatedVplSettings& replacement) {
  std::lock_guard<std::mutex> hold(settingsMutex);
  settings = replacement;
}

const VplFunctions& EmulatedVplFunctions() { return kFunctions; }

const mfxImplDescription& EmulatedVplDescription() {
  static const mfxImplDescription description = [] {
    // Starts from the soft implementation's description, so the listed encoders are the ones that
    // really run, and changes only what marks it as hardware.
    mfxImplDescription hardware = SoftVplDescription();
    hardware.Impl = MFX_IMPL_TYPE_HARDWARE;
    hardware.AccelerationMode = MFX_ACCEL_MODE_VIA_VAAPI;
    // strncpy fills the rest of the range with zeros, which ends the string and wipes what
    // remained of the copied name.
    std::strncpy(hardware.ImplName, "emulated GPU", sizeof(hardware.ImplName) - 1);
    return hardware;
  }();
  return description;
}

}  // namespace platform::hw
