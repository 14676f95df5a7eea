/*
 * Feeds compressed packets to libvpx and describes the images that come back by pointers into
 * libvpx's own memory, copying no pixels. OpenDecoder must succeed first, since the other steps
 * use its context unchecked. SendPacket files a time record and restarts the frame iterator;
 * TakePicture then yields one image per call until S_FALSE. A flush discards untaken images and
 * their records together.
 */
#include "RovaReader/softwaredecoders/CLibvpxDecoder.h"

#include <vpx/vp8dx.h>

#include <algorithm>
#include <thread>

#include "RovaFileReader.h"

namespace {

constexpr unsigned kMostThreads = 16;

struct ColourDescription {
  INT primaries;
  INT transfer;
  INT matrix;
};

// An unknown space has a row of its own, so it does not get the triple that unlisted spaces share.
ColourDescription DescribeColourSpace(vpx_color_space_t space) {
  switch (space) {
    case VPX_CS_UNKNOWN:
      return {2, 2, 2};
    case VPX_CS_BT_601:
      return {5, 6, 6};
    case VPX_CS_SMPTE_240:
      return {7, 7, 7};
    case VPX_CS_BT_2020:
      return {9, 14, 9};
    default:
      return {1, 1, 1};
  }
}

// Wide samples sit in the low bits of 16, as the W layouts take them.
UINT SourceFourCC(vpx_img_fmt_t format, unsigned bitDepth) {
  const bool wide = (format & VPX_IMG_FMT_HIGHBITDEPTH) != 0;
  if (!wide) {
    // Layout and depth must agree: an 8-bit layout with depth 10 gives 0, and so does a wide one
    // with depth 8.
    if (bitDepth != 8) return 0;
    switch (format) {
      case VPX_IMG_FMT_I420:
        return VideoFourCC_I420;
      case VPX_IMG_FMT_I422:
        return RovaFourCC("I422");
      case VPX_IMG_FMT_I444:
        return RovaFourCC("I444");
      case VPX_IMG_FMT_NV12:
        return VideoFourCC_NV12;
      case VPX_IMG_FMT_YV12:
        return VideoFourCC_YV12;
      default:
        return 0;
    }
  }
  const bool ten = bitDepth == 10;
  if (!ten && bitDepth != 12) return 0;
  switch (format) {
    case VPX_IMG_FMT_I42016:
      return ten ? RovaFourCC("W010") : RovaFourCC("W012");
    case VPX_IMG_FMT_I42216:
      return ten ? RovaFourCC("W210") : RovaFourCC("W212");
    case VPX_IMG_FMT_I44416:
      return ten ? RovaFourCC("W410") : RovaFourCC("W412");
    default:
      return 0;
  }
}

}  // namespace

SoftwarePicture LibvpxPictureFormat(vpx_img_fmt_t format, unsigned bitDepth, vpx_color_space_t space,
                                    vpx_color_range_t range) {
  SoftwarePicture picture;
  picture.sourceFourCC = SourceFourCC(format, bitDepth);
  picture.infoFourCC = picture.sourceFourCC;
  switch (format) {
    case VPX_IMG_FMT_I422:
    case VPX_IMG_FMT_I42216:
      picture.colourFormat = 2;
      break;
    case VPX_IMG_FMT_I444:
    case VPX_IMG_FMT_I44416:
      picture.colourFormat = 3;
      break;
    // Unsupported layouts land here too, so only a FourCC of 0 tells them apart.
    default:
      picture.colourFormat = 1;
  }
  picture.bitDepth = static_cast<INT>(bitDepth);
  const ColourDescription colour = DescribeColourSpace(space);
  picture.primaries = colour.primaries;
  picture.transfer = colour.transfer;
  picture.matrix = colour.matrix;
  picture.fullRange = range == VPX_CR_FULL_RANGE;
  return picture;
}

// hardware_concurrency may report 0, which becomes 1; 6 stays 6 and 32 becomes 16.
unsigned LibvpxThreadCount(unsigned processors) { return std::clamp(processors, 1u, kMostThreads); }

HRESULT CLibvpxDecoder::CreateInstance(IMCLLVideoDecoder** out, INT formatCode,
                                       const platform::codecsdk::McVideoFormat* format, UINT, INT,
                                       IMCLLDemuxerCallback* source, IRovaLogger* logger) {
  return CreateSoftwareVideoDecoder<CLibvpxDecoder>(out, format, source, logger, L"CLibvpxDecoder", formatCode);
}

CLibvpxDecoder::CLibvpxDecoder(INT formatCode, IMCLLDemuxerCallback* source, IRovaLogger* logger)
    : CSoftwareVideoDecoderBase(L"CLibvpxDecoder", L"Libvpx DecodeThread", formatCode, source, logger),
      formatCode_(formatCode) {}

