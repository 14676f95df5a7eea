/*
 * Decodes video on NVIDIA hardware into device-memory pictures. Decode hands a packet to the CUVID
 * parser, which calls back into this class during that call: a sequence header creates or adapts
 * the decoder, a decode callback submits a picture, and a display callback copies a finished one
 * into the pool. TakePicture then hands out the pictures of that Decode in display order. Pool
 * buffers are reused from the first one by the next Decode, so pictures have to be consumed before
 * it. Exceptions raised inside callbacks are stored and thrown again by Decode.
 */
#include "RovaReader/hardwaredecoders/NvDecoder.h"

#include "platform/hw/NvidiaLoader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <utility>

namespace {

using platform::hw::kCudaErrorNotInitialized;
using platform::hw::kCudaErrorNotSupported;

// Picture indices from 0 to 31 get a decode-order number; others are left out and show up as -1 in
// the error message.
constexpr int kMaxPictureIndices = 32;

}  // namespace

// This is a macro so that the function, file and line are those of the place that throws.
#define NVDEC_THROW(text, code) throw NVDECException::Make((text), (code), __func__, __FILE__, __LINE__)

// A failing NVDEC call throws with its own text and result.
#define NVDEC_API_CALL(call)                                                \
  do {                                                                      \
    const CUresult nvdecResult = (call);                                    \
    if (nvdecResult != CUDA_SUCCESS) {                                      \
      std::ostringstream text;                                              \
      text << #call << " returned error " << static_cast<int>(nvdecResult); \
      NVDEC_THROW(text.str(), static_cast<int>(nvdecResult));               \
    }                                                                       \
  } while (0)

// A failing CUDA call throws with the driver's name of the error.
#define CUDA_DRVAPI_CALL(call)                                                                                \
  do {                                                                                                        \
    const CUresult cudaResult = (call);                                                                       \
    if (cudaResult != CUDA_SUCCESS) {                                                                         \
      const char* name = nullptr;                                                                             \
      if (driver_.cuda->cuGetErrorName) driver_.cuda->cuGetErrorName(cudaResult, &name);                      \
      NVDEC_THROW(std::string("CUDA driver API error ") + (name ? name : "?"), static_cast<int>(cudaResult)); \
    }                                                                                                         \
  } while (0)

NVDECException NVDECException::Make(const std::string& text, int code, const char* function, const char* file,
                                    int line) {
  std::ostringstream message;
  // Only the file name is kept, not its directory, so a message reads like "Decode : text at
  // NvDecoder.cpp:40".
  message << function << " : " << text << " at " << std::filesystem::path(file).filename().string() << ":" << line
          << std::endl;
  return NVDECException(message.str(), code);
}

NvDecoder::NvDecoder(const platform::hw::CudaDriver& driver, CUcontext context, cudaVideoCodec codec)
    : driver_(driver), context_(context), codec_(codec) {
  NVDEC_API_CALL(driver_.cuvid->cuvidCtxLockCreate(&contextLock_, context_));
  // Without a stream of its own the core copies on the default stream.
  if (driver_.cuda->cuStreamCreate(&stream_, 0) != CUDA_SUCCESS) stream_ = nullptr;
  CUVIDPARSERPARAMS parameters{};
  parameters.CodecType = codec;
  // One surface is only a starting value: the sequence callback returns the number the stream
  // needs, and the parser adopts it.
  parameters.ulMaxNumDecodeSurfaces = 1;
  parameters.ulClockRate = 1000;
  parameters.ulMaxDisplayDelay = 1;
  parameters.pUserData = this;
  parameters.pfnSequenceCallback = SequenceCallback;
  parameters.pfnDecodePicture = DecodeCallback;
  parameters.pfnDisplayPicture = DisplayCallback;
  parameters.pfnGetOperatingPoint = OperatingPointCallback;
  const CUresult created = driver_.cuvid->cuvidCreateVideoParser(&parser_, &parameters);
  // A destructor does not run for an object whose constructor throws, so the stream and the lock
  // are released by hand before the macro throws.
  if (created != CUDA_SUCCESS) {
    if (stream_) driver_.cuda->cuStreamDestroy(stream_);
    driver_.cuvid->cuvidCtxLockDestroy(contextLock_);
    NVDEC_API_CALL(created);
  }
}

