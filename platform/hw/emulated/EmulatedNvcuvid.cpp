// The emulated NVDEC: a video parser over libavcodec that announces each
// new sequence, hands every picture to the decoder by its picture index and
// shows it in display order, and a decoder that writes the pictures into
// its surfaces in the output format it was made for. Pictures pass from
// parser to decoder inside the picture parameters, in place of the slice
// data a hardware decoder would read.

#include "platform/hw/NvidiaLoader.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cstring>
#include <numeric>
#include <optional>
#include <vector>

#include "platform/hw/CudaDriver.h"
#include "platform/hw/emulated/EmulatedCodec.h"
#include "platform/hw/emulated/EmulatedGpu.h"
#include "platform/hw/emulated/EmulatedRuntimes.h"
#include "platform/hw/emulated/EmulatedSurface.h"

namespace platform::hw {

namespace {

// Serves the CUVID calls with two separate objects, a Parser and a Decoder, which meet only
// through the caller's callbacks. ParseVideoData feeds the software codec and, for each picture
// that comes back, calls the sequence callback if the format changed, then the decode callback,
// then the display callback. The caller passes the picture parameters on to DecodePicture, which
// converts the frame into the surface of that index, and reads the surface through MapVideoFrame.
// The settings are fetched anew at each capability query, decoder creation and reconfiguration, so
// a change takes effect at the next such call.
constexpr CUresult kCudaErrorUnknown = static_cast<CUresult>(999);
constexpr int kPictureIndices = 32;
// Announced in each sequence as the least number of surfaces; the sequence callback may answer
// with more.
constexpr unsigned char kMinimumDecodeSurfaces = 8;

// Empty because a lock handle here only needs an address to create and delete; nothing in this
// table takes or releases it.
struct EmulatedLock {};

AVCodecID CodecOf(cudaVideoCodec codec) {
  switch (codec) {
    case cudaVideoCodec_MPEG2:
      return AV_CODEC_ID_MPEG2VIDEO;
    case cudaVideoCodec_H264:
      return AV_CODEC_ID_H264;
    case cudaVideoCodec_HEVC:
      return AV_CODEC_ID_HEVC;
    case cudaVideoCodec_VP8:
      return AV_CODEC_ID_VP8;
    case cudaVideoCodec_VP9:
      return AV_CODEC_ID_VP9;
    case cudaVideoCodec_AV1:
      return AV_CODEC_ID_AV1;
    default:
      return AV_CODEC_ID_NONE;
  }
}

// Which chroma formats and depths each codec decodes on the emulated device.
bool Supports(cudaVideoCodec codec, cudaVideoChromaFormat chroma, unsigned int depthMinus8,
              const EmulatedNvdecSettings& settings) {
  // Monochrome counts as 4:2:0 throughout, which matches OutputFormats giving both the same
  // surface formats.
  const bool is420 = chroma == cudaVideoChromaFormat_420 || chroma == cudaVideoChromaFormat_Monochrome;
  const bool is422 = chroma == cudaVideoChromaFormat_422 && settings.chroma422;
  switch (codec) {
    case cudaVideoCodec_MPEG2:
    case cudaVideoCodec_VP8:
      return is420 && depthMinus8 == 0;
    case cudaVideoCodec_H264:
      // H.264 takes 4:2:0 at 8 bits only, but 4:2:2 at 8 to 10 bits, and that only while the
      // chroma422 setting is on.
      return (is420 && depthMinus8 == 0) || (is422 && depthMinus8 <= 2);
    case cudaVideoCodec_HEVC:
    case cudaVideoCodec_VP9:
      return (is420 || is422 || chroma == cudaVideoChromaFormat_444) && depthMinus8 <= 4;
    case cudaVideoCodec_AV1:
      return is420 && depthMinus8 <= 2;
    default:
      return false;
  }
}

// The result is a mask with exactly one bit set: each chroma format has one 8-bit and one 16-bit
// surface format, and any depth above 8 selects the wide one. A 10-bit 4:2:0 stream (depthMinus8
// 2) gives only the P016 bit, so asking for NV12 output of it fails in CreateDecoder.
unsigned short OutputFormats(cudaVideoChromaFormat chroma, unsigned int depthMinus8) {
  const bool wide = depthMinus8 > 0;
  switch (chroma) {
    case cudaVideoChromaFormat_422:
      return static_cast<unsigned short>(1u << (wide ? kSurfaceFormatP216 : kSurfaceFormatNV16));
    case cudaVideoChromaFormat_444:
      return static_cast<unsigned short>(1u << (wide ? kSurfaceFormatYUV444_16Bit : kSurfaceFormatYUV444));
    default:
      return static_cast<unsigned short>(1u << (wide ? kSurfaceFormatP016 : kSurfaceFormatNV12));
  }
}

CUresult CUDAAPI GetDecoderCaps(CUVIDDECODECAPS* caps) {
  if (!caps) return kCudaErrorInvalidValue;
  const EmulatedNvdecSettings settings = GetEmulatedNvdecSettings();
  if (static_cast<int>(caps->eCodecType) == settings.failingCapsCodec) return kCudaErrorInvalidValue;
  caps->bIsSupported = Supports(caps->eCodecType, caps->eChromaFormat, caps->nBitDepthMinus8, settings) ? 1 : 0;
  // An unsupported combination is still a successful query: bIsSupported is 0 and the limits below
  // keep whatever the caller had in them.
  if (!caps->bIsSupported) return CUDA_SUCCESS;
  caps->nNumNVDECs = 1;
  caps->nOutputFormatMask = OutputFormats(caps->eChromaFormat, caps->nBitDepthMinus8);
  caps->nMaxWidth = settings.maxWidth;
  caps->nMaxHeight = settings.maxHeight;
  caps->nMaxMBCount = settings.maxMacroblocks;
  caps->nMinWidth = 16;
  caps->nMinHeight = 16;
  return CUDA_SUCCESS;
}

CUresult CUDAAPI CtxLockCreate(CUvideoctxlock* lock, CUcontext) {
  // The caller owns the lock from here until CtxLockDestroy.
  if (!lock) return kCudaErrorInvalidValue;
  *lock = reinterpret_cast<CUvideoctxlock>(new EmulatedLock);
  return CUDA_SUCCESS;
}

CUresult CUDAAPI CtxLockDestroy(CUvideoctxlock lock) {
  delete reinterpret_cast<EmulatedLock*>(lock);
  return CUDA_SUCCESS;
}

// The decoder: one surface per picture index, written by DecodePicture and
// read through MapVideoFrame.
class Decoder {
 public:
  // The maximum size bounds later reconfigurations, the display area is what WriteSurface receives
  // as the picture's size, and the target size fixes the layout shared by all surfaces. More than
  // 32 requested surfaces are cut to 32.
  explicit Decoder(const CUVIDDECODECREATEINFO& info)
      : maxWidth_(static_cast<unsigned int>(info.ulMaxWidth)),
        maxHeight_(static_cast<unsigned int>(info.ulMaxHeight)),
        displayWidth_(info.display_area.right - info.display_area.left),
        displayHeight_(info.display_area.bottom - info.display_area.top),
        surfaces_(std::min<std::size_t>(info.ulNumDecodeSurfaces, kPictureIndices)),
        layout_(OutputFormatOf(info), static_cast<unsigned int>(info.ulTargetWidth),
                static_cast<unsigned int>(info.ulTargetHeight)) {}

