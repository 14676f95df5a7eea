#pragma once
// Decodes one stream of the synchronous reader into output samples: the
// libavcodec context of that stream and the conversion of its frames into
// what the reader's output hands out. One thread at a time.

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <deque>
#include <memory>

#include "platform/wmf/NssBuffer.h"

namespace platform::wmf {

struct OutputSample {
  std::shared_ptr<NssBuffer> buffer;
  LONGLONG time;  // 100 ns units
  LONGLONG duration;
};

class StreamDecoder {
 public:
  virtual ~StreamDecoder();
  StreamDecoder(const StreamDecoder&) = delete;
  StreamDecoder& operator=(const StreamDecoder&) = delete;

  // A packet the decoder refuses is skipped, as a damaged one; null ends
  // the stream and hands out what the decoder still holds.
  [[nodiscard]] HRESULT Decode(const AVPacket* packet, std::deque<OutputSample>& samples);
  // Forgets everything held, before reading goes on elsewhere.
  virtual void Reset();

 protected:
  StreamDecoder() = default;
  [[nodiscard]] HRESULT OpenCodec(const AVCodecParameters& parameters, AVRational timeBase);
  virtual HRESULT Convert(const AVFrame& frame, std::deque<OutputSample>& samples) = 0;
  [[nodiscard]] virtual HRESULT Finish(std::deque<OutputSample>&) { return S_OK; }
  // A time stamp of the stream in 100 ns units.
  LONGLONG Units(std::int64_t timestamp) const;

  struct ContextFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
  };
  std::unique_ptr<AVCodecContext, ContextFree> context_;
  AVRational timeBase_{1, 1000};
};

// NV12 pictures, planes one after another, rows as wide as the picture
// rounded up to even. Each carries the pixel aspect ratio of its frame
// (when the frame has one that fits a byte per term) and its content type.
[[nodiscard]] HRESULT CreatePictureDecoder(const AVCodecParameters& parameters, AVRational timeBase,
                                           std::unique_ptr<StreamDecoder>& out);

// Interleaved 16-bit PCM of output's rate and channels (1 or 2). Blocks
// are timed on the codec's frame grid from origin, the stream's first time
// stamp.
[[nodiscard]] HRESULT CreateSoundDecoder(const AVCodecParameters& parameters, AVRational timeBase, std::int64_t origin,
                                         const WAVEFORMATEX& output, std::unique_ptr<StreamDecoder>& out);

// Whether libavcodec's decoder for the codec is one of the Windows Media
// decoders the reader uses.
bool IsWindowsMediaCodec(AVCodecID codec);

}  // namespace platform::wmf
