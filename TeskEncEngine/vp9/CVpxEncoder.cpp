/*
 * Converts each source frame into one reused libvpx picture, encodes it and pushes the packets
 * that come out to the multiplexer. SetVideoFrame and Flush share EncodeAndDeliver, the first with
 * a picture and the second with null. A queue of frame numbers and caller's times joins both ends:
 * SetVideoFrame appends to it and EncodeAndDeliver takes off what a packet has passed. InitLocked,
 * CloseLocked and EncodeAndDeliver run with lock_ already held; it is not recursive, so they must
 * not call the public methods that take it.
 */
#include "TeskEncEngine/vp9/CVpxEncoder.h"

#include <vpx/vp8cx.h>

#include <algorithm>

#include "TeskEncEngine/videoencoder/VideoBackEndFactory.h"
#include "TeskEncEngine/videoencoder/VideoEsDelivery.h"
#include "TeskEncEngine/vp9/VpxConfig.h"
#include "TeskEncodeResult.h"
#include "platform/com/Boundary.h"

HRESULT CVpxEncoder::CreateInstance(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format,
                                    TeskVp9EncodeParam* record) {
  return CreateVideoBackEndInstance<CVpxEncoder>(out, logger, format, record);
}

CVpxEncoder::CVpxEncoder(ITeskLogger* logger, IRovaVideoInfo* format)
    : log_(logger), format_(format), converter_(logger), watchdog_(std::make_shared<CCallStatusMonitor>(logger)) {
  // Without the watchdog thread the calls run unwatched.
  (void)watchdog_->Start();
}

CVpxEncoder::~CVpxEncoder() {
  // The picture is a raw pointer and the codec context owns memory inside libvpx, so no member
  // destructor would release either.
  Close();
  watchdog_.reset();
}

HRESULT CVpxEncoder::Init(TeskVp9EncodeParam* record) {
  std::lock_guard<std::mutex> guard(lock_);
  return InitLocked(*record);
}

// A failure returns with whatever was made so far still in the members. Both callers deal with
// that: CreateVideoBackEndInstance deletes the object and Reopen runs CloseLocked.
HRESULT CVpxEncoder::InitLocked(const TeskVp9EncodeParam& record) {
  log_.Info(L"CVpxEncoder::Init()");
  if (!format_) return TESK_E_INVALID_PARAMETER;
  vpx_codec_enc_cfg_t config{};
  VpxInput input{};
  const vpx_codec_err_t prepared = PrepareVpxConfig(record, format_.Get(), &config, &input);
  if (prepared != VPX_CODEC_OK) {
    log_.Error(L"Failed to get default codec config. %d", static_cast<int>(prepared));
    return E_FAIL;
  }
  if (image_) vpx_img_free(image_);
  // Aligned rows: the converter's vector code reads and writes whole blocks.
  image_ = vpx_img_alloc(nullptr, input.imageFormat, config.g_w, config.g_h, 32);
  if (!image_) {
    log_.Error(L"Failed to allocate image");
    return E_FAIL;
  }
  image_->range = input.range;
  image_->cs = input.colourSpace;
  converterFourCC_ = input.converterFourCC;

  // The unique_ptr frees only the context structure; what libvpx attached to it goes with
  // vpx_codec_destroy, which must therefore come first.
  if (codec_) vpx_codec_destroy(codec_.get());
  codec_ = std::make_unique<vpx_codec_ctx_t>();
  // Above 8 bits libvpx works on 16-bit samples and has to be told so at initialisation.
  const vpx_codec_flags_t flags = config.g_bit_depth == VPX_BITS_8 ? 0 : VPX_CODEC_USE_HIGHBITDEPTH;
  const vpx_codec_err_t initialised = vpx_codec_enc_init(codec_.get(), vpx_codec_vp9_cx(), &config, flags);
  if (initialised != VPX_CODEC_OK) {
    log_.Error(L"Failed to initialize codec. %d", static_cast<int>(initialised));
    codec_.reset();
    return E_FAIL;
  }
  // Controls need an initialised context, so they follow vpx_codec_enc_init.
  vpx_codec_control(codec_.get(), VP9E_SET_ROW_MT, 1);
  vpx_codec_control(codec_.get(), VP8E_SET_CPUUSED, VpxSpeedOf(record.EncodeQuality));

  const HRESULT converter = converter_.Create();
  if (FAILED(converter)) return converter;
  // Queue and numbering restart together: an entry left from an earlier run could lend its time to
  // a new packet. Starting at 0 also makes the first picture a forced key frame.
  times_.clear();
  nextIndex_ = 0;
  // The distance libvpx itself keeps where it places key frames.
  keyPeriod_ = std::max<vpx_codec_pts_t>(config.kf_max_dist, 1);
  // Stored last, so GetBitrate and Reopen find settings only after everything above has worked.
  kept_ = std::make_unique<TeskVp9EncodeParam>(record);
  return S_OK;
}

