/*
 * Compresses YUY2 pictures to DV frames, one call per picture. SystemOf picks one of two fixed
 * systems from the input header, and GetFormat, GetSize, Begin and Compress all go through it, so
 * they agree on which input is accepted. Begin builds the codec, picture, packet and scaler that
 * Compress needs and End drops them. Compress converts the picture to the system's chroma
 * sampling, encodes it and copies the packet out before returning.
 */
#include "platform/mf/DvCompressor.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <iterator>

namespace platform::mf {

namespace {

constexpr DWORD kYuy2 = MakeFourCC('Y', 'U', 'Y', '2');
constexpr LONG kDvWidth = 720;

// The two 25 Mbit/s systems: the frame size fixes the sampling, the rate
// and the bytes of every frame.
struct DvSystem {
  LONG height;
  AVPixelFormat sampling;
  // Seconds per frame, so {1001, 30000} is about 29.97 frames a second and {1, 25} is 25.
  AVRational timeBase;
  DWORD frameBytes;
};

constexpr DvSystem kSystems[] = {
    {480, AV_PIX_FMT_YUV411P, {1001, 30000}, 120000},
    {576, AV_PIX_FMT_YUV420P, {1, 25}, 144000},
};

const DvSystem* SystemOf(const BITMAPINFOHEADER& input) {
  // The height must match exactly, so a header with -480 finds no system. The returned pointer
  // leads into the static table and stays valid.
  if (input.biCompression != kYuy2 || input.biBitCount != 16 || input.biWidth != kDvWidth) return nullptr;
  const auto found = std::find_if(std::begin(kSystems), std::end(kSystems),
                                  [&](const DvSystem& system) { return system.height == input.biHeight; });
  return found == std::end(kSystems) ? nullptr : found;
}

// Rows of a 16-bit DIB are padded to four bytes.
int Yuy2Stride(const BITMAPINFOHEADER& input) { return (input.biWidth * 16 + 31) / 32 * 4; }

}  // namespace

// The libav free functions null the pointer whose address they get; here that is the parameter, a
// copy of what the unique_ptr held.
void DvCompressor::Free::operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
void DvCompressor::Free::operator()(AVFrame* frame) const { av_frame_free(&frame); }
void DvCompressor::Free::operator()(AVPacket* packet) const { av_packet_free(&packet); }
void DvCompressor::Free::operator()(SwsContext* context) const { sws_freeContext(context); }

DvCompressor::DvCompressor() = default;
DvCompressor::~DvCompressor() = default;

LRESULT DvCompressor::GetFormat(const BITMAPINFOHEADER& input, BITMAPINFOHEADER* output) {
  const DvSystem* system = SystemOf(input);
  if (!system) return ICERR_BADFORMAT;
  // A null output asks for the size of the format rather than the format itself.
  if (!output) return sizeof(BITMAPINFOHEADER);
  *output = BITMAPINFOHEADER{};
  output->biSize = sizeof(BITMAPINFOHEADER);
  output->biWidth = input.biWidth;
  output->biHeight = input.biHeight;
  output->biPlanes = 1;
  output->biBitCount = 24;
  output->biCompression = kDvCompressorHandler;
  output->biSizeImage = system->frameBytes;
  return ICERR_OK;
}

LRESULT DvCompressor::GetSize(const BITMAPINFOHEADER& input, const BITMAPINFOHEADER&) {
  const DvSystem* system = SystemOf(input);
  return system ? static_cast<LRESULT>(system->frameBytes) : ICERR_BADFORMAT;
}

LRESULT DvCompressor::Begin(const BITMAPINFOHEADER& input, const BITMAPINFOHEADER& output) {
  const DvSystem* system = SystemOf(input);
  if (!system || output.biCompression != kDvCompressorHandler || output.biWidth != input.biWidth ||
      output.biHeight != input.biHeight)
    return ICERR_BADFORMAT;
  // Called only after the headers are accepted, so a refused format leaves a running session as it
  // was. Past this line the old session is gone.
  End();
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_DVVIDEO);
  if (!encoder) return ICERR_INTERNAL;
  // Everything is built in locals and moved to the members at the end. A failure on the way frees
  // the parts and leaves codec_ null, which Compress reports as ICERR_ERROR.
  std::unique_ptr<AVCodecContext, Free> codec(avcodec_alloc_context3(encoder));
  std::unique_ptr<AVFrame, Free> picture(av_frame_alloc());
  std::unique_ptr<AVPacket, Free> packet(av_packet_alloc());
  if (!codec || !picture || !packet) return ICERR_MEMORY;
  codec->width = input.biWidth;
  codec->height = input.biHeight;
  codec->pix_fmt = system->sampling;
  codec->time_base = system->timeBase;
  if (avcodec_open2(codec.get(), encoder, nullptr) < 0) return ICERR_INTERNAL;
  picture->format = system->sampling;
  picture->width = input.biWidth;
  picture->height = input.biHeight;
  if (av_frame_get_buffer(picture.get(), 0) < 0) return ICERR_MEMORY;
  std::unique_ptr<SwsContext, Free> scaler(sws_getContext(input.biWidth, input.biHeight, AV_PIX_FMT_YUYV422,
                                                          input.biWidth, input.biHeight, system->sampling, SWS_BILINEAR,
                                                          nullptr, nullptr, nullptr));
  if (!scaler) return ICERR_MEMORY;
  codec_ = std::move(codec);
  picture_ = std::move(picture);
  packet_ = std::move(packet);
  scaler_ = std::move(scaler);
  height_ = input.biHeight;
  // Picture numbers start again with each session, because a new codec expects its own rising pts.
  pictures_ = 0;
  return ICERR_OK;
}

