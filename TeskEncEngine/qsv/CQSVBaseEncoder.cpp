/*
 * Drives a Quick Sync encoder through oneVPL for the codec classes built on it. A session is
 * opened first, features are probed, and the stream parameters are filled; PrepareBuffer then
 * creates the encoder, the surfaces and the ring of tasks. Each picture takes a free task and a
 * free surface, is converted into the surface and encoded asynchronously, and finished tasks are
 * synchronized oldest first, with the multiplexer handed to the task pool in Open. Flush drains
 * the encoder and then the ring. Teardown follows a fixed order because the encoder, surfaces,
 * tasks and session depend on one another.
 */
#include "TeskEncEngine/qsv/CQSVBaseEncoder.h"

#include <chrono>
#include <string>
#include <thread>

#include "TeskEncEngine/qsv/QsvErrorLine.h"
#include "TeskEncEngine/videoencoder/SourceFourCCs.h"
#include "common/media/VplCapabilityQuery.h"
#include "platform/com/Boundary.h"
#include "platform/hw/VplImplementations.h"

namespace {

// A runtime that keeps asking for a larger buffer, or keeps failing to say
// how large, ends the picture after this many rounds.
constexpr int kBufferRounds = 3;

// Rounds up to a multiple of to: 1080 to 16 is 1095 / 16 = 68, times 16 = 1088, while 720 to 32
// gives 736. A value that is already a multiple stays as it is.
mfxU16 Align(INT value, INT to) { return static_cast<mfxU16>((value + to - 1) / to * to); }

// Widens byte by byte without decoding. The step through unsigned char keeps bytes above 127 from
// being sign-extended into wrong wide characters. text must not be null.
std::wstring Widen(const char* text) {
  std::wstring wide;
  for (; *text; ++text) wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*text)));
  return wide;
}

// Uses the steady clock, so a change of the system time can neither cut a wait short nor stretch
// it.
ULONGLONG NowMs() {
  return static_cast<ULONGLONG>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

}  // namespace

CQSVBaseEncoder::CQSVBaseEncoder(ITeskLogger* logger, IRovaVideoInfo* format)
    : log_(logger), format_(format), converter_(logger), watchdog_(std::make_shared<CCallStatusMonitor>(logger)) {
  // Without the watchdog thread the calls run unwatched.
  (void)watchdog_->Start();
}

// Goes through CloseBase rather than Close, so ForgetSettings is not called here. The watchdog has
// to go last, because CloseBase reports its steps through it with SetStatus.
CQSVBaseEncoder::~CQSVBaseEncoder() {
  (void)CloseBase();
  converter_.Destroy();
  watchdog_.reset();
}

void CQSVBaseEncoder::SetStatus(const wchar_t* text) const { watchdog_->SetStatus(text); }

// Only stores the pointer. The task pool learns of it in Open, so a multiplexer set later does not
// reach the pool until Open runs again.
HRESULT CQSVBaseEncoder::SetMultiplexer(ITeskMultiplexer* multiplexer) noexcept {
  if (multiplexer != multiplexer_.Get()) multiplexer_ = platform::ComPtr<ITeskMultiplexer>(multiplexer);
  return S_OK;
}

// The caller receives its own reference and has to release it.
HRESULT CQSVBaseEncoder::GetVideoInfo(IRovaVideoInfo** out) noexcept {
  if (!out) return E_POINTER;
  if (!format_) return E_FAIL;
  *out = format_.Get();
  (*out)->AddRef();
  return S_OK;
}

HRESULT CQSVBaseEncoder::InitBase() { return converter_.Create(); }

// Tries any hardware adapter, then the default hardware implementation, then software; a device
// other than 1 goes straight to software. resultGpu tells which kind was reached, and later
// choices such as the colour limits in SetVideoSignal depend on it.
mfxStatus CQSVBaseEncoder::InitSession(INT encodeDevice, INT* resultGpu) {
  log_.Info(L"CQSVBaseEncoder::InitSession(), use GPU : %d", encodeDevice);
  session_ = std::make_shared<platform::hw::VplSession>();
  mfxInitParam init{};
  init.Version.Major = 1;
  init.Version.Minor = 0;
  if (encodeDevice == 1) {
    *resultGpu = 1;
    init.Implementation = MFX_IMPL_HARDWARE_ANY;
    // The hardware attempts count only with exactly MFX_ERR_NONE, so a warning moves on to the
    // next choice. The software attempt below fails only on negative codes.
    if (session_->InitEx(init) == MFX_ERR_NONE) {
      log_.Info(L"CQSVBaseEncoder::InitSession(), result GPU : %d", *resultGpu);
      return MFX_ERR_NONE;
    }
    init.Implementation = MFX_IMPL_HARDWARE;
    const mfxStatus hardware = session_->InitEx(init);
    if (hardware == MFX_ERR_NONE) {
      log_.Info(L"CQSVBaseEncoder::InitSession(), result GPU : %d", *resultGpu);
      return MFX_ERR_NONE;
    }
    *resultGpu = 0;
    log_.Warn(L"m_pMFXSession->InitEx(HARDWARE) failed %d. try SOFTWARE encode", static_cast<int>(hardware));
  } else {
    *resultGpu = 0;
  }
  init.Implementation = MFX_IMPL_SOFTWARE;
  const mfxStatus software = session_->InitEx(init);
  if (software < MFX_ERR_NONE) {
    log_.Error(L"m_pMFXSession->InitEx(%d) failed %d", static_cast<int>(init.Implementation),
               static_cast<int>(software));
    return software;
  }
  log_.Info(L"CQSVBaseEncoder::InitSession(), result GPU : %d", *resultGpu);
  return MFX_ERR_NONE;
}

