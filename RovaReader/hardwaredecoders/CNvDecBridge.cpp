#include "RovaReader/hardwaredecoders/CNvDecBridge.h"

#include "platform/hw/NvidiaLoader.h"

#include <numeric>
#include <system_error>

#include "RovaFileReader.h"
#include "RovaReader/delivery/SoftwarePicture.h"
#include "RovaReader/hardwaredecoders/HardwareDecodedFormat.h"
#include "RovaReader/slowcall/CSlowCallLogger.h"
#include "RovaReader/videoformat/VideoFormatDerivation.h"
#include "common/codecsdk/UccFrameLayout.h"
#include "platform/com/Boundary.h"
#include "platform/text/Utf.h"
#include "platform/win/Thread.h"

namespace codecsdk = platform::codecsdk;

namespace {

// A code not listed here is decoded as H.264, so an unknown format is not refused at this point.
cudaVideoCodec CodecOf(UINT formatCode) {
  switch (formatCode) {
    case 0x10000001:
      return cudaVideoCodec_MPEG2;
    case 0x10000015:
      return cudaVideoCodec_HEVC;
    case 0x10000016:
      return cudaVideoCodec_VP8;
    case 0x10000017:
      return cudaVideoCodec_VP9;
    case 0x10000018:
      return cudaVideoCodec_AV1;
    default:
      return cudaVideoCodec_H264;
  }
}

// The layout a picture of the core's surface format is written in; 0 for a
// format the bridge cannot write.
UINT NativeFourCC(platform::hw::SurfaceFormat format) {
  switch (format) {
    case platform::hw::kSurfaceFormatNV12:
      return RovaFourCC("NV12");
    case platform::hw::kSurfaceFormatP016:
      return RovaFourCC("P016");
    case platform::hw::kSurfaceFormatYUV444:
      return RovaFourCC("I444");
    case platform::hw::kSurfaceFormatYUV444_16Bit:
      return RovaFourCC("X416");
    case platform::hw::kSurfaceFormatNV16:
      // The surface holds U and V interleaved in one plane, while I422 has them in separate
      // planes; CopyPicture splits them on the CPU.
      return RovaFourCC("I422");
    case platform::hw::kSurfaceFormatP216:
      return RovaFourCC("P216");
    default:
      return 0;
  }
}

// Pushes a CUDA context for the life of the scope.
class CurrentContext {
 public:
  CurrentContext(const platform::hw::CudaDriver& driver, CUcontext context) : driver_(driver) {
    pushed_ = driver_.cuda->cuCtxPushCurrent(context) == CUDA_SUCCESS;
  }
  ~CurrentContext() {
    // Pops only after a push that worked; otherwise it would take someone else's context off the
    // thread's stack.
    if (pushed_) driver_.cuda->cuCtxPopCurrent(nullptr);
  }
  CurrentContext(const CurrentContext&) = delete;
  CurrentContext& operator=(const CurrentContext&) = delete;

 private:
  const platform::hw::CudaDriver& driver_;
  bool pushed_;
};

}  // namespace

HRESULT CNvDecBridge::CreateInstance(IMCLLVideoDecoder** out, UINT formatCode, const codecsdk::McVideoFormat* format,
                                     UINT, ID3D11Device* device, IMCLLDemuxerCallback* source, IRovaLogger* logger) {
  const CRovaLog log(logger);
  log.Info(L"CNvDecBridge::CreateInstance()");
  if (!out || !format || !source) return E_POINTER;
  const HRESULT hr = platform::CreateComObject<CNvDecBridge>(
      out,
      [&](CNvDecBridge& bridge) {
        // Init can throw, for instance when an allocation fails; the exception is turned into
        // E_FAIL here so that it does not leave the factory.
        try {
          return bridge.Init(format, device);
        } catch (const std::exception&) {
          log.Error(L"Init() exception");
          return E_FAIL;
        }
      },
      formatCode, source, logger);
  if (hr == E_OUTOFMEMORY) log.Error(L"new CNvDecBridge() exception");
  return hr;
}