NvDecoder::~NvDecoder() {
  // The parser goes first because its callbacks use the decoder. The decoder, buffers and stream
  // are released with their context current, and the lock last, since the decoder was created with
  // it. Driver results are ignored because a destructor must not throw.
  if (parser_) driver_.cuvid->cuvidDestroyVideoParser(parser_);
  driver_.cuda->cuCtxPushCurrent(context_);
  if (decoder_) driver_.cuvid->cuvidDestroyDecoder(decoder_);
  {
    std::lock_guard<std::mutex> hold(poolMutex_);
    for (const CUdeviceptr buffer : pool_) driver_.cuda->cuMemFree(buffer);
  }
  if (stream_) driver_.cuda->cuStreamDestroy(stream_);
  driver_.cuda->cuCtxPopCurrent(nullptr);
  driver_.cuvid->cuvidCtxLockDestroy(contextLock_);
}

// Gives the bytes per row of a pooled picture. Formats with interleaved chroma need an even number
// of samples: a width of 1919 becomes 1920 bytes in NV12 and 3840 in P016, while 8-bit YUV444
// keeps 1919.
int NvDecoder::PicturePitch() const {
  const bool evenWidth =
      outputFormat_ == platform::hw::kSurfaceFormatNV12 || outputFormat_ == platform::hw::kSurfaceFormatP016 ||
      outputFormat_ == platform::hw::kSurfaceFormatNV16 || outputFormat_ == platform::hw::kSurfaceFormatP216;
  return (evenWidth ? (width_ + 1) & ~1 : width_) * bytesPerSample_;
}

int NvDecoder::Decode(const std::uint8_t* data, std::uint32_t size, std::int64_t timestamp) {
  {
    std::lock_guard<std::mutex> hold(poolMutex_);
    // Only the counters restart. The buffers stay in pool_ and are overwritten from index 0 by the
    // pictures of this call.
    decodedPictures_ = 0;
    handedOutPictures_ = 0;
  }
  CUVIDSOURCEDATAPACKET packet{};
  packet.payload = data;
  packet.payload_size = size;
  packet.flags = CUVID_PKT_TIMESTAMP;
  packet.timestamp = timestamp;
  // The end-of-stream flag makes the parser give out the pictures it was still holding back for
  // reordering.
  if (!data || size == 0) packet.flags |= CUVID_PKT_ENDOFSTREAM;
  const CUresult parsed = driver_.cuvid->cuvidParseVideoData(parser_, &packet);
  // The stored exception is checked ahead of the parser's result because it names the real cause.
  // The exchange empties the slot, so the failure is not thrown again by the next call.
  if (callbackFailure_) std::rethrow_exception(std::exchange(callbackFailure_, nullptr));
  NVDEC_API_CALL(parsed);
  std::lock_guard<std::mutex> hold(poolMutex_);
  return decodedPictures_;
}

bool NvDecoder::TakePicture(CUdeviceptr* picture, std::int64_t* timestamp) {
  std::lock_guard<std::mutex> hold(poolMutex_);
  if (handedOutPictures_ >= decodedPictures_) return false;
  // Entry n of pool_ and poolTimes_ belongs to the n-th picture displayed during the last Decode.
  // The pool keeps ownership of the buffer, so the caller must not free it.
  const auto index = static_cast<std::size_t>(handedOutPictures_++);
  *picture = pool_[index];
  *timestamp = poolTimes_[index];
  return true;
}

// Exceptions must not travel through the driver's own frames. The body's exception is stored for
// Decode to throw again, and 0 tells the parser that the callback failed.
template <typename Body>
int NvDecoder::Guarded(Body body) {
  try {
    return body();
  } catch (...) {
    callbackFailure_ = std::current_exception();
    return 0;
  }
}