// Answers S_OK when an implementation offers the codec and profile at the source's size, S_FALSE
// when none offers the profile, and an error when the loader is missing or the picture is too
// large. The first match ends the search, so its limits alone decide the size.
HRESULT CQSVBaseEncoder::CheckImplementations(mfxU32 codecId, mfxU32 codecProfile) {
  log_.Info(L"check mfx implementations");
  platform::hw::VplImplementations implementations;
  if (!implementations.Loaded()) {
    log_.Error(L"Failed to create oneVPL loader");
    return TESK_E_QSV_SESSION;
  }
  bool matched = false;
  mfxU32 maxWidth = 0;
  mfxU32 maxHeight = 0;
  for (mfxU32 index = 0; !matched; ++index) {
    const mfxImplDescription* description = nullptr;
    // A failed Enumerate marks the end of the list and is not reported as an error.
    if (implementations.Enumerate(index, &description) != MFX_ERR_NONE || !description) break;
    if (description->ApiVersion.Major > 1) {
      log_.Info(L"enum impl : %s", Widen(description->ImplName).c_str());
      const mfxEncoderDescription& encoders = description->Enc;
      for (mfxU16 c = 0; c < encoders.NumCodecs && !matched; ++c) {
        const auto& codec = encoders.Codecs[c];
        log_.Info(L"codec : %08x", codec.CodecID);
        if (codec.CodecID != codecId) continue;
        for (mfxU16 p = 0; p < codec.NumProfiles; ++p) {
          const auto& profile = codec.Profiles[p];
          // Profiles without a memory description carry no size range and are passed over; for the
          // others the first description supplies the limits.
          if (profile.NumMemTypes == 0 || !profile.MemDesc) continue;
          const auto& memory = profile.MemDesc[0];
          log_.Info(L"profile : %08x, width range : %d - %d, height range : %d - %d", profile.Profile, memory.Width.Min,
                    memory.Width.Max, memory.Height.Min, memory.Height.Max);
          if (profile.Profile == codecProfile) {
            matched = true;
            maxWidth = memory.Width.Max;
            maxHeight = memory.Height.Max;
            break;
          }
        }
      }
    }
    // The description belongs to the loader, so the limits are copied into maxWidth and maxHeight
    // before it is released. The inner loops use break and not return so that this line is
    // reached.
    implementations.Release(description);
  }
  if (!matched) {
    log_.Warn(L"No candidate encoding preset found");
    return S_FALSE;
  }
  const INT width = format_->GetWidth();
  const INT height = format_->GetHeight();
  // The limits are inclusive: with a maximum of 4096x2304, a 4096x2304 picture passes and one 4098
  // wide is refused.
  if (width <= static_cast<INT>(maxWidth) && height <= static_cast<INT>(maxHeight)) return S_OK;
  log_.Error(L"indicated frame size (%d, %d) is not supported. supported max frame size is (%d, %d)", width, height,
             maxWidth, maxHeight);
  return TESK_E_IMAGE_SIZE;
}

mfxVideoParam CQSVBaseEncoder::BasicParameters(mfxU32 codecId, mfxU16 profile) {
  mfxVideoParam parameters = VplCapabilityQuery(codecId, profile);
  parameters.mfx.GopPicSize = 15;
  return parameters;
}