HRESULT CVpxEncoder::SetMultiplexer(ITeskMultiplexer* multiplexer) noexcept try {
  std::lock_guard<std::mutex> guard(lock_);
  // Null lets the multiplexer go, after which frames are refused.
  if (multiplexer != multiplexer_.Get()) multiplexer_ = platform::ComPtr<ITeskMultiplexer>(multiplexer);
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Gives the caller a reference of its own to release. format_ is set in the constructor and not
// written again, so it is read without lock_.
HRESULT CVpxEncoder::GetVideoInfo(IRovaVideoInfo** out) noexcept {
  if (!out) return E_POINTER;
  if (!format_) return E_FAIL;
  *out = format_.Get();
  (*out)->AddRef();
  return S_OK;
}

INT CVpxEncoder::GetBitrate() noexcept try {
  std::lock_guard<std::mutex> guard(lock_);
  return kept_ ? kept_->Bitrate : 0;
} catch (...) {
  return 0;
}

// Opens nothing, as Init has already made the codec; it only checks that a format and a
// multiplexer are there.
HRESULT CVpxEncoder::Open() noexcept try {
  std::lock_guard<std::mutex> guard(lock_);
  SetStatus(L"CVpxEncoder::Open()");
  if (!format_ || !multiplexer_) return TESK_E_INVALID_PARAMETER;
  SetStatus(L"");
  return S_OK;
} catch (...) {
  return platform::ResultOfCurrentException();
}

// The target points into image_, so the converter writes straight into the picture libvpx will
// read.
HRESULT CVpxEncoder::CopyVideoFrameToSurface(IRovaVideoFrame* frame) {
  SetStatus(L"CVpxEncoder::CopyVideoFrameToSurface()");
  FrameConversionTarget target{};
  target.fourCC = converterFourCC_;
  target.width = static_cast<INT>(image_->d_w);
  target.height = static_cast<INT>(image_->d_h);
  target.pitch = image_->stride[VPX_PLANE_Y];
  target.plane0 = image_->planes[VPX_PLANE_Y];
  target.plane1 = image_->planes[VPX_PLANE_U];
  const bool converted =
      converter_.Convert(frame, target, [this](INT* primaries, INT* transfer, INT* matrix, INT* full) {
        // A value whose switch is off in the record stays as the converter passed it in.
        if (kept_->bConvertColorDescription) {
          *primaries = kept_->ColorPrimaries;
          *transfer = kept_->TransferCharacteristics;
          *matrix = kept_->MatrixCoefficients;
        }
        if (kept_->bConvertVideoRange) *full = kept_->VideoRangeFull;
      });
  SetStatus(L"");
  return converted ? S_OK : E_FAIL;
}

HRESULT CVpxEncoder::SetVideoFrame(INT64 time, IRovaVideoFrame* frame, INT) noexcept try {
  std::lock_guard<std::mutex> guard(lock_);
  // Close leaves codec_ and image_ null, so a late frame from another thread stops here.
  if (!codec_ || !image_ || !multiplexer_) return TESK_E_INVALID_PARAMETER;
  SetStatus(L"CVpxEncoder::SetVideoFrame()");
  // Encoding the previous picture again would put a wrong picture into the stream.
  if (!frame || FAILED(CopyVideoFrameToSurface(frame))) {
    SetStatus(L"");
    return E_FAIL;
  }
  // Numbered only after the conversion worked, so a refused frame leaves no gap: if the frame due
  // to be 4 fails, the next good one becomes 4.
  const vpx_codec_pts_t index = nextIndex_++;
  // Queued before encoding, because the packet may come out of the same call.
  times_.emplace_back(index, time);
  return EncodeAndDeliver(image_, index);
} catch (...) {
  return platform::ResultOfCurrentException();
}

// The key-frame distance is at least 1, so the modulus cannot divide by zero; with a distance of
// 15, pictures 0, 15 and 30 are forced. A null image is never forced, whatever its index.
HRESULT CVpxEncoder::EncodeAndDeliver(const vpx_image_t* image, vpx_codec_pts_t index) {
  // libvpx places no key frame of its own at constant bitrate.
  const vpx_enc_frame_flags_t flags = image && index % keyPeriod_ == 0 ? VPX_EFLAG_FORCE_KF : 0;
  const vpx_codec_err_t encoded = vpx_codec_encode(codec_.get(), image, index, 1, flags, VPX_DL_GOOD_QUALITY);
  if (encoded != VPX_CODEC_OK) {
    log_.Error(L"vpx_codec_encode failed. err : %d", static_cast<int>(encoded));
    SetStatus(L"");
    return E_FAIL;
  }
  SetStatus(L"query video encode data");
  HRESULT result = S_FALSE;
  vpx_codec_iter_t iterator = nullptr;
  while (const vpx_codec_cx_pkt_t* packet = vpx_codec_get_cx_data(codec_.get(), &iterator)) {
    if (packet->kind != VPX_CODEC_CX_FRAME_PKT) continue;
    INT64 time = 0;
    // With (4, a) and (5, b) queued, a packet numbered 5 drops a and takes b, so entries that got
    // no packet of their own do not pile up.
    while (!times_.empty() && times_.front().first <= packet->data.frame.pts) {
      time = times_.front().second;
      times_.pop_front();
    }
    SetStatus(L"m_pMultiplexer->SetVideoEsBuffer()");
    const INT type = (packet->data.frame.flags & VPX_FRAME_IS_KEY) ? TeskPicture_Intra : TeskPicture_Unknown;
    // The packet's bytes belong to libvpx and last only until the codec is called again, so they
    // are delivered inside the loop.
    result =
        DeliverVideoEsBuffer(multiplexer_.Get(), time, time, type, static_cast<const BYTE*>(packet->data.frame.buf),
                             static_cast<UINT>(packet->data.frame.sz));
    SetStatus(L"");
    if (FAILED(result)) break;
  }
  SetStatus(L"");
  return result;
}

HRESULT CVpxEncoder::Flush() noexcept try {
  std::lock_guard<std::mutex> guard(lock_);
  if (!codec_ || !multiplexer_) return TESK_E_INVALID_PARAMETER;
  SetStatus(L"CVpxEncoder::Flush()");
  // One null call need not empty the look-ahead, so it is repeated until a call yields no frame
  // packet. S_FALSE is thus the normal end of a flush.
  for (;;) {
    const HRESULT hr = EncodeAndDeliver(nullptr, -1);
    if (FAILED(hr)) return hr;
    if (hr == S_FALSE) return S_FALSE;
  }
} catch (...) {
  return platform::ResultOfCurrentException();
}

HRESULT CVpxEncoder::Close() noexcept try {
  std::lock_guard<std::mutex> guard(lock_);
  return CloseLocked();
} catch (...) {
  return platform::ResultOfCurrentException();
}

// Pictures still in the look-ahead are dropped, so Flush has to come first if they are wanted. The
// format and multiplexer stay for Reopen, and a second call finds nothing left to free.
HRESULT CVpxEncoder::CloseLocked() {
  log_.Info(L"CVpxEncoder::Close() begin");
  if (image_) {
    vpx_img_free(image_);
    image_ = nullptr;
  }
  if (codec_) {
    vpx_codec_destroy(codec_.get());
    codec_.reset();
  }
  kept_.reset();
  converter_.Destroy();
  times_.clear();
  log_.Info(L"CVpxEncoder::Close() end");
  return S_OK;
}

HRESULT CVpxEncoder::Reopen() noexcept try {
  std::lock_guard<std::mutex> guard(lock_);
  // Moved out first, because CloseLocked discards kept_. InitLocked stores a new copy on success;
  // after a failure, or after Close, there are no settings and Reopen is refused.
  std::unique_ptr<TeskVp9EncodeParam> taken = std::move(kept_);
  if (!taken) return TESK_E_INVALID_PARAMETER;
  (void)CloseLocked();
  const HRESULT hr = InitLocked(*taken);
  if (FAILED(hr)) (void)CloseLocked();
  return hr;
} catch (...) {
  return platform::ResultOfCurrentException();
}