int CUDAAPI NvDecoder::SequenceCallback(void* self, CUVIDEOFORMAT* format) {
  // self is the pointer that the constructor gave the parser as pUserData.
  auto* decoder = static_cast<NvDecoder*>(self);
  return decoder->Guarded([&] { return decoder->HandleVideoSequence(format); });
}

int CUDAAPI NvDecoder::DecodeCallback(void* self, CUVIDPICPARAMS* picture) {
  auto* decoder = static_cast<NvDecoder*>(self);
  return decoder->Guarded([&] { return decoder->HandlePictureDecode(picture); });
}

int CUDAAPI NvDecoder::DisplayCallback(void* self, CUVIDPARSERDISPINFO* display) {
  auto* decoder = static_cast<NvDecoder*>(self);
  return decoder->Guarded([&] { return decoder->HandlePictureDisplay(display); });
}

// A scalable AV1 stream is decoded at operating point 0 without its other
// layers.
int CUDAAPI NvDecoder::OperatingPointCallback(void*, CUVIDOPERATINGPOINTINFO* info) {
  if (info->codec == cudaVideoCodec_AV1 && info->av1.operating_points_cnt > 1) return 0;
  return -1;
}

void NvDecoder::PushContext() { CUDA_DRVAPI_CALL(driver_.cuda->cuCtxPushCurrent(context_)); }

void NvDecoder::PopContext() { CUDA_DRVAPI_CALL(driver_.cuda->cuCtxPopCurrent(nullptr)); }