  // Kept apart from the constructor so that running out of memory can be returned as a status.
  // Each surface takes one allocation from the test's allowance: with allocationsLeft at 2 and 8
  // surfaces, the third one fails and CreateDecoder drops the whole decoder.
  CUresult Allocate() {
    for (Surface& surface : surfaces_) {
      if (!TakeEmulatedDeviceAllocation()) return kCudaErrorOutOfMemory;
      surface.memory.assign(layout_.Bytes(), 0);
    }
    return CUDA_SUCCESS;
  }

  // Only the number of surfaces can change, and it only grows; the layout and display size stay as
  // they were at creation. Going from 8 to 12 surfaces allocates indices 8 to 11, while asking for
  // 6 leaves all 8 in place.
  CUresult Reconfigure(const CUVIDRECONFIGUREDECODERINFO& info) {
    if (GetEmulatedNvdecSettings().refuseReconfigure) return kCudaErrorNotSupported;
    if (info.ulWidth > maxWidth_ || info.ulHeight > maxHeight_) return kCudaErrorInvalidValue;
    const std::size_t wanted = std::min<std::size_t>(info.ulNumDecodeSurfaces, kPictureIndices);
    if (wanted > surfaces_.size()) {
      const std::size_t first = surfaces_.size();
      // Resizing moves the existing surfaces, and a moved vector keeps its buffer, so pointers
      // handed out by Map stay valid.
      surfaces_.resize(wanted);
      for (std::size_t i = first; i < wanted; ++i) {
        if (!TakeEmulatedDeviceAllocation()) return kCudaErrorOutOfMemory;
        surfaces_[i].memory.assign(layout_.Bytes(), 0);
      }
    }
    return CUDA_SUCCESS;
  }

