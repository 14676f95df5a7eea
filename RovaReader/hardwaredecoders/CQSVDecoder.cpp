/*
 * Turns the demuxer's packets into pictures on one decode thread, while callers post a request and
 * wait for its answer. A pass reads a packet if the decoder needs one, prepares the decoder from
 * the stream header the first time, tries to deliver a finished picture and submits more work only
 * when none is ready. Surfaces move from the free pool to the used pool and come back once neither
 * the runtime nor a pending picture holds them. A pass and Flush() exclude each other through
 * lock_, while poolMutex_ covers just the pools and is taken after it.
 */
#include "RovaReader/hardwaredecoders/CQSVDecoder.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <system_error>

#include "RovaFileReader.h"
#include "RovaReader/delivery/SoftwarePicture.h"
#include "RovaReader/hardwaredecoders/HardwareDecodedFormat.h"
#include "RovaReader/slowcall/CSlowCallLogger.h"
#include "RovaReader/videoformat/VideoFormatDerivation.h"
#include "platform/com/Boundary.h"
#include "platform/win/Thread.h"

namespace codecsdk = platform::codecsdk;

namespace {

// Five minutes, for the waits where nothing else can go on until a picture is finished. The wait
// of 0 used elsewhere only polls.
constexpr mfxU32 kDeliveryWaitMs = 300000;

// Leaves *codec untouched for a code outside the table. The code is first looked up when the
// stream header is parsed, so an unknown one passes CreateInstance() and fails the first request
// with E_INVALIDARG.
[[nodiscard]] bool CodecOf(UINT formatCode, mfxU32* codec) {
  switch (formatCode) {
    case 0x10000001:
      *codec = MFX_CODEC_MPEG2;
      return true;
    case 0x10000002:
      *codec = MFX_CODEC_AVC;
      return true;
    case 0x10000015:
      *codec = MFX_CODEC_HEVC;
      return true;
    case 0x10000016:
      *codec = MFX_CODEC_VP8;
      return true;
    case 0x10000017:
      *codec = MFX_CODEC_VP9;
      return true;
    case 0x10000018:
      *codec = MFX_CODEC_AV1;
      return true;
    default:
      return false;
  }
}

// The layout a surface is written in, by the surface's own.
UINT NativeFourCC(mfxU32 surface) {
  switch (surface) {
    case MFX_FOURCC_P010:
      return RovaFourCC("P010");
    case MFX_FOURCC_Y210:
      return RovaFourCC("Y210");
    case MFX_FOURCC_Y410:
      return RovaFourCC("Y410");
    case MFX_FOURCC_YV12:
      return RovaFourCC("YV12");
    case MFX_FOURCC_YUY2:
      return RovaFourCC("YUY2");
    // The name follows the byte order in memory, which starts with V. WritePicture() takes the V
    // pointer as the plane's base for the same reason.
    case MFX_FOURCC_AYUV:
      return RovaFourCC("VUYA");
    // Surfaces of any other layout are also called NV12 here, so WritePicture() checks the
    // surface's own code before it relies on this name.
    default:
      return RovaFourCC("NV12");
  }
}

// Bytes per pixel of a packed layout's single plane.
int PackedBytes(mfxU32 surface) { return surface == MFX_FOURCC_YUY2 ? 2 : 4; }

// The runtime splits the pitch into two 16-bit halves: a high half of 1 and a low half of 4464
// give 65536 + 4464 = 70000 bytes. The low half alone would be wrong for rows of 64 KiB and more.
std::size_t PitchOf(const mfxFrameData& data) {
  return (static_cast<std::size_t>(data.PitchHigh) << 16) | data.PitchLow;
}

// The nominal display aspect ratios of the example sizes of the H.264
// sample aspect ratio table whose reduced product differs from them.
[[nodiscard]] bool NominalAspectRatio(int width, int height, int sarWidth, int sarHeight, int* x, int* y) {
  struct Entry {
    int width, height, sarWidth, sarHeight, x, y;
  };
  // For 720x480 at 10:11 the plain product is 7200:5280, which reduces to 15:11, while the table
  // answers 4:3. An entry must match in all four numbers; every other size is left to the caller's
  // own reduction.
  static constexpr Entry kEntries[] = {
      {720, 480, 10, 11, 4, 3},  {720, 576, 12, 11, 4, 3},  {480, 576, 18, 11, 4, 3},  {480, 480, 15, 11, 4, 3},
      {720, 576, 16, 11, 16, 9}, {720, 480, 40, 33, 16, 9}, {480, 576, 24, 11, 16, 9}, {480, 480, 20, 11, 16, 9},
  };
  for (const Entry& entry : kEntries) {
    if (entry.width == width && entry.height == height && entry.sarWidth == sarWidth && entry.sarHeight == sarHeight) {
      *x = entry.x;
      *y = entry.y;
      return true;
    }
  }
  return false;
}

}  // namespace