int NvDecoder::HandleVideoSequence(CUVIDEOFORMAT* format) {
  const int decodeSurfaces = format->min_num_decode_surfaces;
  CUVIDDECODECAPS caps{};
  caps.eCodecType = format->codec;
  caps.eChromaFormat = format->chroma_format;
  caps.nBitDepthMinus8 = format->bit_depth_luma_minus8;
  PushContext();
  NVDEC_API_CALL(driver_.cuvid->cuvidGetDecoderCaps(&caps));
  PopContext();
  if (!caps.bIsSupported) NVDEC_THROW("Codec not supported on this GPU", kCudaErrorNotSupported);
  if (format->coded_width > caps.nMaxWidth || format->coded_height > caps.nMaxHeight) {
    std::ostringstream text;
    text << std::endl
         << "Resolution          : " << format->coded_width << "x" << format->coded_height << std::endl
         << "Max Supported (wxh) : " << caps.nMaxWidth << "x" << caps.nMaxHeight << std::endl
         << "Resolution not supported on this GPU";
    NVDEC_THROW(text.str(), kCudaErrorNotSupported);
  }
  // A macroblock covers 16x16 pixels, hence the shifts by 4: a coded size of 1920x1088 gives 120 *
  // 68 = 8160.
  const unsigned int macroblocks = (format->coded_width >> 4) * (format->coded_height >> 4);
  if (macroblocks > caps.nMaxMBCount) {
    std::ostringstream text;
    text << std::endl
         << "MBCount             : " << macroblocks << std::endl
         << "Max Supported mbcnt : " << caps.nMaxMBCount << std::endl
         << "MBCount not supported on this GPU";
    NVDEC_THROW(text.str(), kCudaErrorNotSupported);
  }
  // These sizes become non-zero only after a decoder was created, so they tell a later sequence
  // from the first. The capability checks above apply to both.
  if (width_ && lumaHeight_ && chromaHeight_) return Reconfigure(format);

  codec_ = format->codec;
  chromaFormat_ = format->chroma_format;
  bitDepthMinus8_ = format->bit_depth_luma_minus8;
  // Anything deeper than 8 bits takes two bytes per sample: a 10-bit stream has a value of 2 here
  // and, with 4:2:0 chroma, selects P016.
  bytesPerSample_ = bitDepthMinus8_ > 0 ? 2 : 1;
  const bool wide = bitDepthMinus8_ > 0;
  switch (chromaFormat_) {
    case cudaVideoChromaFormat_420:
      outputFormat_ = wide ? platform::hw::kSurfaceFormatP016 : platform::hw::kSurfaceFormatNV12;
      break;
    case cudaVideoChromaFormat_444:
      outputFormat_ = wide ? platform::hw::kSurfaceFormatYUV444_16Bit : platform::hw::kSurfaceFormatYUV444;
      break;
    case cudaVideoChromaFormat_422:
      outputFormat_ = wide ? platform::hw::kSurfaceFormatP216 : platform::hw::kSurfaceFormatNV16;
      break;
    default:
      break;  // monochrome keeps the current choice
  }
  // The mask holds one bit for each surface format, at the position of the format's enum value.
  if (!(caps.nOutputFormatMask & (1u << outputFormat_))) {
    const platform::hw::SurfaceFormat preference[] = {
        platform::hw::kSurfaceFormatNV12,         platform::hw::kSurfaceFormatP016, platform::hw::kSurfaceFormatYUV444,
        platform::hw::kSurfaceFormatYUV444_16Bit, platform::hw::kSurfaceFormatNV16, platform::hw::kSurfaceFormatP216};
    const auto supported =
        std::find_if(std::begin(preference), std::end(preference),
                     [&](platform::hw::SurfaceFormat f) { return (caps.nOutputFormatMask & (1u << f)) != 0; });
    if (supported == std::end(preference)) NVDEC_THROW("No supported output format found", kCudaErrorNotSupported);
    outputFormat_ = *supported;
  }
  // Kept as the reference that Reconfigure compares later sequences with.
  videoFormat_ = *format;

  CUVIDDECODECREATEINFO info{};
  info.CodecType = format->codec;
  info.ChromaFormat = format->chroma_format;
  platform::hw::SetOutputFormat(info, outputFormat_);
  info.bitDepthMinus8 = format->bit_depth_luma_minus8;
  // Interlaced pictures keep both fields; nothing is deinterlaced.
  info.DeinterlaceMode = cudaVideoDeinterlaceMode_Weave;
  // This is the number of frames that may be mapped at the same time; HandlePictureDisplay maps
  // one and unmaps it before it returns.
  info.ulNumOutputSurfaces = 2;
  info.ulCreationFlags = cudaVideoCreate_PreferCUVID;
  info.ulNumDecodeSurfaces = static_cast<tcu_ulong>(decodeSurfaces);
  info.vidLock = contextLock_;
  info.ulWidth = format->coded_width;
  info.ulHeight = format->coded_height;
  if (format->codec == cudaVideoCodec_AV1 && format->seqhdr_data_length > 0) {
    const auto* extended = reinterpret_cast<const CUVIDEOFORMATEX*>(format);
    // An AV1 sequence header can announce a larger size than the current one. With maxWidth_ at 0,
    // a coded width of 1280 and an announced maximum of 1920, the decoder is created for 1920 and
    // can later grow to that without being replaced. The std::max calls below make sure that the
    // limit is never under the coded size.
    if (maxWidth_ < static_cast<int>(format->coded_width)) maxWidth_ = static_cast<int>(extended->av1.max_width);
    if (maxHeight_ < static_cast<int>(format->coded_height)) maxHeight_ = static_cast<int>(extended->av1.max_height);
  }
  maxWidth_ = std::max(maxWidth_, static_cast<int>(format->coded_width));
  maxHeight_ = std::max(maxHeight_, static_cast<int>(format->coded_height));
  info.ulMaxWidth = static_cast<tcu_ulong>(maxWidth_);
  info.ulMaxHeight = static_cast<tcu_ulong>(maxHeight_);
  info.ulTargetWidth = format->coded_width;
  info.ulTargetHeight = format->coded_height;
  info.display_area.left = static_cast<short>(format->display_area.left);
  info.display_area.top = static_cast<short>(format->display_area.top);
  info.display_area.right = static_cast<short>(format->display_area.right);
  info.display_area.bottom = static_cast<short>(format->display_area.bottom);
  PushContext();
  NVDEC_API_CALL(driver_.cuvid->cuvidCreateDecoder(&decoder_, &info));
  PopContext();
  // The sizes say that a decoder exists, so they are kept only once it does:
  // a failed creation leaves the next sequence to try again.
  width_ = format->display_area.right - format->display_area.left;
  lumaHeight_ = format->display_area.bottom - format->display_area.top;
  const bool halfChroma =
      outputFormat_ == platform::hw::kSurfaceFormatNV12 || outputFormat_ == platform::hw::kSurfaceFormatP016;
  // 4:2:0 chroma has half the rows, rounded up: both 1080 and 1079 luma rows give 540. The other
  // formats have as many chroma rows as luma rows.
  chromaHeight_ = halfChroma ? static_cast<int>(std::ceil(lumaHeight_ * 0.5)) : lumaHeight_;
  const bool planar444 =
      outputFormat_ == platform::hw::kSurfaceFormatYUV444 || outputFormat_ == platform::hw::kSurfaceFormatYUV444_16Bit;
  // YUV444 stores its two chroma components in separate planes, while the other formats interleave
  // them in one.
  chromaPlanes_ = planar444 ? 2 : 1;
  surfaceWidth_ = static_cast<int>(info.ulTargetWidth);
  surfaceHeight_ = static_cast<int>(info.ulTargetHeight);
  displayRect_ = {format->display_area.left, format->display_area.top, format->display_area.right,
                  format->display_area.bottom};
  decodeSurfaces_ = decodeSurfaces;
  // A value above 1 replaces the surface count the parser was created with.
  return decodeSurfaces;
}