  CUresult Decode(const CUVIDPICPARAMS& picture) {
    if (picture.CurrPicIdx < 0 || static_cast<std::size_t>(picture.CurrPicIdx) >= surfaces_.size()) {
      return kCudaErrorInvalidValue;
    }
    // The field holds the address of the parser's AVFrame instead of compressed bytes, so only
    // picture parameters that come from Parser::Show may be passed here, and only while its decode
    // callback is running.
    const auto* frame = reinterpret_cast<const AVFrame*>(picture.pBitstreamData);
    if (!frame) return kCudaErrorInvalidValue;
    Surface& surface = surfaces_[static_cast<std::size_t>(picture.CurrPicIdx)];
    // The software decoder conceals errors and still returns a picture. Either mark of damage is
    // reported as concealed, and the picture is written all the same.
    const bool damaged = (frame->flags & AV_FRAME_FLAG_CORRUPT) != 0 || frame->decode_error_flags != 0;
    surface.status = damaged ? cuvidDecodeStatus_Error_Concealed : cuvidDecodeStatus_Success;
    return WriteSurface(*frame, layout_, displayWidth_, displayHeight_, surface.memory.data()) ? CUDA_SUCCESS
                                                                                               : kCudaErrorUnknown;
  }

  // A surface that has not been decoded into yet reports cuvidDecodeStatus_Invalid.
  CUresult Status(int index, CUVIDGETDECODESTATUS* status) const {
    if (!status || index < 0 || static_cast<std::size_t>(index) >= surfaces_.size()) return kCudaErrorInvalidValue;
    status->decodeStatus = surfaces_[static_cast<std::size_t>(index)].status;
    return CUDA_SUCCESS;
  }

  // Hands out the surface's own memory without a copy. The address is ordinary host memory carried
  // as a device pointer, and its content changes when a later picture is decoded into the same
  // index.
  CUresult Map(int index, unsigned long long* pointer, unsigned int* pitch) {
    if (!pointer || !pitch || index < 0 || static_cast<std::size_t>(index) >= surfaces_.size()) {
      return kCudaErrorInvalidValue;
    }
    *pointer = reinterpret_cast<unsigned long long>(surfaces_[static_cast<std::size_t>(index)].memory.data());
    *pitch = layout_.pitch;
    return CUDA_SUCCESS;
  }

 private:
  struct Surface {
    std::vector<std::uint8_t> memory;
    cuvidDecodeStatus status = cuvidDecodeStatus_Invalid;
  };