// Asks the runtime about one feature by changing a basic parameter set and querying it. The answer
// goes into the matching member flag, not the return value: an unsupported feature still returns
// MFX_ERR_NONE, and only an unknown feature number is an error.
mfxStatus CQSVBaseEncoder::CheckFeature(platform::hw::VplEncode& encoder, mfxU32 codecId, mfxU16 profile, int feature) {
  mfxVideoParam parameters = BasicParameters(codecId, profile);
  mfxFrameInfo& info = parameters.mfx.FrameInfo;
  switch (feature) {
    case 0:
      parameters.mfx.GopRefDist = 3;
      break;
    case 1:
      info.PicStruct = MFX_PICSTRUCT_FIELD_TFF;
      break;
    case 2:
      info.FourCC = MFX_FOURCC_P010;
      info.BitDepthLuma = info.BitDepthChroma = 10;
      // P010 keeps its 10 bits in the upper part of each 16-bit word, which Shift = 1 tells the
      // runtime.
      info.Shift = 1;
      break;
    case 3:
      info.FourCC = MFX_FOURCC_Y210;
      info.ChromaFormat = MFX_CHROMAFORMAT_YUV422;
      info.BitDepthLuma = info.BitDepthChroma = 10;
      info.Shift = 1;
      break;
    default:
      log_.Error(L"unknown feature : %d", feature);
      return MFX_ERR_UNSUPPORTED;
  }
  const mfxStatus status = encoder.Query(&parameters, &parameters);
  // Only a clean MFX_ERR_NONE counts as support. A warning, which can mean that the runtime
  // altered the parameters, is recorded as not supported.
  const INT supported = status == MFX_ERR_NONE ? 1 : 0;
  const int code = static_cast<int>(status);
  switch (feature) {
    case 0:
      bFrameSupported_ = supported;
      supported ? log_.Info(L"B frame is supported") : log_.Info(L"B frame is not supported : %d", code);
      break;
    case 1:
      interlaceSupported_ = supported;
      supported ? log_.Info(L"interlace is supported") : log_.Info(L"interlace is not supported : %d", code);
      break;
    case 2:
      tenBitSupported_ = supported;
      supported ? log_.Info(L"10bit is supported") : log_.Info(L"10bit is not supported : %d", code);
      break;
    default:
      tenBit422Supported_ = supported;
      supported ? log_.Info(L"4:2:2 10bit is supported") : log_.Info(L"4:2:2 10bit is not supported : %d", code);
      break;
  }
  return MFX_ERR_NONE;
}

// FourCC must already be set in info, since the shift depends on it, and the interlace probe must
// have run, since without its flag every source is encoded as progressive.
void CQSVBaseEncoder::SetFrameInfo(mfxFrameInfo& info, mfxU32 codecId, mfxU16 codecProfile, INT bitDepth) {
  const bool wide = bitDepth == 10;
  info.BitDepthLuma = info.BitDepthChroma = wide ? 10 : 8;
  // Y410 packs its 10-bit samples into one 32-bit word, so it has no padded words to shift, unlike
  // P010 and Y210.
  info.Shift = wide && info.FourCC != MFX_FOURCC_Y410 ? 1 : 0;
  const UINT64 rate = format_->GetFrameRate();
  info.FrameRateExtN = static_cast<mfxU32>(RovaPairFirst(rate));
  info.FrameRateExtD = static_cast<mfxU32>(RovaPairSecond(rate));
  const INT fieldOrder = format_->GetFieldOrder();
  info.PicStruct = MFX_PICSTRUCT_PROGRESSIVE;
  if (interlaceSupported_ && fieldOrder == 0) info.PicStruct = MFX_PICSTRUCT_FIELD_TFF;
  if (interlaceSupported_ && fieldOrder == 1) info.PicStruct = MFX_PICSTRUCT_FIELD_BFF;
  // H.264 Baseline has no interlaced coding, so this overrides the field order chosen above.
  if (codecId == MFX_CODEC_AVC && codecProfile == MFX_PROFILE_AVC_BASELINE) info.PicStruct = MFX_PICSTRUCT_PROGRESSIVE;
  const INT width = format_->GetWidth();
  const INT height = format_->GetHeight();
  // The coded size is padded while the crop keeps the real one. A progressive 1280x720 H.264
  // picture is coded as 1280x720, but as HEVC it becomes 1280x736 with a crop of 1280x720.
  // PicStruct has to be settled first, because interlaced pictures outside HEVC need a height that
  // is a multiple of 32.
  if (codecId == MFX_CODEC_HEVC) {
    info.Width = Align(width, 32);
    info.Height = Align(height, 32);
  } else {
    info.Width = Align(width, 16);
    info.Height = Align(height, info.PicStruct == MFX_PICSTRUCT_PROGRESSIVE ? 16 : 32);
  }
  info.CropX = 0;
  info.CropY = 0;
  info.CropW = static_cast<mfxU16>(width);
  info.CropH = static_cast<mfxU16>(height);
  const UINT64 display = format_->GetDisplayAspectRatio();
  // Left to the codec class, which has its own aspect-ratio table. It receives the real picture
  // size, not the padded one.
  GetAspectRatio(static_cast<mfxU16>(width), static_cast<mfxU16>(height), RovaPairFirst(display),
                 RovaPairSecond(display), &info.AspectRatioW, &info.AspectRatioH);
}