DWORD DvCompressor::Compress(BITMAPINFOHEADER& output, void* outputData, const BITMAPINFOHEADER& input,
                             const void* inputData, DWORD* outputFlags) {
  const DvSystem* system = SystemOf(input);
  if (!codec_) return static_cast<DWORD>(ICERR_ERROR);
  // The frame and scaler were sized in Begin, so a picture of the other system's height cannot go
  // through them.
  if (!system || input.biHeight != height_ || !outputData || !inputData) return static_cast<DWORD>(ICERR_BADFORMAT);
  // The codec may still hold a reference to the last picture's buffers; this gives the frame its
  // own copy before the scaler writes into it.
  if (av_frame_make_writable(picture_.get()) < 0) return static_cast<DWORD>(ICERR_MEMORY);
  const auto* rows = static_cast<const std::uint8_t*>(inputData);
  // For 720 pixels: (11520 + 31) / 32 = 360 words of four bytes, a stride of 1440.
  const int stride = Yuy2Stride(input);
  sws_scale(scaler_.get(), &rows, &stride, 0, input.biHeight, picture_->data, picture_->linesize);
  // The time base is one frame long, so counting pictures gives the pts.
  picture_->pts = pictures_++;
  // Each picture must yield its packet in the same call; an encoder asking for more input counts
  // as a failure.
  if (avcodec_send_frame(codec_.get(), picture_.get()) < 0 || avcodec_receive_packet(codec_.get(), packet_.get()) < 0)
    return static_cast<DWORD>(ICERR_INTERNAL);
  const auto length = static_cast<DWORD>(packet_->size);
  // The caller does not pass its buffer's size, so the copy is held to the frame size that GetSize
  // reports.
  const bool fits = length <= system->frameBytes;
  if (fits) std::memcpy(outputData, packet_->data, length);
  // Released before the size is acted on, so the refusal does not keep the packet's data.
  av_packet_unref(packet_.get());
  if (!fits) return static_cast<DWORD>(ICERR_INTERNAL);
  output.biSizeImage = length;
  if (outputFlags) *outputFlags = AVIIF_KEYFRAME;
  return static_cast<DWORD>(ICERR_OK);
}

// Also fine without a session. A height_ of 0 matches no system, and Begin resets the picture
// count.
LRESULT DvCompressor::End() {
  codec_.reset();
  picture_.reset();
  packet_.reset();
  scaler_.reset();
  height_ = 0;
  return ICERR_OK;
}

}  // namespace platform::mf