  const unsigned int maxWidth_;
  const unsigned int maxHeight_;
  const int displayWidth_;
  const int displayHeight_;
  std::vector<Surface> surfaces_;
  const SurfaceLayout layout_;
};

CUresult CUDAAPI CreateDecoder(CUvideodecoder* decoder, CUVIDDECODECREATEINFO* info) {
  if (!decoder || !info) return kCudaErrorInvalidValue;
  const EmulatedNvdecSettings settings = GetEmulatedNvdecSettings();
  const auto depthMinus8 = static_cast<unsigned int>(info->bitDepthMinus8);
  // Applies the same tables as the capability query, so what GetDecoderCaps reports as unsupported
  // is refused here too. The output format must be the single one that OutputFormats offers for
  // this chroma format and depth.
  if (!Supports(info->CodecType, info->ChromaFormat, depthMinus8, settings) ||
      (OutputFormats(info->ChromaFormat, depthMinus8) & (1u << OutputFormatOf(*info))) == 0 ||
      info->ulWidth > settings.maxWidth || info->ulHeight > settings.maxHeight) {
    return kCudaErrorNotSupported;
  }
  // Held by a unique_ptr until the allocation has succeeded, so a failure frees the surfaces
  // already made and leaves the caller's handle untouched.
  auto created = std::make_unique<Decoder>(*info);
  const CUresult result = created->Allocate();
  if (result != CUDA_SUCCESS) return result;
  *decoder = created.release();
  return CUDA_SUCCESS;
}

CUresult CUDAAPI DestroyDecoder(CUvideodecoder decoder) {
  delete static_cast<Decoder*>(decoder);
  return CUDA_SUCCESS;
}

CUresult CUDAAPI ReconfigureDecoder(CUvideodecoder decoder, CUVIDRECONFIGUREDECODERINFO* info) {
  if (!decoder || !info) return kCudaErrorInvalidValue;
  return static_cast<Decoder*>(decoder)->Reconfigure(*info);
}

CUresult CUDAAPI DecodePicture(CUvideodecoder decoder, CUVIDPICPARAMS* picture) {
  if (!decoder || !picture) return kCudaErrorInvalidValue;
  return static_cast<Decoder*>(decoder)->Decode(*picture);
}

CUresult CUDAAPI GetDecodeStatus(CUvideodecoder decoder, int index, CUVIDGETDECODESTATUS* status) {
  if (!decoder) return kCudaErrorInvalidValue;
  return static_cast<Decoder*>(decoder)->Status(index, status);
}

CUresult CUDAAPI MapVideoFrame(CUvideodecoder decoder, int index, unsigned long long* pointer, unsigned int* pitch,
                               CUVIDPROCPARAMS*) {
  if (!decoder) return kCudaErrorInvalidValue;
  return static_cast<Decoder*>(decoder)->Map(index, pointer, pitch);
}

CUresult CUDAAPI UnmapVideoFrame(CUvideodecoder decoder, unsigned long long) {
  // Mapping reserves nothing, so there is nothing to give back; only the decoder handle is
  // checked.
  return decoder ? CUDA_SUCCESS : kCudaErrorInvalidValue;
}

// Reads the subsampling from the pixel format: fewer than three components means no chroma planes,
// full chroma width means 4:4:4, and halved width with full height means 4:2:2.
cudaVideoChromaFormat ChromaOf(const AVPixFmtDescriptor& format) {
  if (format.nb_components < 3) return cudaVideoChromaFormat_Monochrome;
  if (format.log2_chroma_w == 0) return cudaVideoChromaFormat_444;
  return format.log2_chroma_h == 0 ? cudaVideoChromaFormat_422 : cudaVideoChromaFormat_420;
}

// The parser: announces a sequence whenever the pictures' format changes,
// then decodes and shows each picture.
class Parser {
 public:
  // Until a sequence callback answers with a count of its own, picture indices cycle through
  // ulMaxNumDecodeSurfaces; at least 1, since that count is a divisor in Show.
  explicit Parser(const CUVIDPARSERPARAMS& params)
      : params_(params), codec_(CodecOf(params.CodecType)), surfaces_(std::max(1u, params.ulMaxNumDecodeSurfaces)) {}

  bool IsOpen() const { return codec_.IsOpen(); }

  // A packet may carry data and the end-of-stream flag together: the data is decoded first, then
  // the codec is flushed. The callbacks run inside this call, and one that returns 0 turns into
  // kCudaErrorUnknown.
  CUresult Parse(const CUVIDSOURCEDATAPACKET& packet) {
    if (packet.payload && packet.payload_size > 0) {
      codec_.Send(packet.payload, packet.payload_size, packet.timestamp);
      if (!Drain()) return kCudaErrorUnknown;
    }
    if (packet.flags & CUVID_PKT_ENDOFSTREAM) {
      // A null packet tells the codec that no more input follows, which makes it release the
      // pictures it was holding back for reordering.
      codec_.Send(nullptr, 0, 0);
      const bool drained = Drain();
      // Ready for the stream to start again, as after a seek.
      codec_.Reset();
      if (!drained) return kCudaErrorUnknown;
    }
    return CUDA_SUCCESS;
  }