// Adapts the existing decoder to a new sequence header. The result goes back to the parser: 0 is a
// failure, 1 goes on with the present surfaces, and more is the new surface count. Changes of bit
// depth or chroma format throw, because the output format and sample size were chosen when the
// decoder was created.
int NvDecoder::Reconfigure(CUVIDEOFORMAT* format) {
  if (format->bit_depth_luma_minus8 != videoFormat_.bit_depth_luma_minus8 ||
      format->bit_depth_chroma_minus8 != videoFormat_.bit_depth_chroma_minus8) {
    NVDEC_THROW("Reconfigure Not supported for bit depth change", kCudaErrorNotSupported);
  }
  if (format->chroma_format != videoFormat_.chroma_format) {
    NVDEC_THROW("Reconfigure Not supported for chroma format change", kCudaErrorNotSupported);
  }
  const bool codedSizeChange =
      format->coded_width != videoFormat_.coded_width || format->coded_height != videoFormat_.coded_height;
  const bool displayChange = format->display_area.left != videoFormat_.display_area.left ||
                             format->display_area.top != videoFormat_.display_area.top ||
                             format->display_area.right != videoFormat_.display_area.right ||
                             format->display_area.bottom != videoFormat_.display_area.bottom;
  // The limits were fixed at creation: a decoder made for at most 1920x1088 can take 1280x720 here
  // but not 3840x2160.
  if (static_cast<int>(format->coded_width) > maxWidth_ || static_cast<int>(format->coded_height) > maxHeight_) {
    // A VP9 stream may grow within its frames; the decoder goes on as it is.
    if (videoFormat_.codec != cudaVideoCodec_VP9) {
      NVDEC_THROW("Reconfigure Not supported when width/height > maxwidth/maxheight", kCudaErrorNotSupported);
    }
    return 1;
  }
  // With the coded size unchanged the driver's decoder needs no call; only the visible size can
  // differ.
  if (!codedSizeChange) {
    if (displayChange) {
      width_ = format->display_area.right - format->display_area.left;
      lumaHeight_ = format->display_area.bottom - format->display_area.top;
      const bool halfChroma =
          outputFormat_ == platform::hw::kSurfaceFormatNV12 || outputFormat_ == platform::hw::kSurfaceFormatP016;
      chromaHeight_ = halfChroma ? static_cast<int>(std::ceil(lumaHeight_ * 0.5)) : lumaHeight_;
    }
    return 1;
  }
  // The surface count only grows: after 8, a sequence asking for 6 keeps 8 and one asking for 10
  // raises it to 10.
  decodeSurfaces_ = std::max(decodeSurfaces_, static_cast<int>(format->min_num_decode_surfaces));
  CUVIDRECONFIGUREDECODERINFO reconfigure{};
  // The chained assignments also update videoFormat_, so the next sequence is compared with this
  // size and not with the first one.
  reconfigure.ulWidth = videoFormat_.coded_width = format->coded_width;
  reconfigure.ulHeight = videoFormat_.coded_height = format->coded_height;
  // The pictures keep their display area and size: the decoder scales.
  reconfigure.display_area.left = static_cast<short>(displayRect_.left);
  reconfigure.display_area.top = static_cast<short>(displayRect_.top);
  reconfigure.display_area.right = static_cast<short>(displayRect_.right);
  reconfigure.display_area.bottom = static_cast<short>(displayRect_.bottom);
  // The target size stays that of creation, so the chroma offset that HandlePictureDisplay derives
  // from surfaceHeight_ stays right.
  reconfigure.ulTargetWidth = static_cast<unsigned int>(surfaceWidth_);
  reconfigure.ulTargetHeight = static_cast<unsigned int>(surfaceHeight_);
  reconfigure.ulNumDecodeSurfaces = static_cast<unsigned int>(decodeSurfaces_);
  PushContext();
  const CUresult result = driver_.cuvid->cuvidReconfigureDecoder(decoder_, &reconfigure);
  // The context is popped before the result is looked at, so the failure path leaves the context
  // stack balanced too.
  PopContext();
  if (result != CUDA_SUCCESS) {
    std::printf("Failed to Reconfigure Decoder\n");
    return 0;
  }
  return decodeSurfaces_;
}