HRESULT CQSVDecoder::CreateInstance(IMCLLVideoDecoder** out, UINT formatCode, const codecsdk::McVideoFormat* format,
                                    UINT, void*, IMCLLDemuxerCallback* source, IRovaLogger* logger) {
  const CRovaLog log(logger);
  log.Info(L"CQSVDecoder::CreateInstance()");
  if (!out || !format || !source) return E_POINTER;
  const HRESULT hr = platform::CreateComObject<CQSVDecoder>(
      out,
      [&](CQSVDecoder& decoder) {
        // Init() allocates and builds standard containers, which can throw; the exception is
        // turned into E_FAIL here, before it reaches the COM creation helper.
        try {
          return decoder.Init(format);
        } catch (const std::exception&) {
          log.Error(L"Init() exception");
          return E_FAIL;
        }
      },
      formatCode, source, logger);
  if (hr == E_OUTOFMEMORY) log.Error(L"new CQSVDecoder() exception");
  return hr;
}

CQSVDecoder::CQSVDecoder(UINT formatCode, IMCLLDemuxerCallback* source, IRovaLogger* logger)
    : log_(logger), source_(source), formatCode_(formatCode) {}

CQSVDecoder::~CQSVDecoder() {
  log_.Info(L"CQSVDecoder::Uninit() begin");
  // The thread goes first because it uses everything released below. The decoder goes before the
  // surfaces it may still write to, and the allocator stays until FreeSurfaces() has returned the
  // memory through it. The session is last, since the decoder was built on it.
  StopDecodeThread();
  if (converter_) codecsdk::UCC_Destroy(converter_);
  decoder_.reset();
  FreeSurfaces();
  allocator_.reset();
  session_.reset();
  log_.Info(L"CQSVDecoder::Uninit() end");
}