 private:
  // The properties that decide whether a new sequence is announced. Two pictures with equal values
  // belong to the same sequence, even if their colour description or aspect ratio differs.
  struct Sequence {
    unsigned int codedWidth, codedHeight;
    int width, height;
    cudaVideoChromaFormat chroma;
    unsigned char depthMinus8;
    bool operator==(const Sequence&) const = default;
  };

  bool Drain() {
    // The frame lives for one turn of the loop, so the callbacks must finish with it before they
    // return.
    while (AvFramePtr frame = codec_.Receive()) {
      if (!Show(*frame)) return false;
    }
    return true;
  }

  bool Show(const AVFrame& frame) {
    const AVPixFmtDescriptor* format = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame.format));
    // A frame whose pixel format is not known is skipped without being an error.
    if (!format) return true;
    const AVCodecContext& context = *codec_.Context();
    // The coded size is never taken as smaller than the picture. A 1920x1080 stream coded as
    // 1920x1088 keeps both heights, and its 1088 lines make 68 macroblock rows below.
    const Sequence sequence{static_cast<unsigned int>(std::max(context.coded_width, frame.width)),
                            static_cast<unsigned int>(std::max(context.coded_height, frame.height)),
                            frame.width,
                            frame.height,
                            ChromaOf(*format),
                            static_cast<unsigned char>(format->comp[0].depth - 8)};
    // The first picture is always announced, because nothing is stored yet. The stored sequence
    // outlives an end of stream, so a restart in the same format is not announced again.
    if (!announced_ || !(*announced_ == sequence)) {
      const int answer = params_.pfnSequenceCallback(params_.pUserData, Describe(sequence, frame));
      // An answer of 0 refuses the sequence, 1 accepts it and keeps the surface count, and a
      // larger number becomes the new count, up to 32. A refused sequence is not stored, so the
      // next picture announces it again.
      if (answer == 0) return false;
      if (answer > 1)
        surfaces_ = std::min(static_cast<unsigned int>(answer), static_cast<unsigned int>(kPictureIndices));
      announced_ = sequence;
    }
    // Indices are handed out in a ring without checking whether a surface is still in use. With 8
    // surfaces the ninth picture goes into the first one's surface again, so the caller must have
    // read it by then.
    const int index = next_;
    next_ = (next_ + 1) % static_cast<int>(surfaces_);
    CUVIDPICPARAMS picture{};
    picture.PicWidthInMbs = static_cast<int>((sequence.codedWidth + 15) / 16);
    picture.FrameHeightInMbs = static_cast<int>((sequence.codedHeight + 15) / 16);
    picture.CurrPicIdx = index;
    picture.pBitstreamData = reinterpret_cast<const unsigned char*>(&frame);
    if (params_.pfnDecodePicture(params_.pUserData, &picture) == 0) return false;
    CUVIDPARSERDISPINFO display{};
    display.picture_index = index;
    display.progressive_frame = frame.interlaced_frame ? 0 : 1;
    display.top_field_first = frame.top_field_first ? 1 : 0;
    display.timestamp = frame.pts;
    // Display follows decode at once for the same index, since the codec already delivers its
    // frames in display order.
    return params_.pfnDisplayPicture(params_.pUserData, &display) != 0;
  }

