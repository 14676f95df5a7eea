#include "RovaReader/stills/StillImageDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <cstring>
#include <memory>

#include "RovaFileReader.h"
#include "RovaReader/stills/StillFrameDelivery.h"
#include "common/codecsdk/CMCExtIO.h"
#include "platform/codecsdk/engine/ExternalIoInput.h"
#include "platform/win/ErrnoResult.h"

namespace {

using platform::codecsdk::ExternalIoInput;

// A file is probed by its content and its name: the single-image readers,
// and the image-file reader that wins on a name's extension (it reads the
// one picture through our input, as it may open no other file).
constexpr const char* kStillFormats = "bmp_pipe,jpeg_pipe,png_pipe,tiff_pipe,image2";

struct CodecContextFree {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct ScalerFree {
  void operator()(SwsContext* context) const { sws_freeContext(context); }
};

// The still format of a codec this reader decodes; none for the others.
UINT ContainerOf(AVCodecID codec) {
  switch (codec) {
    case AV_CODEC_ID_BMP:
      return RovaVideo_Bitmap;
    case AV_CODEC_ID_MJPEG:
      return RovaVideo_Jpeg;
    case AV_CODEC_ID_PNG:
      return RovaVideo_Png;
    case AV_CODEC_ID_TIFF:
      return RovaVideo_Tiff;
    default:
      return 0;
  }
}

// Refuses the decoder a picture buffer beyond the pixel bound: the decoders
// read here make no larger allocation before they ask for it.
struct BufferGate {
  std::uint64_t maxPixels;
  int refusedWidth = 0;
  int refusedHeight = 0;