int NvDecoder::HandlePictureDecode(CUVIDPICPARAMS* picture) {
  // decoder_ stays null until a sequence header has been handled successfully.
  if (!decoder_) NVDEC_THROW("Decoder not initialized.", kCudaErrorNotInitialized);
  if (picture->CurrPicIdx >= 0 && picture->CurrPicIdx < kMaxPictureIndices) {
    // CurrPicIdx names a surface slot that later pictures reuse. The running number stored for it
    // lets a decode error be reported by the picture's place in the stream.
    pictureNumberInDecodeOrder_[picture->CurrPicIdx] = picturesDecoded_++;
  }
  PushContext();
  NVDEC_API_CALL(driver_.cuvid->cuvidDecodePicture(decoder_, picture));
  PopContext();
  return 1;
}

// Queues a copy of rows from the driver's padded layout to the pool's tight one. With a source
// pitch of 2048 and 8-bit NV12 at a width of 1920, each row moves 1920 bytes and leaves 128
// behind. The copy is asynchronous, so the caller needs the context current and has to synchronise
// stream_ before using the result.
void NvDecoder::Copy(CUdeviceptr from, unsigned int fromPitch, CUdeviceptr to, int rows) {
  CUDA_MEMCPY2D copy{};
  copy.srcMemoryType = CU_MEMORYTYPE_DEVICE;
  copy.srcDevice = from;
  copy.srcPitch = fromPitch;
  copy.dstMemoryType = CU_MEMORYTYPE_DEVICE;
  copy.dstDevice = to;
  copy.dstPitch = static_cast<size_t>(PicturePitch());
  copy.WidthInBytes = static_cast<size_t>(PicturePitch());
  copy.Height = static_cast<size_t>(rows);
  CUDA_DRVAPI_CALL(driver_.cuda->cuMemcpy2DAsync(&copy, stream_));
}