// Builds the colour and range signalling in layers: unspecified defaults, then the source's
// description, then the values of a requested conversion. The checks come afterwards, so they
// apply to whichever layer won.
void CQSVBaseEncoder::SetVideoSignal(INT resultGpu, INT convertRange, INT rangeFull, INT convertColour, INT primaries,
                                     INT transfer, INT matrix) {
  videoSignal_ = mfxExtVideoSignalInfo{};
  videoSignal_.Header.BufferId = MFX_EXTBUFF_VIDEO_SIGNAL_INFO;
  videoSignal_.Header.BufferSz = sizeof(videoSignal_);
  videoSignal_.VideoFormat = 5;
  videoSignal_.ColourPrimaries = 2;
  videoSignal_.TransferCharacteristics = 2;
  videoSignal_.MatrixCoefficients = 2;
  INT sourcePrimaries = 2;
  INT sourceTransfer = 2;
  INT sourceMatrix = 2;
  // The range the conversion writes: the source's, full for RGB sources
  // without a range record (signalling limited there would misstate them).
  videoSignal_.VideoFullRange = ConvertedRangeIsFull(format_.Get()) ? 1 : 0;
  platform::ComPtr<IRovaVideoColorDescriptionInfo> colour;
  // A source without a colour description is not an error; the code points stay at 2, unspecified,
  // and the description is marked absent.
  if (SUCCEEDED(format_->GetColorDescriptionInfo(colour.ReleaseAndGetAddressOf())) && colour) {
    videoSignal_.ColourDescriptionPresent = 1;
    sourcePrimaries = colour->GetColorPrimaries();
    sourceTransfer = colour->GetTransferCharacteristics();
    sourceMatrix = colour->GetMatrixCoefficients();
  }
  if (convertRange) videoSignal_.VideoFullRange = static_cast<mfxU16>(rangeFull);
  if (convertColour) {
    videoSignal_.ColourDescriptionPresent = 1;
    sourcePrimaries = primaries;
    sourceTransfer = transfer;
    sourceMatrix = matrix;
  }
  // Negative code points mean "not signalled": the stream says unspecified.
  for (INT* value : {&sourcePrimaries, &sourceTransfer, &sourceMatrix})
    if (*value < 0) *value = 2;
  // The software encoder gets no description when the transfer is above 12 or when primaries and
  // matrix are both 9. With transfer 16, for example, the present flag is cleared while the code
  // points are still stored below.
  if (resultGpu == 0 && videoSignal_.ColourDescriptionPresent == 1 &&
      (sourceTransfer > 12 || (sourcePrimaries == 9 && sourceMatrix == 9))) {
    log_.Warn(
        L"color description param is invalid. DescriptionPresent : %d, ColorPrimaries : %d, "
        L"TransferCharacteristics : %d, MatrixCoefficients : %d. so set ColourDescriptionPresent to 0",
        static_cast<int>(videoSignal_.ColourDescriptionPresent), sourcePrimaries, sourceTransfer, sourceMatrix);
    videoSignal_.ColourDescriptionPresent = 0;
  }
  log_.Info(
      L"IsRangeFull : %d, DescriptionPresent : %d, ColorPrimaries : %d, TransferCharacteristics : %d, "
      L"MatrixCoefficients : %d",
      static_cast<int>(videoSignal_.VideoFullRange), static_cast<int>(videoSignal_.ColourDescriptionPresent),
      sourcePrimaries, sourceTransfer, sourceMatrix);
  // Code points are 8 bits wide in the stream. Negative ones have already become 2, so only values
  // above 255 fail here; a single 300 resets all three to 2 and drops the description.
  const auto outOfRange = [](INT value) { return value < 0 || value > 255; };
  if (outOfRange(sourcePrimaries) || outOfRange(sourceTransfer) || outOfRange(sourceMatrix)) {
    log_.Warn(L"color description value is invalid");
    videoSignal_.ColourDescriptionPresent = 0;
    sourcePrimaries = sourceTransfer = sourceMatrix = 2;
  }
  videoSignal_.ColourPrimaries = static_cast<mfxU16>(sourcePrimaries);
  videoSignal_.TransferCharacteristics = static_cast<mfxU16>(sourceTransfer);
  videoSignal_.MatrixCoefficients = static_cast<mfxU16>(sourceMatrix);
  // The list keeps a pointer into this object, so videoSignal_ must stay in place and unchanged
  // for as long as the list is in use.
  extBuffers_.push_back(&videoSignal_.Header);
}

mfxStatus CQSVBaseEncoder::CreateAllocator() {
  allocator_ = std::make_unique<platform::hw::SystemFrameAllocator>();
  const mfxStatus status = allocator_->Init();
  if (status < MFX_ERR_NONE) log_.Error(L"m_pMFXAllocator->Init() failed %d", static_cast<int>(status));
  return status;
}