  static int GetBuffer(AVCodecContext* context, AVFrame* frame, int flags) {
    auto& gate = *static_cast<BufferGate*>(context->opaque);
    if (static_cast<std::uint64_t>(frame->width) * static_cast<std::uint64_t>(frame->height) > gate.maxPixels) {
      gate.refusedWidth = frame->width;
      gate.refusedHeight = frame->height;
      return AVERROR(ERANGE);
    }
    return avcodec_default_get_buffer2(context, frame, flags);
  }
};

// The first picture the stream's decoder gives.
[[nodiscard]] HRESULT DecodeFirstPicture(AVFormatContext* format, const CRovaLog& log, const StillLimits& limits,
                                         AVFrame* picture) {
  if (format->nb_streams < 1) return ROVA_E_NOT_SUPPORTED;
  const AVCodecParameters* parameters = format->streams[0]->codecpar;
  if (ContainerOf(parameters->codec_id) == 0) return ROVA_E_NOT_SUPPORTED;
  const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
  if (!codec) return ROVA_E_NOT_SUPPORTED;
  std::unique_ptr<AVCodecContext, CodecContextFree> context(avcodec_alloc_context3(codec));
  std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
  if (!context || !packet) return E_OUTOFMEMORY;
  if (avcodec_parameters_to_context(context.get(), parameters) < 0) return E_FAIL;
  context->thread_count = 1;
  BufferGate gate{limits.maxPixels};
  context->opaque = &gate;
  context->get_buffer2 = &BufferGate::GetBuffer;
  if (avcodec_open2(context.get(), codec, nullptr) < 0) return ROVA_E_NOT_SUPPORTED;
  bool draining = false;
  for (;;) {
    if (gate.refusedWidth > 0) return CheckStillPixels(gate.refusedWidth, gate.refusedHeight, limits, log);
    const int received = avcodec_receive_frame(context.get(), picture);
    if (received == 0) return S_OK;
    if (received != AVERROR(EAGAIN) || draining) {
      if (gate.refusedWidth > 0) return CheckStillPixels(gate.refusedWidth, gate.refusedHeight, limits, log);
      return ROVA_E_NOT_SUPPORTED;
    }
    const int read = av_read_frame(format, packet.get());
    if (read == AVERROR(EIO)) return platform::HResultFromErrno(EIO);
    if (read < 0) {
      draining = true;
      avcodec_send_packet(context.get(), nullptr);
      continue;
    }
    if (packet->stream_index == 0) avcodec_send_packet(context.get(), packet.get());
    av_packet_unref(packet.get());
  }
}

// The picture in the prepared layout, rows packed to a 4-byte pitch.
HRESULT Prepare(const AVFrame& picture, const CRovaLog& log, const StillLimits& limits, StillImage& out) {
  const int pitch = av_image_get_linesize(out.layout.format, picture.width, 0);
  if (pitch <= 0) return E_FAIL;
  out.pitch = (pitch + 3) / 4 * 4;
  // The rows kept, and the frame they are converted in first.
  const HRESULT hr = CheckStillBytes(
      2 * static_cast<std::uint64_t>(out.pitch) * static_cast<std::uint64_t>(picture.height), limits, log);
  if (FAILED(hr)) return hr;
  out.pixels.assign(static_cast<std::size_t>(out.pitch) * static_cast<std::size_t>(picture.height) + kStillReadPadding,
                    0);
  return ConvertStillPixels(picture, out.layout.format, out.pixels.data(), out.pitch);
}

}  // namespace

// libswscale's vector code stores whole blocks of pixels and may run past a
// row's end and the buffer's last byte; it writes into a frame of FFmpeg's
// own allocation, with the alignment and padding FFmpeg gives every frame,
// and the rows are copied out from there.
HRESULT ConvertStillPixels(const AVFrame& picture, AVPixelFormat to, BYTE* pixels, INT pitch) {
  const int rowBytes = av_image_get_linesize(to, picture.width, 0);
  if (rowBytes <= 0 || rowBytes > pitch || picture.height <= 0) return E_FAIL;
  std::unique_ptr<AVFrame, FrameFree> scaled(av_frame_alloc());
  if (!scaled) return E_OUTOFMEMORY;
  scaled->format = to;
  scaled->width = picture.width;
  scaled->height = picture.height;
  if (av_frame_get_buffer(scaled.get(), 0) < 0) return E_OUTOFMEMORY;
  std::unique_ptr<SwsContext, ScalerFree> scaler(
      sws_getContext(picture.width, picture.height, static_cast<AVPixelFormat>(picture.format), picture.width,
                     picture.height, to, SWS_BICUBIC, nullptr, nullptr, nullptr));
  if (!scaler) return E_FAIL;
  if (sws_scale(scaler.get(), picture.data, picture.linesize, 0, picture.height, scaled->data, scaled->linesize) !=
      picture.height)
    return E_FAIL;
  av_image_copy_plane(pixels, pitch, scaled->data[0], scaled->linesize[0], rowBytes, picture.height);
  return S_OK;
}

HRESULT DecodeStillImage(const std::wstring& path, const CRovaLog& log, const StillLimits& limits, StillImage& out) {
  CMCExtIO io(log.Get(), nullptr);
  HRESULT hr = io.Init(path.c_str());
  if (FAILED(hr)) return hr;
  std::unique_ptr<ExternalIoInput> input;
  hr = ExternalIoInput::Open(io, path.c_str(), kStillFormats, AVIOInterruptCB{},
                             platform::codecsdk::ReadFailureCB{&CMCExtIO::ReadFailed, &io}, input);
  if (FAILED(hr)) return hr == E_FAIL ? ROVA_E_NOT_SUPPORTED : hr;
  std::unique_ptr<AVFrame, FrameFree> picture(av_frame_alloc());
  if (!picture) return E_OUTOFMEMORY;
  hr = DecodeFirstPicture(input->Format(), log, limits, picture.get());
  if (FAILED(hr)) return hr;

  out.container = ContainerOf(input->Format()->streams[0]->codecpar->codec_id);
  out.kind = KindOfDecoded(static_cast<AVPixelFormat>(picture->format));
  const char* name = av_get_pix_fmt_name(static_cast<AVPixelFormat>(picture->format));
  out.decodedFormat = name ? name : "none";
  out.width = picture->width;
  out.height = picture->height;
  out.layout = PreparedLayoutOf(out.kind);
  return Prepare(*picture, log, limits, out);
}
