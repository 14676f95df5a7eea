/*
 * Decodes AV1 packets with dav1d behind the interface of the software decoder base. A packet is
 * copied into held_ and offered to dav1d; what dav1d has no room for stays there and is offered
 * again later. A finished picture is fetched into picture_, and the caller gets its format and
 * pointers straight into its planes, so they last until the picture is released. A flush empties
 * both held_ and dav1d's own queue.
 */
#include "RovaReader/softwaredecoders/CDav1dDecoder.h"

#include <cerrno>
#include <cstring>

#include "RovaFileReader.h"

namespace {

// Monochrome falls into the default and counts as 4:2:0, which agrees with the k420 row it gets
// below and with the grey chroma planes that TakePicture adds.
INT ColourFormatOf(Dav1dPixelLayout layout) {
  switch (layout) {
    case DAV1D_PIXEL_LAYOUT_I422:
      return 2;
    case DAV1D_PIXEL_LAYOUT_I444:
      return 3;
    default:
      return 1;
  }
}

}  // namespace

// 10 and 12 bits come as 16-bit samples in their low bits (W0nn and its
// twins, 12 bits as W012 rather than a 16-bit layout that would read them
// as dark). 8-bit pictures enter as YV.., whose V plane comes before U.
SoftwarePicture Dav1dPictureFormat(Dav1dPixelLayout layout, int bitsPerComponent) {
  // Source FourCC, video info FourCC.
  struct Names {
    UINT source;
    UINT info;
  };
  struct Row {
    Names eightBits, tenBits, twelveBits;
  };
  static constexpr Row k420{{RovaFourCC("YV12"), RovaFourCC("I420")},
                            {RovaFourCC("W010"), RovaFourCC("P010")},
                            {RovaFourCC("W012"), RovaFourCC("P010")}};
  static constexpr Row k422{{RovaFourCC("YV16"), RovaFourCC("I422")},
                            {RovaFourCC("W210"), RovaFourCC("P210")},
                            {RovaFourCC("W212"), RovaFourCC("P210")}};
  static constexpr Row k444{{RovaFourCC("YV24"), RovaFourCC("AYUV")},
                            {RovaFourCC("W410"), RovaFourCC("Y416")},
                            {RovaFourCC("W412"), RovaFourCC("Y416")}};
  const Row* row = nullptr;
  switch (layout) {
    case DAV1D_PIXEL_LAYOUT_I400:
    case DAV1D_PIXEL_LAYOUT_I420:
      row = &k420;
      break;
    case DAV1D_PIXEL_LAYOUT_I422:
      row = &k422;
      break;
    case DAV1D_PIXEL_LAYOUT_I444:
      row = &k444;
      break;
  }
  SoftwarePicture format;
  format.colourFormat = ColourFormatOf(layout);
  format.bitDepth = bitsPerComponent;
  // A layout without a row, or a depth other than 8, 10 or 12, leaves names null: the source
  // FourCC is then 0 and the info FourCC YV12. A 10-bit 4:2:2 picture gives W210 and P210.
  const Names* names = !row                     ? nullptr
                       : bitsPerComponent == 8  ? &row->eightBits
                       : bitsPerComponent == 10 ? &row->tenBits
                       : bitsPerComponent == 12 ? &row->twelveBits
                                                : nullptr;
  format.sourceFourCC = names ? names->source : 0;
  format.infoFourCC = names ? names->info : UINT{VideoFourCC_YV12};
  return format;
}

HRESULT CDav1dDecoder::CreateInstance(IMCLLVideoDecoder** out, const platform::codecsdk::McVideoFormat* format, UINT,
                                      IMCLLDemuxerCallback* source, IRovaLogger* logger) {
  return CreateSoftwareVideoDecoder<CDav1dDecoder>(out, format, source, logger, L"CDav1dDecoder");
}

CDav1dDecoder::CDav1dDecoder(IMCLLDemuxerCallback* source, IRovaLogger* logger)
    : CSoftwareVideoDecoderBase(L"CDav1dDecoder", L"Dav1d DecodeThread", RovaVideo_Av1, source, logger) {}

CDav1dDecoder::~CDav1dDecoder() {
  // The thread has to end first, since it must not use the held data, the picture or the context
  // while they are released.
  StopDecodeThread();
  dav1d_data_unref(&held_);
  dav1d_picture_unref(&picture_);
  dav1d_close(&context_);
}

HRESULT CDav1dDecoder::OpenDecoder() {
  Dav1dSettings settings;
  dav1d_default_settings(&settings);
  const int ret = dav1d_open(&context_, &settings);
  if (ret < 0) {
    log_.Error(L"dav1d_open failed. ret : %d", ret);
    return ROVA_E_AV1_OPEN;
  }
  return S_OK;
}