// Asks the encoder how many surfaces it wants and allocates that many plus AsyncDepth. A failure
// part way through leaves the surfaces made so far in place for CloseBase to clear.
mfxStatus CQSVBaseEncoder::AllocFrames(mfxVideoParam& parameters) {
  mfxFrameAllocRequest request{};
  mfxStatus status = encoder_->QueryIOSurf(&parameters, &request);
  if (status < MFX_ERR_NONE) {
    log_.Error(L"m_pMFXEnc->QueryIOSurf() failed %d", static_cast<int>(status));
    return status;
  }
  if (request.NumFrameSuggested < parameters.AsyncDepth) {
    log_.Error(L"NumFrameSuggested is too small. NumFrameSuggested : %d, AsyncDepth : %d",
               static_cast<int>(request.NumFrameSuggested), static_cast<int>(parameters.AsyncDepth));
    return MFX_ERR_MEMORY_ALLOC;
  }
  // The extra surfaces let the ring hold AsyncDepth pictures in flight without starving the
  // encoder: a suggestion of 5 with a depth of 4 allocates 9.
  request.NumFrameMin = request.NumFrameSuggested =
      static_cast<mfxU16>(parameters.AsyncDepth + request.NumFrameSuggested);
  request.Info = parameters.mfx.FrameInfo;
  status = allocator_->Alloc(&request, &response_);
  if (status < MFX_ERR_NONE) {
    log_.Error(L"m_pMFXAllocator->Alloc() failed %d", static_cast<int>(status));
    return status;
  }
  // Uses the number actually allocated, not the number requested. Each surface is locked once here
  // and never unlocked in this loop, so its plane pointers stay usable for every picture copied
  // into it. The surfaces are zeroed when made, so their Locked counts start from 0.
  for (mfxU16 i = 0; i < response_.NumFrameActual; ++i) {
    auto surface = std::make_shared<mfxFrameSurface1>();
    surface->Info = parameters.mfx.FrameInfo;
    status = allocator_->Lock(response_.mids[i], &surface->Data);
    if (status < MFX_ERR_NONE) {
      log_.Error(L"m_pMFXAllocator->Lock() failed %d", static_cast<int>(status));
      return status;
    }
    surfaces_.push_back(std::move(surface));
  }
  return MFX_ERR_NONE;
}

// Needs a session from InitSession and completed parameters. Warnings from the encoder's Init are
// returned as they are, so callers should treat only negative values as failure.
mfxStatus CQSVBaseEncoder::PrepareBuffer(mfxVideoParam& parameters) {
  // Released first, because assigning directly would construct the new encoder while the old one
  // was still alive on the same session.
  encoder_.reset();
  encoder_ = std::make_unique<platform::hw::VplEncode>(*session_);
  mfxStatus status = CreateAllocator();
  if (status < MFX_ERR_NONE) {
    log_.Error(L"CreateAllocator() failed %d", static_cast<int>(status));
    log_.Error(L"PrepareBuffer() failed %d", static_cast<int>(status));
    return status;
  }
  // Has to be set before AllocFrames, which passes the parameters to QueryIOSurf and adds the
  // depth to the surface count.
  parameters.AsyncDepth = asyncDepth_;
  status = AllocFrames(parameters);
  if (status < MFX_ERR_NONE) {
    log_.Error(L"AllocFrames() failed %d", static_cast<int>(status));
    log_.Error(L"PrepareBuffer() failed %d", static_cast<int>(status));
    return status;
  }
  taskPool_ = std::make_unique<CQSVEncTaskPool>(watchdog_);
  const mfxFrameInfo& info = parameters.mfx.FrameInfo;
  // Each task's bitstream buffer starts at four bytes per coded pixel: 1920x1088 gives 8355840
  // bytes. The mfxU32 conversion keeps the product from being computed in signed int.
  // ExtendBitstream can enlarge a buffer later.
  status = taskPool_->Init(session_, asyncDepth_, mfxU32{info.Width} * info.Height * 4, log_.Get());
  if (status < MFX_ERR_NONE) {
    log_.Error(L"m_pTaskPool->Init() failed %d", static_cast<int>(status));
    log_.Error(L"PrepareBuffer() failed %d", static_cast<int>(status));
    return status;
  }
  // Lets the runtime correct the parameters in place. Its status is ignored on purpose, since Init
  // on the next line gives the verdict.
  encoder_->Query(&parameters, &parameters);
  status = encoder_->Init(&parameters);
  if (status < MFX_ERR_NONE) log_.Error(L"m_pMFXEnc->Init() failed %d", static_cast<int>(status));
  return status;
}

