/*
 * Walks a GIF forwards with FFmpeg and keeps only the frame decoded last. Opening reads the file
 * twice from its start: one pass counts the packets and notes the first delay without decoding,
 * then a restart puts the input and decoder back before frame 0. A picture request decodes onwards
 * from the current frame, and starts again when the wanted frame lies behind it.
 */
#include "RovaReader/stills/GifAnimation.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>

#include "RovaFileReader.h"
#include "platform/codecsdk/engine/ExternalIoInput.h"
#include "platform/win/ErrnoResult.h"

namespace {

constexpr int kUntimedDelay = 10;  // hundredths of a second

}  // namespace

GifAnimation::GifAnimation(std::wstring path, const CRovaLog& log, const StillLimits& limits)
    : path_(std::move(path)), log_(log), limits_(limits) {}

GifAnimation::~GifAnimation() = default;

HRESULT GifAnimation::Open(const std::wstring& path, const CRovaLog& log, const StillLimits& limits,
                           std::unique_ptr<GifAnimation>& out) {
  std::unique_ptr<GifAnimation> animation(new GifAnimation(path, log, limits));
  HRESULT hr = animation->CountFrames();
  if (FAILED(hr)) return hr;
  hr = animation->Restart();
  if (FAILED(hr)) return hr;
  out = std::move(animation);
  return S_OK;
}

// Rebuilds the reading chain from the file up, leaving the frame count and first delay alone. The
// decoder and input go before io_ is replaced, because the input reads through it.
HRESULT GifAnimation::Restart() {
  current_ = -1;
  decoder_.reset();
  input_.reset();
  io_ = std::make_unique<CMCExtIO>(log_.Get(), nullptr);
  HRESULT hr = io_->Init(path_.c_str());
  if (FAILED(hr)) return hr;
  hr = platform::codecsdk::ExternalIoInput::Open(*io_, path_.c_str(), "gif", AVIOInterruptCB{},
                                                 platform::codecsdk::ReadFailureCB{&CMCExtIO::ReadFailed, io_.get()},
                                                 input_);
  if (FAILED(hr)) return hr == E_FAIL ? ROVA_E_NOT_SUPPORTED : hr;
  AVFormatContext* format = input_->Format();
  // The delays as the file gives them, but for a delay of 0, which is shown
  // for 100 ms as browsers show it (FFmpeg would stretch every delay below
  // 20 ms, and a stream time of 0 would read as one tick).
  av_opt_set_int(format->priv_data, "min_delay", 1, 0);
  // With the minimum of 1 set above, a delay of 0 becomes 10, while a delay of 1 stays 1. Both
  // options must be set before the first packet is read.
  av_opt_set_int(format->priv_data, "default_delay", kUntimedDelay, 0);
  if (format->nb_streams < 1 || format->streams[0]->codecpar->codec_id != AV_CODEC_ID_GIF) return ROVA_E_NOT_SUPPORTED;
  const AVCodecParameters* parameters = format->streams[0]->codecpar;
  // Every frame is composed on a canvas of the screen's size.
  hr = CheckStillPixels(static_cast<std::uint64_t>(std::max(parameters->width, 0)),
                        static_cast<std::uint64_t>(std::max(parameters->height, 0)), limits_, log_);
  if (FAILED(hr)) return hr;
  const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
  if (!codec) return ROVA_E_NOT_SUPPORTED;
  decoder_.reset(avcodec_alloc_context3(codec));
  frame_.reset(av_frame_alloc());
  packet_.reset(av_packet_alloc());
  if (!decoder_ || !frame_ || !packet_) return E_OUTOFMEMORY;
  // The decoder's limit is signed, so a bound above INT64_MAX is lowered to it; converted directly
  // it would turn negative.
  decoder_->max_pixels = static_cast<std::int64_t>(std::min<std::uint64_t>(limits_.maxPixels, INT64_MAX));
  if (avcodec_parameters_to_context(decoder_.get(), parameters) < 0 ||
      avcodec_open2(decoder_.get(), codec, nullptr) < 0)
    return E_FAIL;
  width_ = parameters->width;
  height_ = parameters->height;
  return S_OK;
}

HRESULT GifAnimation::CountFrames() {
  HRESULT hr = Restart();
  if (FAILED(hr)) return hr;
  AVFormatContext* format = input_->Format();
  frameCount_ = 0;
  for (;;) {
    const int read = av_read_frame(format, packet_.get());
    // A read error fails the count; any other negative result ends it, and the frames found so far
    // stand.
    if (read == AVERROR(EIO)) return platform::HResultFromErrno(EIO);
    if (read < 0) break;
    if (packet_->stream_index == 0) {
      // The stream counts in hundredths of a second.
      if (frameCount_ == 0) firstDelay_ = static_cast<INT>(packet_->duration);
      ++frameCount_;
    }
    av_packet_unref(packet_.get());
  }
  return frameCount_ > 0 ? S_OK : ROVA_E_NOT_SUPPORTED;
}

// Advances by one frame. The decoder is asked for output first and fed a packet only when it wants
// more input. At the end of the file a null packet makes it give up what it still holds; once that
// is gone the call fails.
HRESULT GifAnimation::DecodeNext() {
  AVFormatContext* format = input_->Format();
  bool draining = false;
  for (;;) {
    const int received = avcodec_receive_frame(decoder_.get(), frame_.get());
    if (received == 0) {
      ++current_;
      return S_OK;
    }
    if (received != AVERROR(EAGAIN) || draining) return E_FAIL;
    const int read = av_read_frame(format, packet_.get());
    if (read == AVERROR(EIO)) return platform::HResultFromErrno(EIO);
    if (read < 0) {
      draining = true;
      avcodec_send_packet(decoder_.get(), nullptr);
      continue;
    }
    if (packet_->stream_index == 0) avcodec_send_packet(decoder_.get(), packet_.get());
    av_packet_unref(packet_.get());
  }
}

// With frame 4 current, a request for 7 decodes 5, 6 and 7, a request for 4 returns the held frame
// without decoding, and a request for 2 restarts and decodes 0, 1 and 2. Frames cannot be skipped,
// since a GIF frame may build on the ones before it.
HRESULT GifAnimation::Picture(INT image, StillPicture* picture) {
  if (image < 0 || image >= frameCount_) return E_INVALIDARG;
  HRESULT hr = S_OK;
  if (!decoder_ || image < current_) hr = Restart();
  while (SUCCEEDED(hr) && current_ < image) hr = DecodeNext();
  if (FAILED(hr)) {
    // The next request starts again from the first frame.
    decoder_.reset();
    current_ = -1;
    return hr;
  }
  // Callers get the size noted at the restart and a BGRA label, so a frame that does not match
  // both is refused.
  if (frame_->format != AV_PIX_FMT_BGRA || frame_->width != width_ || frame_->height != height_) return E_FAIL;
  *picture = {VideoFourCC_BGRA, frame_->data[0], width_, height_, frame_->linesize[0]};
  return S_OK;
}