HRESULT CDav1dDecoder::SendPacket(const std::uint8_t* data, std::uint32_t size, std::int64_t time) {
  // The demuxer's end of the stream is not sent: dav1d drains its pictures
  // once no data waits.
  if (size == 0) return S_OK;
  // This overwrites held_ without releasing what it had, so earlier data must have been sent or
  // dropped before a new packet comes in. The copy below frees the caller from keeping its buffer.
  std::uint8_t* buffer = dav1d_data_create(&held_, size);
  if (!buffer) return E_OUTOFMEMORY;
  std::memcpy(buffer, data, size);
  // Set after dav1d_data_create, which resets the properties of the data. dav1d carries the value
  // along to the picture, where TakePicture reads it back.
  held_.m.timestamp = time;
  // A refusal is not reported to the caller: Send logs it and drops the packet, and S_OK lets
  // decoding go on with the next one.
  Send();
  return S_OK;
}

HRESULT CDav1dDecoder::ResendHeldData() {
  Send();
  return S_OK;
}

// dav1d takes what it can; a refusal for want of room (EAGAIN) leaves the
// rest with us until a picture was taken, any other refusal drops it.
void CDav1dDecoder::Send() {
  // On success dav1d takes over the data and clears held_, so HoldsUnsentData() turns false
  // without further work here.
  const int ret = dav1d_send_data(context_, &held_);
  if (ret == DAV1D_ERR(EAGAIN)) return;
  if (ret < 0) {
    log_.Warn(L"dav1d_send_data() failed : %d", ret);
    // Without this the refused bytes would still count as unsent data and be offered again.
    dav1d_data_unref(&held_);
  }
}

HRESULT CDav1dDecoder::TakePicture(SoftwarePicture* out) {
  const int ret = dav1d_get_picture(context_, &picture_);
  // EAGAIN means that dav1d needs more data before it can show a picture, which is no error.
  if (ret == DAV1D_ERR(EAGAIN)) return S_FALSE;
  if (ret < 0) {
    log_.Error(L"dav1d_get_picture() failed. ret : %d", ret);
    return ROVA_E_NO_DECODER_OUTPUT;
  }
  *out = Dav1dPictureFormat(picture_.p.layout, picture_.p.bpc);
  out->width = picture_.p.w;
  out->height = picture_.p.h;
  const Dav1dSequenceHeader& sequence = *picture_.seq_hdr;
  out->primaries = static_cast<INT>(sequence.pri);
  out->transfer = static_cast<INT>(sequence.trc);
  out->matrix = static_cast<INT>(sequence.mtrx);
  out->fullRange = sequence.color_range != 0;
  out->time = picture_.m.timestamp;
  // The 8-bit layouts are the YV ones, V before U.
  const bool vFirst = picture_.p.bpc == 8;
  // No samples are copied here; the pointers refer to memory that picture_ holds a reference to.
  const auto* const luma = static_cast<const std::uint8_t*>(picture_.data[0]);
  const std::uint8_t* u = static_cast<const std::uint8_t*>(picture_.data[1]);
  const std::uint8_t* v = static_cast<const std::uint8_t*>(picture_.data[2]);
  // dav1d gives both chroma planes one common stride.
  INT chromaStride = static_cast<INT>(picture_.stride[1]);
  if (picture_.p.layout == DAV1D_PIXEL_LAYOUT_I400) {
    u = v = NeutralChroma(picture_, &chromaStride);
  }
  out->plane[0] = luma;
  out->plane[1] = vFirst ? v : u;
  out->plane[2] = vFirst ? u : v;
  out->stride[0] = static_cast<INT>(picture_.stride[0]);
  out->stride[1] = out->stride[2] = chromaStride;
  return S_OK;
}

// One buffer serves as both U and V and is reused for the next monochrome picture. The sizes round
// up for odd pictures: 1921 x 1081 at 10 bits gives 961 samples by 541 rows and a stride of 1922
// bytes.
const std::uint8_t* CDav1dDecoder::NeutralChroma(const Dav1dPicture& picture, INT* stride) {
  const int bytes = picture.p.bpc > 8 ? 2 : 1;
  const auto width = static_cast<std::size_t>((picture.p.w + 1) / 2);
  const auto rows = static_cast<std::size_t>((picture.p.h + 1) / 2);
  *stride = static_cast<INT>(width) * bytes;
  neutralChroma_.resize(width * rows * static_cast<std::size_t>(bytes));
  if (bytes == 1) {
    std::memset(neutralChroma_.data(), 0x80, neutralChroma_.size());
  } else {
    // The middle of the range in the low bits of 16: 512 for 10 bits and 2048 for 12.
    const auto mid = static_cast<std::uint16_t>(1u << (picture.p.bpc - 1));
    for (std::size_t i = 0; i < neutralChroma_.size(); i += 2) std::memcpy(&neutralChroma_[i], &mid, 2);
  }
  return neutralChroma_.data();
}

// Ends the life of the plane pointers that TakePicture gave out.
void CDav1dDecoder::ReleasePicture() { dav1d_picture_unref(&picture_); }

void CDav1dDecoder::FlushDecoder() {
  // A packet left over from before the flush would otherwise be sent after it and show a picture
  // from the old position.
  dav1d_data_unref(&held_);
  dav1d_flush(context_);
}

HRESULT CDav1dDecoder::EndOfStreamResult() const {
  // A stream that ends before it has shown a first picture is reported as not supported rather
  // than as finished.
  return firstPictureSeen_ ? ROVA_E_END_OF_STREAM : ROVA_E_NOT_SUPPORTED;
}