CNvDecBridge::CNvDecBridge(UINT formatCode, IMCLLDemuxerCallback* source, IRovaLogger* logger)
    : log_(logger), source_(source), formatCode_(formatCode) {}

// The order matters. The thread goes first because it uses everything below, the decoder goes
// before the context it was built on, and the stream is destroyed with its context current. Each
// handle is tested, so an object whose Init stopped halfway is torn down the same way.
CNvDecBridge::~CNvDecBridge() {
  StopDecodeThread();
  if (converter_) codecsdk::UCC_Destroy(converter_);
  if (decoder_) {
    decoder_.reset();
    log_.Info(L"NvDecoder delete done");
  }
  if (stream_) {
    CurrentContext current(driver_, context_);
    driver_.cuda->cuStreamDestroy(stream_);
    log_.Info(L"cuStreamDestroy() done");
  }
  if (context_) {
    driver_.cuda->cuCtxDestroy(context_);
    log_.Info(L"cuCtxDestroy() done");
  }
  log_.Info(L"CNvDecBridge::Uninit() done");
}

HRESULT CNvDecBridge::Init(const codecsdk::McVideoFormat* format, ID3D11Device* device) {
  HRESULT hr = CreateVideoInfoFromMCFormat(log_.Get(), format, videoInfo_.ReleaseAndGetAddressOf(),
                                           static_cast<INT>(formatCode_), streamInfo_.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  if (FAILED(hr = InitCuda(device))) return hr;
  bridge_ = std::make_unique<CMcDebugCallbackBridge>(log_.Get());
  converter_ = codecsdk::UCC_Create(bridge_->Callbacks());
  if (!converter_) {
    log_.Error(L"UCC_Create() return nullptr");
    return E_FAIL;
  }
  // Started last, because the thread uses the decoder, the stream, the converter and the video
  // info without checking that they exist.
  return StartDecodeThread();
}

HRESULT CNvDecBridge::InitCuda(ID3D11Device* device) {
  log_.Info(L"InitCuda()");
  driver_ = platform::hw::CurrentCudaDriver();
  CUresult result = driver_.cuda->cuInit(0);
  if (result != CUDA_SUCCESS) {
    log_.Error(L"cuInit() failed : %d", static_cast<INT>(result));
    return ROVA_E_CUDA_INIT;
  }
  CUdevice cudaDevice = 0;
  // With a Direct3D 11 device, decoding runs on a CUDA device that belongs to it; without one, the
  // first CUDA device is taken.
  if (device) {
    unsigned int count = 0;
    result = platform::hw::CudaDevicesOfD3D11Device(driver_, device, &count, &cudaDevice, 1);
    if (result != CUDA_SUCCESS) {
      log_.Error(L"cuD3D11GetDevices() failed : %d", static_cast<INT>(result));
      return ROVA_E_CUDA_INIT;
    }
  } else {
    int count = 0;
    driver_.cuda->cuDeviceGetCount(&count);
    if (count <= 0) {
      log_.Error(L"cuDeviceGetCount() return 0");
      return ROVA_E_CUDA_INIT;
    }
    if ((result = driver_.cuda->cuDeviceGet(&cudaDevice, 0)) != CUDA_SUCCESS) {
      log_.Error(L"cuDeviceGet() failed : %d", static_cast<INT>(result));
      return ROVA_E_CUDA_INIT;
    }
  }
  char name[80] = {};
  if ((result = driver_.cuda->cuDeviceGetName(name, sizeof name, cudaDevice)) != CUDA_SUCCESS) {
    log_.Error(L"cuDeviceGetName() failed : %d", static_cast<INT>(result));
    return ROVA_E_CUDA_INIT;
  }
  log_.Info(L"cuDeviceGetName() : %s", platform::Utf8ToWide(name).c_str());
  if ((result = driver_.cuda->cuCtxCreate(&context_, 0, cudaDevice)) != CUDA_SUCCESS) {
    // Cleared so that the destructor does not destroy a handle from a failed call; the same goes
    // for stream_ below.
    context_ = nullptr;
    log_.Error(L"cuCtxCreate() failed : %d", static_cast<INT>(result));
    return ROVA_E_CUDA_INIT;
  }
  codec_ = CodecOf(formatCode_);
  if ((result = driver_.cuda->cuStreamCreate(&stream_, 0)) != CUDA_SUCCESS) {
    stream_ = nullptr;
    log_.Error(L"cuStreamCreate() failed : %d", static_cast<INT>(result));
    return ROVA_E_CUDA_INIT;
  }
  // Caught here and not left to CreateInstance, so the log carries the decoder's message and the
  // caller gets ROVA_E_CUDA_INIT in place of a plain E_FAIL.
  try {
    decoder_ = std::make_unique<NvDecoder>(driver_, context_, codec_);
  } catch (const std::exception& failure) {
    log_.Error(L"InitCuda() exception : %s", platform::Utf8ToWide(failure.what()).c_str());
    return ROVA_E_CUDA_INIT;
  }
  log_.Info(L"InitCuda() succeeded");
  return S_OK;
}

HRESULT CNvDecBridge::StartDecodeThread() {
  log_.Info(L"CNvDecBridge::StartDecodeThread()");
  try {
    thread_ = std::thread([this] { DecodeThread(); });
  } catch (const std::system_error&) {
    return E_FAIL;
  }
  return S_OK;
}

void CNvDecBridge::StopDecodeThread() {
  // When Init failed before the thread was started there is nothing to join, and join() on such a
  // thread would throw.
  if (!thread_.joinable()) return;
  log_.Info(L"CNvDecBridge::StopDecodeThread()");
  request_.Stop().Set();
  thread_.join();
}

void CNvDecBridge::DecodeThread() {
  platform::SetCurrentThreadName(L"NVDEC DecodeThread");
  log_.Info(L"CNvDecBridge::DecodeThread() begin");
  while (request_.WaitForRequest()) {
    CAutoLock hold(&lock_);
    McSampleRecord sample{};
    if (source_->ReadVideoSample(&sample) != 0) {
      request_.Finish(firstPicture_ ? ROVA_E_END_OF_STREAM : ROVA_E_NOT_SUPPORTED);
      continue;
    }
    if (!firstPicture_ && ++request_.packets >= kPacketsWithoutPicture) {
      request_.Finish(ROVA_E_NOT_SUPPORTED);
      continue;
    }
    const bool empty = !sample.Data() || sample.Size() == 0;
    hidden_.Note(sample);
    int pictures = 0;
    try {
      CSlowCallLogger timer(log_.Get(), L"NvDecoder::Decode()");
      pictures = decoder_->Decode(empty ? nullptr : sample.Data(), empty ? 0 : sample.Size(), sample.TimeStamp());
    } catch (const NVDECException& failure) {
      request_.Finish(ResultOf(failure));
      continue;
    }
    if (pictures > 0) {
      if (!firstPicture_) {
        ParseActualVideoInfo();
        firstPicture_ = true;
      }
      Deliver(pictures);
    } else if (empty) {
      request_.Finish(firstPicture_ ? ROVA_E_END_OF_STREAM : ROVA_E_NOT_SUPPORTED);
    }
  }
  log_.Info(L"thread break event detected");
  request_.Finish(E_ABORT);
  log_.Info(L"CNvDecBridge::DecodeThread() end");
}

HRESULT CNvDecBridge::ResultOf(const NVDECException& failure) {
  const int code = failure.getErrorCode();
  // insert() reports whether the code is new, so each error code is logged once for the life of
  // the bridge, however many samples fail with it.
  if (loggedFailures_.insert(code).second) log_.Info(L"NVDECException : %d", code);
  switch (code) {
    case platform::hw::kCudaErrorOutOfMemory:
      return ROVA_E_NVDEC_OUT_OF_MEMORY;
    case platform::hw::kCudaErrorNotSupported:
      return ROVA_E_NOT_SUPPORTED;
    default:
      return E_FAIL;
  }
}

void CNvDecBridge::Deliver(int pictures) {
  for (int n = 0; n < pictures; ++n) {
    if (!request_.WaitToDeliver()) return;
    CUdeviceptr picture = 0;
    INT64 time = 0;
    if (!decoder_->TakePicture(&picture, &time)) return;
    if (hidden_.Drop(time)) continue;
    request_.Answer(time, videoInfo_->GetFrameRate(), [&](INT64 stamp) {
      return request_.Write(videoInfo_.Get(), stamp,
                            [&](codecsdk::McFrameDescriptor& descriptor) { return WritePicture(picture, descriptor); });
    });
  }
}

HRESULT CNvDecBridge::WritePicture(CUdeviceptr picture, codecsdk::McFrameDescriptor& destination) {
  const UINT native = NativeFourCC(decoder_->OutputFormat());
  if (native == 0) return E_FAIL;
  if (destination.fourCC == native) return CopyPicture(picture, native, destination);
  const INT width = videoInfo_->GetWidth();
  const INT height = videoInfo_->GetHeight();
  codecsdk::UccFrameDescriptor layout{};
  if (FillUccFrameDescriptor(&layout, static_cast<UINT>(width), static_cast<UINT>(height), native, nullptr) != 0) {
    return E_FAIL;
  }
  conversionFrame_.resize(static_cast<std::size_t>(layout.size));
  codecsdk::McFrameDescriptor staging{};
  staging.width = static_cast<std::uint32_t>(width);
  staging.height = static_cast<std::uint32_t>(height);
  staging.fourCC = native;
  SoftwarePicture source;
  source.sourceFourCC = native;
  source.width = width;
  source.height = height;
  for (int k = 0; k < layout.planeCount && k < 3; ++k) {
    staging.plane[k] = conversionFrame_.data() + layout.offset[k];
    staging.stride[k] = layout.stride[k];
    source.plane[k] = staging.plane[k];
    source.stride[k] = layout.stride[k];
  }
  const HRESULT copied = CopyPicture(picture, native, staging);
  if (FAILED(copied)) return copied;
  return ConvertDecodedPicture(source, *videoInfo_.Get(), converter_, bridge_->Callbacks(), log_, destination);
}

// Copies the picture from device memory in its own layout. Rows and row
// lengths are bounded by both the picture and the destination, so a stream
// info that disagrees with the decoder never reads or writes past either.
HRESULT CNvDecBridge::CopyPicture(CUdeviceptr picture, UINT fourCC, const codecsdk::McFrameDescriptor& destination) {
  const auto pitch = static_cast<std::size_t>(decoder_->PicturePitch());
  const auto sourceRows = static_cast<std::size_t>(decoder_->LumaHeight());
  // With a destination of 1080 rows and a decoder height of 1088, 1080 rows are copied; the other
  // way round, the extra destination rows are left as they were.
  const std::size_t rows = std::min<std::size_t>(destination.height, sourceRows);
  const auto bytes = static_cast<std::size_t>(decoder_->BytesPerSample());
  // Interleaved chroma needs whole U and V pairs. An 8-bit NV12 picture 1919 wide copies 1919 luma
  // bytes per row, but (1919 + 1) & ~1 = 1920 chroma bytes; a 16-bit one copies twice as many.
  const auto evenWidth = static_cast<std::size_t>((destination.width + 1) & ~1u);
  const bool planar444 = fourCC == RovaFourCC("I444") || fourCC == RovaFourCC("X416");
  const std::size_t lumaBytes = std::min(pitch, static_cast<std::size_t>(destination.width) * bytes);
  const std::size_t chromaBytes = planar444 ? lumaBytes : std::min(pitch, evenWidth * bytes);
  CurrentContext current(driver_, context_);
  CUresult result = CUDA_SUCCESS;
  auto copy = [&](CUdeviceptr from, std::uint8_t* to, std::size_t toPitch, std::size_t width, std::size_t height) {
    // After a failure the remaining copies are skipped, so result keeps the first error.
    if (result != CUDA_SUCCESS) return;
    CUDA_MEMCPY2D operation{};
    operation.srcMemoryType = CU_MEMORYTYPE_DEVICE;
    operation.srcDevice = from;
    operation.srcPitch = pitch;
    operation.dstMemoryType = CU_MEMORYTYPE_HOST;
    operation.dstHost = to;
    operation.dstPitch = toPitch;
    operation.WidthInBytes = width;
    operation.Height = height;
    // The copy is only queued on stream_; the host memory must stay in place, and must not be
    // read, until the stream has been synchronized below.
    result = driver_.cuda->cuMemcpy2DAsync(&operation, stream_);
  };
  auto stride = [&](int plane) { return static_cast<std::size_t>(destination.stride[plane]); };
  copy(picture, destination.plane[0], stride(0), lumaBytes, rows);
  // The offset uses the decoder's full height, not the clipped row count. With a pitch of 2048 and
  // 1088 rows, chroma starts 2,228,224 bytes in, even if only 1080 rows are copied.
  const CUdeviceptr chroma = picture + pitch * sourceRows;
  if (fourCC == RovaFourCC("NV12") || fourCC == RovaFourCC("P016")) {
    // 4:2:0 has one chroma row for two luma rows, rounded up: 1079 rows need 540.
    copy(chroma, destination.plane[1], stride(1), chromaBytes, (rows + 1) / 2);
  } else if (fourCC == RovaFourCC("P216")) {
    copy(chroma, destination.plane[1], stride(1), chromaBytes, rows);
  } else if (planar444) {
    copy(chroma, destination.plane[1], stride(1), chromaBytes, rows);
    copy(chroma + pitch * sourceRows, destination.plane[2], stride(2), chromaBytes, rows);
  } else {
    // Of the layouts NativeFourCC returns, only I422 gets here. The buffer keeps the source pitch
    // and height, so the clipped copy fits.
    deinterleaveBuffer_.resize(pitch * sourceRows);
    copy(chroma, deinterleaveBuffer_.data(), pitch, chromaBytes, rows);
  }
  if (result == CUDA_SUCCESS) result = driver_.cuda->cuStreamSynchronize(stream_);
  if (result != CUDA_SUCCESS) return E_FAIL;
  // Runs after the synchronize, when the interleaved rows have arrived. A chroma row of 1920 bytes
  // gives 960 U and 960 V samples.
  if (fourCC == RovaFourCC("I422")) {
    const std::size_t pairs = chromaBytes / 2;
    for (std::size_t y = 0; y < rows; ++y) {
      const std::uint8_t* interleaved = deinterleaveBuffer_.data() + y * pitch;
      std::uint8_t* u = destination.plane[1] + y * stride(1);
      std::uint8_t* v = destination.plane[2] + y * stride(2);
      for (std::size_t x = 0; x < pairs; ++x) {
        u[x] = interleaved[2 * x];
        v[x] = interleaved[2 * x + 1];
      }
    }
  }
  return S_OK;
}

void CNvDecBridge::ParseActualVideoInfo() {
  log_.Info(L"CNvDecBridge::ParseActualVideoInfo()");
  const CUVIDEOFORMAT& format = decoder_->VideoFormat();
  INT x = format.display_aspect_ratio.x;
  INT y = format.display_aspect_ratio.y;
  log_.Info(L"decoder aspect rate (%d/%d)", x, y);
  if (x != 0 && y != 0) {
    const INT infoHeight = videoInfo_->GetHeight();
    const INT lumaHeight = decoder_->LumaHeight();
    if (infoHeight != lumaHeight && lumaHeight > 0) {
      y = static_cast<INT>(static_cast<INT64>(infoHeight) * y / lumaHeight);
      log_.Info(L"video info height(%d) and decoder height(%d) are not match. so aspect H is adjusted (%d)", infoHeight,
                lumaHeight, y);
    }
    const INT divisor = std::gcd(x, y);
    if (divisor > 0) {
      x /= divisor;
      y /= divisor;
    }
    TakeDecodedAspectRatio(log_, *videoInfo_.Get(), x, y);
  }
  UINT native = RovaFourCC("NV12");
  INT depth = 8;
  switch (format.bit_depth_luma_minus8) {
    case 2:
    case 4:
    case 8:
      native = RovaFourCC("P010");
      depth = 8 + format.bit_depth_luma_minus8;
      break;
    default:
      break;
  }
  const INT colourFormat = format.chroma_format == cudaVideoChromaFormat_422   ? 2
                           : format.chroma_format == cudaVideoChromaFormat_444 ? 3
                                                                               : 1;
  const auto& signal = format.video_signal_description;
  platform::ComPtr<IRovaVideoRangeInfo> range;
  if (SUCCEEDED(CreateRovaVideoRangeInfo(range.ReleaseAndGetAddressOf(), log_.Get()))) {
    range->SetRange(signal.video_full_range_flag ? 1 : 0);
    videoInfo_->SetRangeInfo(range.Get());
  }
  platform::ComPtr<IRovaVideoColorDescriptionInfo> colour;
  if (FAILED(videoInfo_->GetColorDescriptionInfo(colour.ReleaseAndGetAddressOf())) || !colour) {
    CreateRovaVideoColorDescriptionInfo(colour.ReleaseAndGetAddressOf(), log_.Get());
  }
  if (colour) {
    if (signal.color_primaries) colour->SetColorPrimaries(signal.color_primaries);
    if (signal.transfer_characteristics) colour->SetTransferCharacteristics(signal.transfer_characteristics);
    if (signal.matrix_coefficients) colour->SetMatrixCoefficients(signal.matrix_coefficients);
    videoInfo_->SetColorDescriptionInfo(colour.Get());
  }
  SetHardwareDecodedLayout(log_, *videoInfo_.Get(), colour.Get(),
                           {colourFormat, depth, signal.video_full_range_flag != 0, native});
}

HRESULT CNvDecBridge::GetNextVideoFrame(UINT fourCC, IRovaVideoFrame* destination) noexcept try {
  return request_.Next(fourCC, destination, log_, L"CNvDecBridge::GetNextVideoFrame() too slow");
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CNvDecBridge::GetTargetVideoFrame(INT64 target, INT budget, UINT fourCC, IRovaVideoFrame* destination) noexcept
    try {
  return request_.Search(target, budget, fourCC, destination, log_, L"CNvDecBridge::GetTargetVideoFrame() too slow");
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CNvDecBridge::Flush() noexcept try {
  request_.Reset().Set();
  CAutoLock hold(&lock_);
  request_.Reset().Reset();
  if (decoder_) {
    try {
      CSlowCallLogger timer(log_.Get(), L"NvDecoder::Decode()");
      decoder_->Decode(nullptr, 0, 0);
      CUdeviceptr picture = 0;
      INT64 time = 0;
      while (decoder_->TakePicture(&picture, &time)) {
      }
    } catch (const NVDECException&) {
    }
  }
  hidden_.Clear();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CNvDecBridge::Close() noexcept try {
  Flush();
  CAutoLock hold(&lock_);
  conversionFrame_.clear();
  conversionFrame_.shrink_to_fit();
  deinterleaveBuffer_.clear();
  deinterleaveBuffer_.shrink_to_fit();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CNvDecBridge::GetVideoInfo(IRovaVideoInfo** out) noexcept {
  if (!out) return E_POINTER;
  if (!videoInfo_) return E_INVALIDARG;
  videoInfo_.CopyTo(out);
  return S_OK;
}

HRESULT CNvDecBridge::GetVideoStreamInfo(IRovaVideoStreamInfo** out) noexcept {
  if (!out) return E_POINTER;
  if (!streamInfo_) return E_FAIL;
  streamInfo_.CopyTo(out);
  return S_OK;
}