  // Fills the parser's own record and returns its address; the next announcement overwrites it, so
  // a callback that needs the values later must copy them.
  CUVIDEOFORMAT* Describe(const Sequence& sequence, const AVFrame& frame) {
    const AVCodecContext& context = *codec_.Context();
    // Clearing first leaves the display area's left and top at 0, so right and bottom equal the
    // picture's width and height.
    format_ = CUVIDEOFORMAT{};
    format_.codec = params_.CodecType;
    format_.frame_rate.numerator = static_cast<unsigned int>(std::max(context.framerate.num, 0));
    format_.frame_rate.denominator = static_cast<unsigned int>(std::max(context.framerate.den, 0));
    format_.progressive_sequence = frame.interlaced_frame ? 0 : 1;
    format_.bit_depth_luma_minus8 = sequence.depthMinus8;
    format_.bit_depth_chroma_minus8 = sequence.depthMinus8;
    format_.min_num_decode_surfaces = kMinimumDecodeSurfaces;
    format_.coded_width = sequence.codedWidth;
    format_.coded_height = sequence.codedHeight;
    format_.display_area.right = sequence.width;
    format_.display_area.bottom = sequence.height;
    format_.chroma_format = sequence.chroma;
    int x = sequence.width;
    int y = sequence.height;
    // The display aspect is the picture size times the pixel aspect, reduced by the common
    // divisor. For 720x576 with 16:15 pixels that is 11520:8640, divided by 2880, giving 4:3.
    // Without a pixel aspect the pixels count as square, so 1920x1080 gives 16:9.
    if (frame.sample_aspect_ratio.num > 0 && frame.sample_aspect_ratio.den > 0) {
      x *= frame.sample_aspect_ratio.num;
      y *= frame.sample_aspect_ratio.den;
    }
    const int divisor = std::gcd(x, y);
    // The divisor is 0 only when both sides are 0, and the check avoids dividing by it.
    format_.display_aspect_ratio.x = divisor ? x / divisor : 0;
    format_.display_aspect_ratio.y = divisor ? y / divisor : 0;
    format_.video_signal_description.video_full_range_flag = frame.color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    format_.video_signal_description.color_primaries = static_cast<unsigned char>(frame.color_primaries);
    format_.video_signal_description.transfer_characteristics = static_cast<unsigned char>(frame.color_trc);
    format_.video_signal_description.matrix_coefficients = static_cast<unsigned char>(frame.colorspace);
    return &format_;
  }

  const CUVIDPARSERPARAMS params_;
  EmulatedCodec codec_;
  unsigned int surfaces_;
  int next_ = 0;
  std::optional<Sequence> announced_;
  CUVIDEOFORMAT format_{};
};

CUresult CUDAAPI CreateVideoParser(CUvideoparser* parser, CUVIDPARSERPARAMS* params) {
  // All three callbacks are required here because Show calls them without checking.
  if (!parser || !params || !params->pfnSequenceCallback || !params->pfnDecodePicture || !params->pfnDisplayPicture) {
    return kCudaErrorInvalidValue;
  }
  auto created = std::make_unique<Parser>(*params);
  // A codec that could not be opened is refused here, before any packet is sent.
  if (!created->IsOpen()) return kCudaErrorNotSupported;
  *parser = created.release();
  return CUDA_SUCCESS;
}

CUresult CUDAAPI ParseVideoData(CUvideoparser parser, CUVIDSOURCEDATAPACKET* packet) {
  if (!parser || !packet) return kCudaErrorInvalidValue;
  return static_cast<Parser*>(parser)->Parse(*packet);
}

CUresult CUDAAPI DestroyVideoParser(CUvideoparser parser) {
  delete static_cast<Parser*>(parser);
  return CUDA_SUCCESS;
}

CuvidFunctions MakeFunctions() {
  // Value-initialised, so entries not assigned below stay null.
  CuvidFunctions functions{};
  functions.cuvidGetDecoderCaps = GetDecoderCaps;
  functions.cuvidCreateDecoder = CreateDecoder;
  functions.cuvidDestroyDecoder = DestroyDecoder;
  functions.cuvidDecodePicture = DecodePicture;
  functions.cuvidGetDecodeStatus = GetDecodeStatus;
  functions.cuvidReconfigureDecoder = ReconfigureDecoder;
  functions.cuvidMapVideoFrame = MapVideoFrame;
  functions.cuvidUnmapVideoFrame = UnmapVideoFrame;
  functions.cuvidCtxLockCreate = CtxLockCreate;
  functions.cuvidCtxLockDestroy = CtxLockDestroy;
  functions.cuvidCreateVideoParser = CreateVideoParser;
  functions.cuvidParseVideoData = ParseVideoData;
  functions.cuvidDestroyVideoParser = DestroyVideoParser;
  return functions;
}

}  // namespace

const CuvidFunctions* EmulatedCuvidFunctions() {
  // Built once on the first call; the returned pointer stays good for later calls.
  static const CuvidFunctions functions = MakeFunctions();
  return &functions;
}

}  // namespace platform::hw