// Only connects the multiplexer to the task pool; the encoder itself is set up earlier, in
// PrepareBuffer. The function-level try turns an exception into an HRESULT, because one escaping a
// noexcept method would end the process.
HRESULT CQSVBaseEncoder::Open() noexcept try {
  log_.Info(L"CQSVBaseEncoder::Open()");
  SetStatus(L"CQSVBaseEncoder::Open()");
  if (!format_ || !multiplexer_) {
    SetStatus(L"");
    return TESK_E_INVALID_PARAMETER;
  }
  if (taskPool_) taskPool_->SetMultiplexer(multiplexer_.Get());
  SetStatus(L"");
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// When the ring is full, waits for the oldest task to finish and asks once more. A second
// MFX_ERR_NOT_FOUND is returned without a log line, so callers have to check for it.
mfxStatus CQSVBaseEncoder::GetFreeTask(CQSVEncTask** task) {
  if (!taskPool_) return MFX_ERR_NOT_INITIALIZED;
  SetStatus(L"m_pTaskPool->GetFreeTask()");
  mfxStatus status = taskPool_->GetFreeTask(task);
  if (status != MFX_ERR_NONE && status != MFX_ERR_NOT_FOUND)
    log_.Error(L"CQSVBaseEncoder::GetFreeTask() - 1st time failed %d", static_cast<int>(status));
  if (status == MFX_ERR_NOT_FOUND) {
    SetStatus(L"m_pTaskPool->SynchronizeFirstTask()");
    const mfxStatus synced = taskPool_->SynchronizeFirstTask();
    if (synced < MFX_ERR_NONE) {
      log_.Error(L"CQSVBaseEncoder::GetFreeTask() - m_pTaskPool->SynchronizeFirstTask() failed %d",
                 static_cast<int>(synced));
      SetStatus(L"");
      return synced;
    }
    SetStatus(L"m_pTaskPool->GetFreeTask() try again");
    status = taskPool_->GetFreeTask(task);
    if (status != MFX_ERR_NONE && status != MFX_ERR_NOT_FOUND)
      log_.Error(L"CQSVBaseEncoder::GetFreeTask() - 2nd time failed %d", static_cast<int>(status));
  }
  SetStatus(L"");
  return status;
}

// The runtime raises Locked while it still reads a surface, so a surface is free only at 0. Every
// round scans the whole list before checking the time, which means that at least one full scan
// happens; null is returned once the wait exceeds kSurfaceWaitMs.
mfxFrameSurface1* CQSVBaseEncoder::GetFreeSurface() {
  SetStatus(L"CQSVBaseEncoder::GetFreeSurface()");
  const ULONGLONG start = NowMs();
  for (;;) {
    for (auto& surface : surfaces_) {
      if (surface->Data.Locked == 0) {
        SetStatus(L"");
        return surface.get();
      }
    }
    const ULONGLONG elapsed = NowMs() - start;
    if (elapsed > kSurfaceWaitMs) {
      log_.Error(L"CQSVBaseEncoder::GetFreeSurface() timeout. elapsed time %dms", static_cast<int>(elapsed));
      SetStatus(L"");
      return nullptr;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

mfxStatus CQSVBaseEncoder::CopyVideoFrameToSurfaceImpl(IRovaVideoFrame* frame, mfxFrameSurface1& surface) {
  SetStatus(L"CQSVBaseEncoder::CopyVideoFrameToSurfaceImpl()");
  FrameConversionTarget target{};
  const mfxFrameData& data = surface.Data;
  // The pitch is split into two 16-bit halves: a high half of 1 and a low half of 4 make 65540.
  target.pitch = static_cast<INT>((static_cast<mfxU32>(data.PitchHigh) << 16) | data.PitchLow);
  target.width = format_->GetWidth();
  target.height = format_->GetHeight();
  target.plane0 = data.Y;
  switch (surface.Info.FourCC) {
    case MFX_FOURCC_NV12:
    case MFX_FOURCC_P010:
      target.fourCC = surface.Info.FourCC;
      target.plane1 = data.UV;
      break;
    // These formats are packed into a single plane, so plane1 stays null.
    case MFX_FOURCC_Y210:
    case MFX_FOURCC_Y410:
    case MFX_FOURCC_YUY2:
      target.fourCC = surface.Info.FourCC;
      break;
    case MFX_FOURCC_AYUV:
      target.fourCC = VideoFourCC_VUYA;
      // In memory the bytes of a pixel run V, U, Y, A, so the plane starts at the V pointer and
      // not at Y.
      target.plane0 = data.V;
      break;
    default:
      SetStatus(L"");
      return MFX_ERR_UNSUPPORTED;
  }
  // The codec class may replace the colour description through the callback, so that the converted
  // pixels can follow the same settings as the signalled ones.
  const bool converted =
      converter_.Convert(frame, target, [this](INT* primaries, INT* transfer, INT* matrix, INT* full) {
        GetColorDescriptionOverride(primaries, transfer, matrix, full);
      });
  SetStatus(L"");
  return converted ? MFX_ERR_NONE : MFX_ERR_INVALID_VIDEO_PARAM;
}

// Enlarges the task's buffer to the size the encoder now reports, trying a few times to read that
// size. It succeeds only when the buffer really grows; otherwise the caller would repeat the same
// call with the same buffer.
mfxStatus CQSVBaseEncoder::ExtendBitstream(CQSVEncTask& task) {
  mfxVideoParam current{};
  mfxStatus status = MFX_ERR_NONE;
  for (int attempt = 0; attempt < kBufferRounds; ++attempt) {
    status = encoder_->GetVideoParam(&current);
    if (status >= MFX_ERR_NONE) break;
    log_.Error(L"m_pMFXEnc->GetVideoParam() failed %d", static_cast<int>(status));
  }
  if (status < MFX_ERR_NONE) return status;
  // A multiplier of 0 means that none is in use and counts as 1. The product is formed in 64 bits:
  // a multiplier of 2 and a size of 500 need 1000000 bytes. Sizes that do not fit the 32-bit
  // length are refused below.
  const mfxU64 multiplier = current.mfx.BRCParamMultiplier ? current.mfx.BRCParamMultiplier : 1;
  const mfxU64 needed = multiplier * current.mfx.BufferSizeInKB * 1000;
  if (task.bitstream.MaxLength < needed && needed <= 0xFFFFFFFFu) {
    return task.Grow(static_cast<mfxU32>(needed)) ? MFX_ERR_NONE : MFX_ERR_MEMORY_ALLOC;
  }
  // The buffer is large enough already: the runtime's answer is wrong; the
  // task keeps its buffer and the picture fails.
  PrintQsvErrorLine(MFX_ERR_UNSUPPORTED, 321);
  log_.Error(L"m_pMFXEnc->ExtendMfxBitstream() failed %d", static_cast<int>(MFX_ERR_UNSUPPORTED));
  return MFX_ERR_NOT_ENOUGH_BUFFER;
}

// Submits one picture, or drains one when surface is null. MFX_ERR_MORE_DATA is passed to the
// caller as a normal outcome: the encoder has kept the picture for later, or has nothing left
// while draining.
mfxStatus CQSVBaseEncoder::EncodeFrame(mfxFrameSurface1* surface, CQSVEncTask& task) {
  if (!encoder_) return MFX_ERR_NOT_INITIALIZED;
  SetStatus(L"CQSVBaseEncoder::EncodeFrame()");
  const ULONGLONG start = NowMs();
  int bufferRounds = 0;
  mfxStatus status = MFX_ERR_NONE;
  for (;;) {
    status = encoder_->EncodeFrameAsync(nullptr, surface, &task.bitstream, &task.syncPoint);
    if (status > MFX_ERR_NONE) {
      // A warning that comes with a sync point means the picture was accepted, so it counts as
      // success. Without a sync point nothing was submitted and the call has to be repeated.
      if (task.syncPoint) {
        status = MFX_ERR_NONE;
        break;
      }
      // A device that stays busy as long as a picture may take has failed.
      if (NowMs() - start > CQSVEncTaskPool::kSyncWaitMs) {
        status = MFX_ERR_DEVICE_FAILED;
        break;
      }
      // Only a busy device is given time to recover; other warnings are retried at once. Both are
      // bounded by the time check above.
      if (status == MFX_WRN_DEVICE_BUSY) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    // Allows three enlargements. A fourth request for more room falls through to the break and
    // returns MFX_ERR_NOT_ENOUGH_BUFFER.
    if (status == MFX_ERR_NOT_ENOUGH_BUFFER && bufferRounds++ < kBufferRounds) {
      status = ExtendBitstream(task);
      if (status != MFX_ERR_NONE) break;
      continue;
    }
    break;
  }
  SetStatus(L"");
  return status;
}

// Checks the frame, then takes a task, then a surface, then converts and encodes. Taking the task
// may first synchronize the oldest one and so block until the device has finished it.
HRESULT CQSVBaseEncoder::SetVideoFrame(INT64 time, IRovaVideoFrame* frame, INT) noexcept try {
  SetStatus(L"CQSVBaseEncoder::SetVideoFrame()");
  // A frame the conversion cannot take is refused before anything moves.
  platform::ComPtr<IRovaVideoInfo> frameFormat;
  if (!frame || FAILED(frame->GetVideoInfo(frameFormat.ReleaseAndGetAddressOf())) || !frameFormat) {
    log_.Error(L"CQSVBaseEncoder::SetVideoFrame() - the frame has no format");
    SetStatus(L"");
    return TESK_E_FRAME_NOT_SUBMITTED;
  }
  // The conversion target takes its size from the encoder's format, so a frame of another size
  // would be read with the wrong dimensions.
  if (frameFormat->GetWidth() != format_->GetWidth() || frameFormat->GetHeight() != format_->GetHeight()) {
    log_.Error(L"CQSVBaseEncoder::SetVideoFrame() - frame size (%d, %d) differs from the encoder's (%d, %d)",
               frameFormat->GetWidth(), frameFormat->GetHeight(), format_->GetWidth(), format_->GetHeight());
    SetStatus(L"");
    return TESK_E_FRAME_NOT_SUBMITTED;
  }
  if (!IsTakenSourceFourCC(frameFormat->GetFourCC())) {
    log_.Error(L"CQSVBaseEncoder::SetVideoFrame() - frame format %08x is not supported", frameFormat->GetFourCC());
    SetStatus(L"");
    return TESK_E_FRAME_NOT_SUBMITTED;
  }

  CQSVEncTask* task = nullptr;
  mfxStatus status = GetFreeTask(&task);
  if (status < MFX_ERR_NONE) {
    log_.Error(L"CQSVBaseEncoder::SetVideoFrame() - GetFreeTask() failed %d", static_cast<int>(status));
    SetStatus(L"");
    // A failed device gets its own code so that callers can tell it from a single frame that was
    // not taken.
    return status == MFX_ERR_DEVICE_FAILED ? TESK_E_DEVICE : TESK_E_FRAME_NOT_SUBMITTED;
  }
  mfxFrameSurface1* surface = GetFreeSurface();
  if (!surface) {
    log_.Error(L"CQSVBaseEncoder::SetVideoFrame() - GetFreeSurface() failed %d",
               static_cast<int>(MFX_ERR_MEMORY_ALLOC));
    SetStatus(L"");
    return TESK_E_FRAME_NOT_SUBMITTED;
  }
  if (CopyVideoFrameToSurfaceImpl(frame, *surface) != MFX_ERR_NONE) {
    log_.Error(L"CQSVBaseEncoder::SetVideoFrame() - CopyVideoFrameToSurface() failed");
    SetStatus(L"");
    return TESK_E_FRAME_NOT_SUBMITTED;
  }
  // The time travels through the encoder as an opaque stamp, which keeps it with its picture when
  // B frames change the output order. The cast preserves the bits of a negative time.
  surface->Data.TimeStamp = static_cast<mfxU64>(time);
  status = EncodeFrame(surface, *task);
  SetStatus(L"");
  // MFX_ERR_MORE_DATA is expected while the encoder collects pictures for reordering; the frame
  // has been taken and its output follows later.
  if (status >= MFX_ERR_NONE || status == MFX_ERR_MORE_DATA) return S_OK;
  log_.Error(L"CQSVBaseEncoder::SetVideoFrame() - EncodeFrame() failed %d", static_cast<int>(status));
  return TESK_E_ENCODER_RESOURCES;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Drains in two stages: null surfaces are submitted until the encoder reports MFX_ERR_MORE_DATA,
// then the tasks still in the ring are synchronized.
HRESULT CQSVBaseEncoder::Flush() noexcept try {
  // After a close there is no session, so flushing again does nothing. That also makes a second
  // CloseBase, such as the destructor's after Close, harmless.
  if (!session_) return S_FALSE;
  if (!multiplexer_) return S_OK;
  log_.Info(L"CQSVBaseEncoder::Flush() being");
  SetStatus(L"CQSVBaseEncoder::Flush()");
  HRESULT result = S_OK;
  for (;;) {
    CQSVEncTask* task = nullptr;
    mfxStatus status = GetFreeTask(&task);
    // Any status other than success ends the drain, including a ring that is still full. If
    // preparation failed before a task pool existed, MFX_ERR_NOT_INITIALIZED arrives here and the
    // loop ends.
    if (status != MFX_ERR_NONE) {
      log_.Error(L"CQSVBaseEncoder::Flush() - GetFreeTask() failed %d", static_cast<int>(status));
      result = status == MFX_ERR_DEVICE_FAILED ? TESK_E_DEVICE : TESK_E_FRAME_NOT_SUBMITTED;
      break;
    }
    status = EncodeFrame(nullptr, *task);
    if (status == MFX_ERR_MORE_DATA) {
      SetStatus(L"CQSVBaseEncoder::FlushImpl() flush left task");
      mfxStatus left = MFX_ERR_NONE;
      // Each pass finishes the oldest task, so the remaining pictures come out in order.
      // MFX_ERR_NOT_FOUND means the ring is empty and is the normal end.
      while ((left = taskPool_->SynchronizeFirstTask()) == MFX_ERR_NONE) {
      }
      // Anything but an empty ring lost the last pictures: the file is cut short.
      if (left != MFX_ERR_NOT_FOUND) {
        log_.Error(L"CQSVBaseEncoder::Flush() - SynchronizeFirstTask() failed %d", static_cast<int>(left));
        result = left == MFX_ERR_DEVICE_FAILED ? TESK_E_DEVICE : TESK_E_ENCODER_RESOURCES;
      }
      break;
    }
    if (status != MFX_ERR_NONE) {
      log_.Error(L"CQSVBaseEncoder::Flush() - EncodeFrame() failed %d", static_cast<int>(status));
      result = TESK_E_ENCODER_RESOURCES;
      break;
    }
  }
  SetStatus(L"");
  log_.Info(L"CQSVBaseEncoder::Flush() end");
  return result;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Shared by Close and the destructor. The result of Flush is dropped, so a caller who needs to
// know whether the last pictures were written must call Flush itself beforehand.
HRESULT CQSVBaseEncoder::CloseBase() {
  log_.Info(L"CQSVBaseEncoder::Close() begin");
  SetStatus(L"CQSVBaseEncoder::Close()");
  Flush();
  SetStatus(L"MFXVideoENCODE delete");
  // The encoder goes first because it may still refer to the surfaces and their memory, which are
  // released next.
  encoder_.reset();
  SetStatus(L"MFXFrameAllocator free");
  surfaces_.clear();
  // Preparation may have stopped before an allocator was made. Clearing response_ afterwards keeps
  // stale memory ids from being freed again.
  if (allocator_) allocator_->Free(&response_);
  response_ = mfxFrameAllocResponse{};
  SetStatus(L"QSVEncTask delete");
  // The tasks were set up with the session, so the pool is released before this object lets go of
  // its own reference to the session.
  taskPool_.reset();
  SetStatus(L"MFXVideoSession delete");
  session_.reset();
  SetStatus(L"MFXFrameAllocator delete");
  allocator_.reset();
  SetStatus(L"");
  log_.Info(L"CQSVBaseEncoder::Close() end");
  return S_OK;
}

// Unlike the destructor, this also calls ForgetSettings, and only after the teardown has finished.
HRESULT CQSVBaseEncoder::Close() noexcept try {
  const HRESULT hr = CloseBase();
  ForgetSettings();
  return hr;
} catch (...) {
  return platform::ResultOfCurrentException();
}