CLibvpxDecoder::~CLibvpxDecoder() {
  // The thread has to end before the context it decodes with is destroyed. That context is null
  // when opening failed.
  StopDecodeThread();
  if (context_) vpx_codec_destroy(context_.get());
}

HRESULT CLibvpxDecoder::OpenDecoder() {
  vpx_codec_iface_t* interface = nullptr;
  if (formatCode_ == RovaVideo_Vp8) {
    interface = vpx_codec_vp8_dx();
  } else if (formatCode_ == RovaVideo_Vp9) {
    interface = vpx_codec_vp9_dx();
  } else {
    return E_INVALIDARG;
  }
  // Held locally until initialisation succeeds, so HasDecoder never reports a context that failed
  // to open and the destructor never destroys one.
  auto context = std::make_unique<vpx_codec_ctx_t>();
  vpx_codec_dec_cfg_t config{};
  config.threads = LibvpxThreadCount(std::thread::hardware_concurrency());
  const vpx_codec_err_t ret = vpx_codec_dec_init(context.get(), interface, &config, 0);
  if (ret != VPX_CODEC_OK) {
    log_.Error(L"vpx_codec_dec_init failed. ret : %d", static_cast<int>(ret));
    return ROVA_E_VPX_INIT;
  }
  vpx_codec_control(context.get(), VP9D_SET_ROW_MT, 1);
  context_ = std::move(context);
  return S_OK;
}

HRESULT CLibvpxDecoder::SendPacket(const std::uint8_t* data, std::uint32_t size, std::int64_t time) {
  vpx_codec_err_t ret = VPX_CODEC_OK;
  // Null data of size 0 is libvpx's flush signal; it has no time to carry, so no record is made.
  if (size == 0) {
    ret = vpx_codec_decode(context_.get(), nullptr, 0, nullptr, 0);
  } else {
    // The record's address is unique while the map owns it, so two packets with equal times stay
    // apart. The key is read before the move empties the pointer.
    auto record = std::make_unique<USER_DATA>(USER_DATA{time});
    const USER_DATA* key = record.get();
    times_.emplace(key, std::move(record));
    ret = vpx_codec_decode(context_.get(), data, size, const_cast<USER_DATA*>(key), 0);
  }
  // Null makes the next fetch start at the first frame of this call. The reset comes before the
  // error check, so a failed call leaves no old position behind.
  iterator_ = nullptr;
  if (ret != VPX_CODEC_OK) {
    log_.Warn(L"vpx_codec_decode() failed : %d", static_cast<int>(ret));
    return ROVA_E_VPX_DECODE;
  }
  return S_OK;
}

HRESULT CLibvpxDecoder::TakePicture(SoftwarePicture* out) {
  const vpx_image_t* image = vpx_codec_get_frame(context_.get(), &iterator_);
  if (!image) return S_FALSE;
  *out = LibvpxPictureFormat(image->fmt, image->bit_depth, image->cs, image->range);
  out->width = static_cast<INT>(image->d_w);
  out->height = static_cast<INT>(image->d_h);
  // YV12 puts V before U, so the chroma pointers swap to match its FourCC.
  const bool vFirst = image->fmt == VPX_IMG_FMT_YV12;
  out->plane[0] = image->planes[VPX_PLANE_Y];
  out->plane[1] = vFirst ? image->planes[VPX_PLANE_V] : image->planes[VPX_PLANE_U];
  out->plane[2] = vFirst ? image->planes[VPX_PLANE_U] : image->planes[VPX_PLANE_V];
  out->stride[0] = image->stride[VPX_PLANE_Y];
  out->stride[1] = out->stride[2] = image->stride[VPX_PLANE_U];
  // The pointer is only compared, not followed; one that is not in the table leaves the time as
  // LibvpxPictureFormat returned it.
  const auto found = times_.find(static_cast<const USER_DATA*>(image->user_priv));
  if (found != times_.end()) {
    out->time = found->second->time;
    times_.erase(found);
  }
  return S_OK;
}

void CLibvpxDecoder::FlushDecoder() {
  vpx_codec_decode(context_.get(), nullptr, 0, nullptr, 0);
  iterator_ = nullptr;
  // Fetching until null uses up the decoder's output, so no picture from before the flush is
  // handed out after it.
  while (vpx_codec_get_frame(context_.get(), &iterator_)) {
  }
  iterator_ = nullptr;
  // The pictures of these times were dropped; their records would
  // otherwise stay for the decoder's life.
  times_.clear();
}