int NvDecoder::HandlePictureDisplay(CUVIDPARSERDISPINFO* display) {
  CUVIDPROCPARAMS processing{};
  processing.progressive_frame = display->progressive_frame;
  // A repeat_first_field of -1 marks a single unpaired field: second_field becomes 0 and
  // unpaired_field 1. An ordinary frame with 0 gets second_field 1 and unpaired_field 0.
  processing.second_field = display->repeat_first_field + 1;
  processing.top_field_first = display->top_field_first;
  processing.unpaired_field = display->repeat_first_field < 0;
  processing.output_stream = stream_;
  CUdeviceptr mapped = 0;
  unsigned int mappedPitch = 0;
  NVDEC_API_CALL(
      driver_.cuvid->cuvidMapVideoFrame(decoder_, display->picture_index, &mapped, &mappedPitch, &processing));
  CUVIDGETDECODESTATUS status{};
  // A damaged or concealed picture is only reported; it is still copied and handed out like the
  // others.
  if (driver_.cuvid->cuvidGetDecodeStatus(decoder_, display->picture_index, &status) == CUDA_SUCCESS &&
      (status.decodeStatus == cuvidDecodeStatus_Error || status.decodeStatus == cuvidDecodeStatus_Error_Concealed)) {
    const int index = display->picture_index;
    std::printf("Decode Error occurred for picture %d\n",
                index >= 0 && index < kMaxPictureIndices ? pictureNumberInDecodeOrder_[index] : -1);
  }
  CUdeviceptr picture = 0;
  {
    std::lock_guard<std::mutex> hold(poolMutex_);
    ++decodedPictures_;
    // The pool grows to the largest number of pictures that one Decode has produced. With two
    // buffers present, a third picture allocates one more, and later calls reuse all three.
    if (static_cast<int>(pool_.size()) < decodedPictures_) {
      CUdeviceptr buffer = 0;
      PushContext();
      // The buffer holds luma and chroma rows without gaps: 8-bit NV12 at 1920x1080 takes 1920 *
      // (1080 + 540) = 3110400 bytes, and YUV444 takes 1920 * (1080 + 2 * 1080) = 6220800.
      const CUresult allocated =
          driver_.cuda->cuMemAlloc(&buffer, static_cast<size_t>(PicturePitch()) *
                                                static_cast<size_t>(lumaHeight_ + chromaHeight_ * chromaPlanes_));
      PopContext();
      if (allocated != CUDA_SUCCESS) {
        // The count is taken back so that TakePicture cannot reach an entry the pool does not
        // have, and the frame is unmapped before the macro throws.
        --decodedPictures_;
        driver_.cuvid->cuvidUnmapVideoFrame(decoder_, mapped);
        CUDA_DRVAPI_CALL(allocated);
      }
      pool_.push_back(buffer);
      poolTimes_.push_back(0);
    }
    picture = pool_[static_cast<std::size_t>(decodedPictures_ - 1)];
    poolTimes_[static_cast<std::size_t>(decodedPictures_ - 1)] = display->timestamp;
  }
  PushContext();
  const auto pitch = static_cast<CUdeviceptr>(PicturePitch());
  // In the mapped surface chroma starts after the full surface height, rounded up to even, and not
  // after the visible rows: 1088 rows at a pitch of 2048 put it at byte 2228224.
  const auto chromaStart = static_cast<CUdeviceptr>(mappedPitch) * static_cast<CUdeviceptr>((surfaceHeight_ + 1) & ~1);
  Copy(mapped, mappedPitch, picture, lumaHeight_);
  for (int plane = 0; plane < chromaPlanes_; ++plane) {
    // Source planes lie chromaStart apart, while in the pool they follow each other directly. For
    // 1080 rows of YUV444 the two chroma planes are written from rows 1080 and 2160.
    Copy(mapped + chromaStart * static_cast<CUdeviceptr>(plane + 1), mappedPitch,
         picture + pitch * static_cast<CUdeviceptr>(lumaHeight_ + chromaHeight_ * plane), chromaHeight_);
  }
  // The queued copies have to finish before the frame is unmapped, because the decoder may then
  // reuse that surface. A null stream_ stands for the default stream, on which the copies were
  // queued in that case.
  CUDA_DRVAPI_CALL(driver_.cuda->cuStreamSynchronize(stream_));
  PopContext();
  NVDEC_API_CALL(driver_.cuvid->cuvidUnmapVideoFrame(decoder_, mapped));
  return 1;
}