HRESULT CQSVDecoder::Init(const codecsdk::McVideoFormat* format) {
  HRESULT hr = CreateVideoInfoFromMCFormat(log_.Get(), format, videoInfo_.ReleaseAndGetAddressOf(),
                                           static_cast<INT>(formatCode_), streamInfo_.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  if (FAILED(hr = InitQsv())) return hr;
  bridge_ = std::make_unique<CMcDebugCallbackBridge>(log_.Get());
  converter_ = codecsdk::UCC_Create(bridge_->Callbacks());
  if (!converter_) {
    log_.Error(L"UCC_Create() return nullptr");
    return E_FAIL;
  }
  // Started last: the thread uses the session, the bitstream and the converter without checking
  // that they exist.
  return StartDecodeThread();
}

HRESULT CQSVDecoder::InitQsv() {
  log_.Info(L"InitQsv()");
  session_ = std::make_unique<platform::hw::VplSession>(platform::hw::CurrentVplFunctions());
  mfxInitParam init{};
  // Asks for API 1.0, the lowest version, so that the request itself does not rule out an older
  // runtime. The version really obtained is only logged.
  init.Version.Major = 1;
  init.Version.Minor = 0;
  init.Implementation = MFX_IMPL_HARDWARE_ANY | MFX_IMPL_VIA_D3D11;
  mfxStatus status = session_->InitEx(init);
  if (status != MFX_ERR_NONE) {
    // Second try without naming Direct3D 11. Pictures are taken from system memory, so the rest of
    // the class does not depend on which of the two calls succeeded.
    init.Implementation = MFX_IMPL_HARDWARE;
    status = session_->InitEx(init);
    if (status != MFX_ERR_NONE) log_.Error(L"MFXVideoSession::InitEx() failed : %d", static_cast<INT>(status));
  }
  if (status == MFX_ERR_NONE) {
    mfxVersion version{};
    status = session_->QueryVersion(&version);
    if (status != MFX_ERR_NONE) {
      log_.Error(L"MFXVideoSession::QueryVersion() failed : %d", static_cast<INT>(status));
    } else {
      log_.Info(L"MFXVideoSession::QueryVersion() - major : %d, minor : %d, version :%d", INT{version.Major},
                INT{version.Minor}, static_cast<INT>(version.Version));
    }
  }
  if (status != MFX_ERR_NONE) {
    log_.Error(L"InitMfxSession() failed : %d", static_cast<INT>(status));
    return ROVA_E_QUICKSYNC_HEADER;
  }
  allocator_ = std::make_unique<platform::hw::SystemFrameAllocator>();
  if (allocator_->Init() != MFX_ERR_NONE) {
    log_.Error(L"QSV hardware decode is not supported");
    return ROVA_E_QUICKSYNC_HEADER;
  }
  bitstreamBuffer_.assign(kBitstreamBytes, 0);
  bitstream_ = mfxBitstream{};
  // The bitstream only borrows the vector's memory, so Data and MaxLength must be set again
  // whenever the vector is resized, as ReadPacket() does.
  bitstream_.Data = bitstreamBuffer_.data();
  bitstream_.MaxLength = static_cast<mfxU32>(bitstreamBuffer_.size());
  decoder_ = std::make_unique<platform::hw::VplDecode>(*session_);
  log_.Info(L"InitQsv() succeeded");
  return S_OK;
}

HRESULT CQSVDecoder::StartDecodeThread() {
  log_.Info(L"CQSVDecoder::StartDecodeThread()");
  try {
    thread_ = std::thread([this] { DecodeThread(); });
  } catch (const std::system_error&) {
    return E_FAIL;
  }
  return S_OK;
}

void CQSVDecoder::StopDecodeThread() {
  // A thread that never started is not joinable, as when Init() failed early, and join() on it
  // would throw.
  if (!thread_.joinable()) return;
  request_.Stop().Set();
  thread_.join();
}

HRESULT CQSVDecoder::PrepareDecoderByParsedHeaderInfo() {
  mfxVideoParam header{};
  if (!CodecOf(formatCode_, &header.mfx.CodecId)) return E_INVALIDARG;
  // Zeroed and tagged again for each parse, so that nothing from an earlier attempt remains. The
  // signal info is a member because ParseActualVideoInfo() reads it much later, at the first
  // picture.
  signalInfo_ = mfxExtVideoSignalInfo{};
  signalInfo_.Header.BufferId = MFX_EXTBUFF_VIDEO_SIGNAL_INFO;
  signalInfo_.Header.BufferSz = sizeof signalInfo_;
  hevcParameters_ = mfxExtHEVCParam{};
  hevcParameters_.Header.BufferId = MFX_EXTBUFF_HEVC_PARAM;
  hevcParameters_.Header.BufferSz = sizeof hevcParameters_;
  mfxExtBuffer* extensions[] = {&signalInfo_.Header, &hevcParameters_.Header};
  header.ExtParam = extensions;
  header.NumExtParam = 2;
  const mfxStatus status = decoder_->DecodeHeader(&bitstream_, &header);
  if (status == MFX_ERR_MORE_DATA) return S_FALSE;
  if (status != MFX_ERR_NONE) {
    log_.Error(L"DecodeHeader() error : %d", static_cast<INT>(status));
    return ROVA_E_QUICKSYNC_HEADER;
  }
  // Copies only the codec and the frame info. The header's ExtParam points to the local array
  // above, which is gone after this method, while parameters_ is used again by each Flush().
  parameters_ = mfxVideoParam{};
  parameters_.mfx.CodecId = header.mfx.CodecId;
  parameters_.mfx.FrameInfo = header.mfx.FrameInfo;
  parameters_.AllocId = 0;
  // Up to four operations may be in flight before a sync is needed. AllocSurfaces() refuses a pool
  // smaller than this number.
  parameters_.AsyncDepth = 4;
  parameters_.IOPattern = MFX_IOPATTERN_OUT_SYSTEM_MEMORY;
  hasParameters_ = true;
  // The surfaces come first: AllocSurfaces() also lets Query() correct parameters_, and
  // InitDecoder() must get the corrected values.
  if (AllocSurfaces() != MFX_ERR_NONE) return ROVA_E_QUICKSYNC_HEADER;
  if (InitDecoder() != MFX_ERR_NONE) return ROVA_E_QUICKSYNC_HEADER;
  log_.Info(L"PrepareDecoderByParsedHeaderInfo() succeeded");
  ready_ = true;
  return S_OK;
}

mfxStatus CQSVDecoder::InitDecoder() {
  const mfxStatus status = decoder_->Init(&parameters_);
  // Partial acceleration is a warning: the decoder is initialised and works, with part of the job
  // done in software. It is mapped to success because the callers compare with MFX_ERR_NONE.
  if (status == MFX_WRN_PARTIAL_ACCELERATION) {
    log_.Warn(L"WARNING: partial acceleration");
    return MFX_ERR_NONE;
  }
  if (status != MFX_ERR_NONE) {
    log_.Error(L"MFXVideoDECODE::Init() failed :%d", static_cast<INT>(status));
    FreeSurfaces();
  }
  return status;
}

mfxStatus CQSVDecoder::AllocSurfaces() {
  // Input and output are the same structure, so the runtime's corrections land in parameters_
  // directly. A warning about incompatible values therefore means they were adjusted, and the
  // method goes on with them.
  mfxStatus status = decoder_->Query(&parameters_, &parameters_);
  if (status == MFX_WRN_INCOMPATIBLE_VIDEO_PARAM) {
    log_.Warn(L"MFXVideoDECODE::Query() return MFX_WRN_INCOMPATIBLE_VIDEO_PARAM");
  } else if (status != MFX_ERR_NONE) {
    log_.Error(L"MFXVideoDECODE::Query() failed : %d", static_cast<INT>(status));
    return status;
  }
  mfxFrameAllocRequest allocation{};
  status = decoder_->QueryIOSurf(&parameters_, &allocation);
  if (status == MFX_WRN_PARTIAL_ACCELERATION) {
    log_.Warn(L"MFXVideoDECODE::QueryIOSurf() return MFX_WRN_PARTIAL_ACCELERATION");
  } else if (status != MFX_ERR_NONE) {
    return status;
  }
  if (allocation.NumFrameSuggested < parameters_.AsyncDepth) {
    log_.Error(L"Request.NumFrameSuggested too small : %d", INT{allocation.NumFrameSuggested});
    return MFX_ERR_MEMORY_ALLOC;
  }
  // Minimum and suggestion are made equal, so the allocator is asked for the full suggested count
  // and not for a smaller pool that would still meet the minimum.
  allocation.NumFrameMin = allocation.NumFrameSuggested = std::max<mfxU16>(allocation.NumFrameSuggested, 1);
  if ((status = allocator_->Alloc(&allocation, &response_)) != MFX_ERR_NONE) {
    log_.Error(L"MFXFrameAllocator::Alloc() failed : %d", static_cast<INT>(status));
    return status;
  }
  const mfxU16 count = response_.NumFrameActual;
  if (count == 0) {
    log_.Error(L"AllocBuffers() failed : %d", static_cast<INT>(MFX_ERR_MEMORY_ALLOC));
    return MFX_ERR_MEMORY_ALLOC;
  }
  std::lock_guard<std::mutex> hold(poolMutex_);
  // Sized once for the whole life of the pool. The queues hold pointers into this vector and
  // renderLocks_ is indexed by their distance from its start, so growing it later would break
  // both.
  surfaces_.assign(count, mfxFrameSurface1{});
  renderLocks_.assign(count, 0);
  for (mfxU16 i = 0; i < count; ++i) {
    mfxFrameSurface1& surface = surfaces_[i];
    surface.Info = allocation.Info;
    surface.Data.MemId = response_.mids[i];
    // Fills in the plane pointers and the pitch that the decoder writes through and WritePicture()
    // reads. They stay in place until FreeSurfaces(), with no lock and unlock around each picture.
    if ((status = allocator_->Lock(surface.Data.MemId, &surface.Data)) != MFX_ERR_NONE) {
      log_.Error(L"MFXFrameAllocator::Lock() failed : %d", static_cast<INT>(status));
      return status;
    }
    freeSurfaces_.push_back(&surface);
  }
  return MFX_ERR_NONE;
}

// Needs a decoder that is closed, destroyed or was never initialised, because a running one could
// still write into this memory. The pointers in the queues are dropped together with the surfaces,
// so none outlives them. Calling it again does nothing, as response_ is emptied at the end.
void CQSVDecoder::FreeSurfaces() {
  {
    std::lock_guard<std::mutex> hold(poolMutex_);
    freeSurfaces_.clear();
    usedSurfaces_.clear();
    outputQueue_.clear();
    surfaces_.clear();
    renderLocks_.clear();
    workSurface_ = nullptr;
    holdsNode_ = false;
  }
  if (response_.mids && allocator_) allocator_->Free(&response_);
  response_ = mfxFrameAllocResponse{};
}

mfxFrameSurface1* CQSVDecoder::TakeFreeSurface() {
  std::lock_guard<std::mutex> hold(poolMutex_);
  if (freeSurfaces_.empty()) return nullptr;
  mfxFrameSurface1* surface = freeSurfaces_.front();
  freeSurfaces_.pop_front();
  return surface;
}

void CQSVDecoder::RecycleUsedSurface() {
  std::lock_guard<std::mutex> hold(poolMutex_);
  const auto idle = std::find_if(usedSurfaces_.begin(), usedSurfaces_.end(), [&](mfxFrameSurface1* surface) {
    // Two holders must both have let go. The runtime counts its own use in Data.Locked, for
    // instance for reference pictures, and renderLocks_ counts pictures queued or being delivered.
    // Reusing a surface earlier would overwrite a picture still needed.
    return surface->Data.Locked == 0 && renderLocks_[static_cast<std::size_t>(surface - surfaces_.data())] == 0;
  });
  // Moves at most one surface per call, which is enough because a decode pass takes at most one.
  if (idle == usedSurfaces_.end()) return;
  freeSurfaces_.push_back(*idle);
  usedSurfaces_.erase(idle);
}

// Appends the next packet to the bitstream; false when the request ended.
bool CQSVDecoder::ReadPacket() {
  McSampleRecord sample{};
  if (source_->ReadVideoSample(&sample) != 0) {
    // The source has nothing more to give. It counts as a normal end only if a picture has been
    // written before; a stream that never gave one is reported as not supported.
    request_.Finish(firstPicture_ ? ROVA_E_END_OF_STREAM : ROVA_E_NOT_SUPPORTED);
    return false;
  }
  // An empty sample marks the end of the stream: the decoder is then drained of the pictures it
  // still keeps. No packet is read after that until Flush() clears the flag.
  if (!sample.Data() || sample.Size() == 0) {
    draining_ = true;
    return true;
  }
  hidden_.Note(sample);
  const std::size_t size = sample.Size();
  if (bitstream_.DataOffset > 0) {
    // Moves the unread rest to the front, so the space of consumed bytes can be used again. The
    // two ranges can overlap, which memcpy() does not allow.
    std::memmove(bitstream_.Data, bitstream_.Data + bitstream_.DataOffset, bitstream_.DataLength);
    bitstream_.DataOffset = 0;
  }
  if (!ready_ && bitstream_.DataLength + size > kBytesBeforeHeader) {
    // Without a header the runtime keeps every byte: the buffer would grow
    // with the whole file.
    log_.Error(L"no stream header found in %zu bytes", std::size_t{bitstream_.DataLength} + size);
    bitstream_.DataLength = 0;
    request_.Finish(ROVA_E_NOT_SUPPORTED);
    return false;
  }
  const std::size_t room = bitstream_.MaxLength - bitstream_.DataLength;
  if (room < size) {
    log_.Info(L"extend bitstream buffer. rest size : %zu, max size : %d, cur data size :%zu", room,
              static_cast<INT>(bitstream_.MaxLength), size);
    // Grows by the whole packet, so the copy below fits in any case. With 16,777,216 bytes of
    // buffer and 16,000,000 pending, a packet of 1,000,000 finds room for 777,216 and the buffer
    // becomes 17,777,216 bytes.
    bitstreamBuffer_.resize(bitstream_.MaxLength + size);
    bitstream_.Data = bitstreamBuffer_.data();
    bitstream_.MaxLength = static_cast<mfxU32>(bitstreamBuffer_.size());
  }
  std::memcpy(bitstream_.Data + bitstream_.DataLength, sample.Data(), size);
  bitstream_.DataLength += static_cast<mfxU32>(size);
  // One time stamp stands for the whole bitstream, that of the newest packet. The runtime hands it
  // on to the decoded surface, where Deliver() reads it.
  bitstream_.TimeStamp = static_cast<mfxU64>(sample.TimeStamp());
  return true;
}

void CQSVDecoder::DecodeThread() {
  platform::SetCurrentThreadName(L"QSVDec DecodeThread");
  log_.Info(L"CQSVDecoder::DecodeThread() begin");
  while (request_.WaitForRequest()) {
    // Held for the rest of the pass and released between passes, which is when Flush() can get in.
    CAutoLock hold(&lock_);
    // Reads when the buffer is empty, or when the decoder asked for more and no picture was synced
    // in the last pass. A pass may read a packet and then end by delivering a picture; synced_
    // stops the next one from reading a second packet before the first was tried.
    const bool wantsData = bitstream_.DataLength == 0 || (!synced_ && lastStatus_ == MFX_ERR_MORE_DATA);
    if (!draining_ && wantsData && !ReadPacket()) continue;
    synced_ = false;
    if (!ready_) {
      const HRESULT prepared = PrepareDecoderByParsedHeaderInfo();
      if (FAILED(prepared)) {
        request_.Finish(prepared);
        continue;
      }
    }
    // Looks for a finished picture before decoding further, without waiting. If one is ready, the
    // pass ends here, and the loop starts over with the request's current state.
    if ((lastStatus_ == MFX_ERR_NONE || lastStatus_ == MFX_ERR_MORE_DATA || lastStatus_ == MFX_ERR_MORE_SURFACE) &&
        Deliver(0) == MFX_ERR_NONE) {
      continue;
    }
    RecycleUsedSurface();
    // A surface left from a pass that did not use it up is taken again before the free pool is
    // asked.
    if (!workSurface_ && !(workSurface_ = TakeFreeSurface())) {
      bool queued = false;
      {
        std::lock_guard<std::mutex> pools(poolMutex_);
        // With no free surface, a picture still waiting for delivery is the way to get one back:
        // delivering it drops its render lock and lets a later pass recycle it. If none is
        // waiting, the request fails.
        queued = holdsNode_ || !outputQueue_.empty();
      }
      if (!queued) {
        log_.Error(L"fatal: failed to find output surface");
        request_.Finish(E_FAIL);
      }
      lastStatus_ = Deliver(kDeliveryWaitMs);
      continue;
    }
    mfxFrameSurface1* out = nullptr;
    mfxSyncPoint sync = nullptr;
    mfxStatus status = MFX_ERR_NONE;
    for (;;) {
      // A null bitstream tells the runtime that no more data will come and makes it give out the
      // pictures it has buffered.
      status = decoder_->DecodeFrameAsync(draining_ ? nullptr : &bitstream_, workSurface_, &out, &sync);
      if (status != MFX_WRN_DEVICE_BUSY) break;
      // A busy device is given time by finishing a queued picture, then the same call is repeated.
      // An empty queue just means another try; any other failure to deliver leaves the loop.
      const mfxStatus delivered = Deliver(kDeliveryWaitMs);
      if (delivered != MFX_ERR_NONE && delivered != MFX_ERR_MORE_DATA) break;
    }
    // Positive codes are warnings. With a sync point there is a picture to fetch, so the warning
    // counts as success; without one the pass is treated like a request for another surface.
    if (status > MFX_ERR_NONE) status = sync ? MFX_ERR_NONE : MFX_ERR_MORE_SURFACE;
    if (status == MFX_ERR_MORE_DATA && draining_) {
      // The decoder is empty, but finished pictures may still be queued, and they must go out
      // before the end is reported.
      while (Deliver(kDeliveryWaitMs) == MFX_ERR_NONE) {
      }
      // If the request has already been answered by one of those pictures, its result must stay;
      // the end is then reported to the next request.
      if (request_.Done().Wait(0) != WAIT_OBJECT_0) {
        request_.Finish(firstPicture_ ? ROVA_E_END_OF_STREAM : ROVA_E_NOT_SUPPORTED);
      }
    } else if (status == MFX_ERR_INCOMPATIBLE_VIDEO_PARAM) {
      log_.Error(L"MFX_ERR_INCOMPATIBLE_VIDEO_PARAM : not supported");
      request_.Finish(E_FAIL);
    } else if (status == MFX_ERR_UNSUPPORTED) {
      request_.Finish(ROVA_E_NOT_SUPPORTED);
    } else if (status == MFX_ERR_NONE || status == MFX_ERR_MORE_SURFACE || status == MFX_ERR_MORE_DATA) {
      std::lock_guard<std::mutex> pools(poolMutex_);
      // The surface is handed over even when no picture came out, since the decoder may have kept
      // it. In the other branches workSurface_ holds on to it for the next pass.
      usedSurfaces_.push_back(workSurface_);
      workSurface_ = nullptr;
      if (status == MFX_ERR_NONE && out) {
        // The picture given out need not be the surface just submitted, because decoding order and
        // display order differ. The lock is therefore counted on out, and taken before the node is
        // queued.
        ++renderLocks_[static_cast<std::size_t>(out - surfaces_.data())];
        outputQueue_.push_back({out, sync});
      }
    } else {
      log_.Error(L"MFXVideoDECODE::DecodeFrameAsync() failed : %d", static_cast<INT>(status));
      request_.Finish(E_FAIL);
    }
    lastStatus_ = status;
  }
  log_.Info(L"thread break event detected");
  // Releases a caller that is still waiting when the thread stops.
  request_.Finish(E_ABORT);
  log_.Info(L"CQSVDecoder::DecodeThread() end");
}

// Finishes at most one queued picture. Returns MFX_ERR_MORE_DATA when the queue is empty and
// MFX_ERR_NONE when a picture is done with, including one that was dropped. With any other status
// the node stays in delivering_ and the next call takes it up again.
mfxStatus CQSVDecoder::Deliver(mfxU32 waitMs) {
  OutputNode node;
  {
    std::lock_guard<std::mutex> pools(poolMutex_);
    if (!holdsNode_) {
      if (outputQueue_.empty()) return MFX_ERR_MORE_DATA;
      delivering_ = outputQueue_.front();
      outputQueue_.pop_front();
      holdsNode_ = true;
    }
    // Copied so that the wait below runs without the pool mutex.
    node = delivering_;
  }
  mfxStatus status = MFX_ERR_NONE;
  {
    CSlowCallLogger timer(log_.Get(), L"m_pMfxSession->SyncOperation()");
    status = session_->SyncOperation(node.sync, waitMs);
  }
  if (status != MFX_ERR_NONE) return status;
  synced_ = true;
  if (!hidden_.Drop(static_cast<INT64>(node.surface->Data.TimeStamp)) && request_.WaitToDeliver()) {
    const mfxFrameSurface1& surface = *node.surface;
    request_.Answer(static_cast<INT64>(surface.Data.TimeStamp), videoInfo_->GetFrameRate(), [&](INT64 stamp) {
      // Must come before the first write, because both Write() and WritePicture() use videoInfo_.
      // The flag is set only after a successful write, so a failed first picture has its details
      // read again.
      if (!firstPicture_) ParseActualVideoInfo(surface);
      const HRESULT written = request_.Write(videoInfo_.Get(), stamp, [&](codecsdk::McFrameDescriptor& descriptor) {
        return WritePicture(surface, descriptor);
      });
      if (SUCCEEDED(written)) firstPicture_ = true;
      return written;
    });
  }
  std::lock_guard<std::mutex> pools(poolMutex_);
  // Reached for dropped pictures and failed writes too; otherwise the surface would stay locked
  // and the pool would shrink.
  --renderLocks_[static_cast<std::size_t>(node.surface - surfaces_.data())];
  holdsNode_ = false;
  return MFX_ERR_NONE;
}

HRESULT CQSVDecoder::WritePicture(const mfxFrameSurface1& surface, codecsdk::McFrameDescriptor& destination) {
  const mfxU32 layout = surface.Info.FourCC;
  const UINT native = NativeFourCC(layout);
  const std::size_t pitch = PitchOf(surface.Data);
  const INT width = videoInfo_->GetWidth();
  const INT height = videoInfo_->GetHeight();
  const std::size_t left = surface.Info.CropX;
  const std::size_t top = surface.Info.CropY;
  const bool semiPlanar = layout == MFX_FOURCC_NV12 || layout == MFX_FOURCC_P010;
  const int sampleBytes = layout == MFX_FOURCC_P010 ? 2 : 1;
  // Picks the pointer to the lowest address of the packed plane, which depends on the component
  // stored first.
  const std::uint8_t* packed = layout == MFX_FOURCC_AYUV   ? surface.Data.V
                               : layout == MFX_FOURCC_Y410 ? reinterpret_cast<const std::uint8_t*>(surface.Data.Y410)
                                                           : surface.Data.Y;
  if (!semiPlanar && layout != MFX_FOURCC_YUY2 && layout != MFX_FOURCC_Y210 && layout != MFX_FOURCC_AYUV &&
      layout != MFX_FOURCC_Y410) {
    return E_FAIL;
  }
  // Rows never run past the surface or the destination.
  const auto rows = static_cast<std::size_t>(std::min<INT>(height, surface.Info.CropH));
  const auto columns = static_cast<std::size_t>(std::min<INT>(width, surface.Info.CropW));
  // The caller wants the layout the surface already has, so rows are copied one at a time, since
  // the two strides can differ. Any other layout goes through the converter below.
  if (destination.fourCC == native) {
    if (semiPlanar) {
      // Chroma comes in pairs, one for two pixels, so an odd width is rounded up: 1919 columns
      // need 1920 bytes in NV12 and 3840 in P010. An odd row count is rounded up likewise, 1079
      // rows giving 540 chroma rows.
      const std::size_t rowBytes = ((columns + 1) & ~std::size_t{1}) * static_cast<std::size_t>(sampleBytes);
      const std::uint8_t* luma = surface.Data.Y + pitch * top + left * static_cast<std::size_t>(sampleBytes);
      // Interleaved chroma has as many bytes per row as luma but half the rows. The left offset is
      // the same and the top one is halved: a crop that starts at luma row 8 starts at chroma row
      // 4.
      const std::uint8_t* chroma = surface.Data.UV + pitch * (top / 2) + left * static_cast<std::size_t>(sampleBytes);
      for (std::size_t y = 0; y < rows; ++y) {
        std::memcpy(destination.plane[0] + y * static_cast<std::size_t>(destination.stride[0]), luma + y * pitch,
                    columns * static_cast<std::size_t>(sampleBytes));
      }
      for (std::size_t y = 0; y < (rows + 1) / 2; ++y) {
        std::memcpy(destination.plane[1] + y * static_cast<std::size_t>(destination.stride[1]), chroma + y * pitch,
                    rowBytes);
      }
    } else {
      const auto bytes = static_cast<std::size_t>(PackedBytes(layout));
      const std::uint8_t* first = packed + pitch * top + left * bytes;
      for (std::size_t y = 0; y < rows; ++y) {
        std::memcpy(destination.plane[0] + y * static_cast<std::size_t>(destination.stride[0]), first + y * pitch,
                    columns * bytes);
      }
    }
    return S_OK;
  }
  // Only describes the cropped part of the surface by pointers and strides; no pixels are copied
  // before the conversion.
  SoftwarePicture source;
  source.sourceFourCC = native;
  source.width = static_cast<INT>(columns);
  source.height = static_cast<INT>(rows);
  if (semiPlanar) {
    source.plane[0] = surface.Data.Y + pitch * top + left * static_cast<std::size_t>(sampleBytes);
    source.plane[1] = surface.Data.UV + pitch * (top / 2) + left * static_cast<std::size_t>(sampleBytes);
    source.stride[0] = source.stride[1] = static_cast<INT>(pitch);
  } else {
    source.plane[0] = packed + pitch * top + left * static_cast<std::size_t>(PackedBytes(layout));
    source.stride[0] = static_cast<INT>(pitch);
  }
  return ConvertDecodedPicture(source, *videoInfo_.Get(), converter_, bridge_->Callbacks(), log_, destination);
}

void CQSVDecoder::ParseActualVideoInfo(const mfxFrameSurface1& surface) {
  log_.Info(L"CQSVDecoder::ParseActualVideoInfo()");
  const mfxFrameInfo& info = surface.Info;
  INT sarWidth = info.AspectRatioW;
  INT sarHeight = info.AspectRatioH;
  log_.Info(L"decoder aspect rate (%d/%d)", sarWidth, sarHeight);
  if (sarWidth == 0 || sarHeight == 0) {
    log_.Info(L"AspectRatioW or AspectRatioH is 0, so set it to 1/1");
    sarWidth = sarHeight = 1;
  }
  INT x = 0;
  INT y = 0;
  if (!NominalAspectRatio(info.CropW, info.CropH, sarWidth, sarHeight, &x, &y)) {
    // In 64 bits, as the product of two 16-bit values can exceed INT. For example 1440x1080 at 4:3
    // gives 5760:3240, and the divisor 360 reduces it to 16:9.
    const INT64 width = INT64{info.CropW} * sarWidth;
    const INT64 height = INT64{info.CropH} * sarHeight;
    // The divisor is 0 only when both products are 0, and dividing by it must then be avoided.
    const INT64 divisor = std::gcd(width, height);
    x = static_cast<INT>(divisor ? width / divisor : width);
    y = static_cast<INT>(divisor ? height / divisor : height);
  }
  TakeDecodedAspectRatio(log_, *videoInfo_.Get(), x, y);
  const UINT surfaceFourCC = info.FourCC;
  log_.Info(L"decoder fourcc : %c%c%c%c", static_cast<wchar_t>(surfaceFourCC & 0xFF),
            static_cast<wchar_t>((surfaceFourCC >> 8) & 0xFF), static_cast<wchar_t>((surfaceFourCC >> 16) & 0xFF),
            static_cast<wchar_t>(surfaceFourCC >> 24));
  platform::ComPtr<IRovaVideoColorDescriptionInfo> colour;
  // Without a colour description in the stream, colour stays null and videoInfo_ keeps what it
  // had. The range below is set in either case.
  if (signalInfo_.ColourDescriptionPresent &&
      SUCCEEDED(CreateRovaVideoColorDescriptionInfo(colour.ReleaseAndGetAddressOf(), log_.Get()))) {
    colour->SetColorPrimaries(signalInfo_.ColourPrimaries);
    colour->SetTransferCharacteristics(signalInfo_.TransferCharacteristics);
    colour->SetMatrixCoefficients(signalInfo_.MatrixCoefficients);
    videoInfo_->SetColorDescriptionInfo(colour.Get());
  }
  platform::ComPtr<IRovaVideoRangeInfo> range;
  if (SUCCEEDED(CreateRovaVideoRangeInfo(range.ReleaseAndGetAddressOf(), log_.Get()))) {
    range->SetRange(signalInfo_.VideoFullRange ? 1 : 0);
    videoInfo_->SetRangeInfo(range.Get());
  }
  // The start values describe 8-bit 4:2:0 and hold for every layout not named below. The colour
  // format is 1 for 4:2:0, 2 for 4:2:2 and 3 for 4:4:4.
  UINT native = RovaFourCC("NV12");
  INT colourFormat = 1;
  INT depth = 8;
  switch (surfaceFourCC) {
    case MFX_FOURCC_P010:
    case MFX_FOURCC_A2RGB10:
      native = RovaFourCC("P010");
      depth = 10;
      break;
    case MFX_FOURCC_Y210:
      native = RovaFourCC("Y210");
      colourFormat = 2;
      depth = 10;
      break;
    case MFX_FOURCC_Y410:
      native = RovaFourCC("Y410");
      colourFormat = 3;
      depth = 10;
      break;
    case MFX_FOURCC_YUY2:
      native = RovaFourCC("YUY2");
      colourFormat = 2;
      break;
    case MFX_FOURCC_AYUV:
      native = RovaFourCC("VUYA");
      colourFormat = 3;
      break;
    default:
      break;
  }
  SetHardwareDecodedLayout(log_, *videoInfo_.Get(), colour.Get(),
                           {colourFormat, depth, signalInfo_.VideoFullRange != 0, native});
}

// The function-level try catches whatever the request throws, since an exception leaving a
// noexcept method would end the process.
HRESULT CQSVDecoder::GetNextVideoFrame(UINT fourCC, IRovaVideoFrame* destination) noexcept try {
  return request_.Next(fourCC, destination, log_, L"CQSVDecoder::GetNextVideoFrame() too slow");
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CQSVDecoder::GetTargetVideoFrame(INT64 target, INT budget, UINT fourCC, IRovaVideoFrame* destination) noexcept
    try {
  return request_.Search(target, budget, fourCC, destination, log_, L"CQSVDecoder::GetTargetVideoFrame() too slow");
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CQSVDecoder::Flush() noexcept try {
  // Raised before lock_ is taken, because the decode thread may be in the middle of a pass and own
  // the lock. It stays raised until the queued pictures are gone.
  request_.Reset().Set();
  CAutoLock hold(&lock_);
  while (Deliver(kDeliveryWaitMs) == MFX_ERR_NONE) {
  }
  request_.Reset().Reset();
  draining_ = false;
  hidden_.Clear();
  // Before the first header there is no decoder to restart and there are no surfaces to free.
  if (!hasParameters_) return S_OK;
  const mfxStatus closed = decoder_->Close();
  if (closed != MFX_ERR_NONE && closed != MFX_ERR_NOT_INITIALIZED) {
    log_.Error(L"MFXVideoDECODE::Close() failed : %d", static_cast<INT>(closed));
    return S_OK;
  }
  // Only after the decoder was closed, as it may hold these surfaces until then.
  FreeSurfaces();
  bitstream_.DataOffset = 0;
  bitstream_.DataLength = 0;
  // Starts again from the stored parameters, so the stream header does not have to be parsed a
  // second time and ready_ stays set.
  if (AllocSurfaces() == MFX_ERR_NONE) InitDecoder();
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CQSVDecoder::Close() noexcept { return Flush(); }

HRESULT CQSVDecoder::GetVideoInfo(IRovaVideoInfo** out) noexcept {
  if (!out) return E_POINTER;
  // The info starts from the format given at creation and is corrected when the first picture is
  // delivered, so values read before that can differ.
  if (!videoInfo_) return E_INVALIDARG;
  videoInfo_.CopyTo(out);
  return S_OK;
}

HRESULT CQSVDecoder::GetVideoStreamInfo(IRovaVideoStreamInfo** out) noexcept {
  if (!out) return E_POINTER;
  if (!streamInfo_) return E_FAIL;
  streamInfo_.CopyTo(out);
  return S_OK;
}
