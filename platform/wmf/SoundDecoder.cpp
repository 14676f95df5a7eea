extern "C" {
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <numeric>

#include "platform/wmf/StreamDecoder.h"

namespace platform::wmf {

namespace {

constexpr LONGLONG kUnitsPerSecond = 10'000'000;

// Each block's first sample frame lies where its frame's time stamp puts
// it, less what the resampler still holds of earlier frames; without a
// time stamp a block follows the one before.
class SoundDecoder final : public StreamDecoder {
 public:
  SoundDecoder(const WAVEFORMATEX& output, std::int64_t origin) : output_(output), origin_(origin) {}
  HRESULT Open(const AVCodecParameters& parameters, AVRational timeBase) { return OpenCodec(parameters, timeBase); }
  void Reset() override;

 private:
  HRESULT Convert(const AVFrame& frame, std::deque<OutputSample>& samples) override;
  HRESULT Finish(std::deque<OutputSample>& samples) override;
  // Makes the resampler when there is none for the frame's shape; fresh tells.
  HRESULT Prepare(const AVFrame& frame, bool* fresh);
  HRESULT Resample(const std::uint8_t* const* input, int inputCount, int capacity, std::deque<OutputSample>& samples);

  struct ResamplerFree {
    void operator()(SwrContext* context) const { swr_free(&context); }
  };
  // Sample position of a frame's time stamp, on the codec's frame grid.
  std::int64_t GridPosition(const AVFrame& frame) const;

  const WAVEFORMATEX output_;
  const std::int64_t origin_;  // the stream's first time stamp
  std::unique_ptr<SwrContext, ResamplerFree> resampler_;
  struct InputShape {
    int rate;
    int format;
    int channels;
  } input_{};
  std::int64_t next_ = 0;  // sample frame of the output rate
};

void SoundDecoder::Reset() {
  StreamDecoder::Reset();
  resampler_.reset();
  next_ = 0;
}

HRESULT SoundDecoder::Prepare(const AVFrame& frame, bool* fresh) {
  // A frame of another shape than the resampler was made for starts a new one.
  const bool sameInput = input_.rate == frame.sample_rate && input_.format == frame.format &&
                         input_.channels == frame.ch_layout.nb_channels;
  if (resampler_ && sameInput) return S_OK;
  input_ = {frame.sample_rate, frame.format, frame.ch_layout.nb_channels};
  *fresh = true;
  AVChannelLayout layout{};
  av_channel_layout_default(&layout, output_.nChannels);
  SwrContext* created = nullptr;
  const int result = swr_alloc_set_opts2(&created, &layout, AV_SAMPLE_FMT_S16, static_cast<int>(output_.nSamplesPerSec),
                                         const_cast<AVChannelLayout*>(&frame.ch_layout),
                                         static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr);
  av_channel_layout_uninit(&layout);
  resampler_.reset(created);
  if (result < 0 || !resampler_ || swr_init(resampler_.get()) < 0) {
    resampler_.reset();
    return E_FAIL;
  }
  return S_OK;
}

HRESULT SoundDecoder::Convert(const AVFrame& frame, std::deque<OutputSample>& samples) {
  if (frame.sample_rate <= 0 || frame.nb_samples <= 0) return S_OK;
  bool fresh = false;
  const HRESULT hr = Prepare(frame, &fresh);
  if (FAILED(hr)) return hr;
  const std::int64_t rate = output_.nSamplesPerSec;
  int skipped = 0;
  if (frame.pts != AV_NOPTS_VALUE) {
    const std::int64_t position = GridPosition(frame);
    if (fresh) {
      // A new resampler starts on an input sample that falls on an output
      // sample of the whole stream resampled from its first time stamp, so
      // sound decoded after a move matches sound decoded from the start.
      const std::int64_t step = frame.sample_rate / std::gcd(std::int64_t{frame.sample_rate}, rate);
      const std::int64_t from = position - av_rescale_q(origin_, timeBase_, AVRational{1, frame.sample_rate});
      skipped = static_cast<int>(((step - from % step) % step));
      if (skipped >= frame.nb_samples) {
        resampler_.reset();
        return S_OK;
      }
      next_ = av_rescale(position + skipped, rate, frame.sample_rate);
    } else {
      next_ = av_rescale(position, rate, frame.sample_rate) - swr_get_delay(resampler_.get(), rate);
    }
  }
  const std::uint8_t* input[AV_NUM_DATA_POINTERS] = {};
  const int bytesPerSample = av_get_bytes_per_sample(static_cast<AVSampleFormat>(frame.format));
  const bool planar = av_sample_fmt_is_planar(static_cast<AVSampleFormat>(frame.format)) != 0;
  const int planes = planar ? frame.ch_layout.nb_channels : 1;
  if (planes > AV_NUM_DATA_POINTERS && skipped > 0) return E_FAIL;
  const std::size_t skipBytes = static_cast<std::size_t>(skipped) * static_cast<std::size_t>(bytesPerSample) *
                                static_cast<std::size_t>(planar ? 1 : frame.ch_layout.nb_channels);
  const std::uint8_t* const* data = frame.extended_data;
  if (skipped > 0) {
    for (int k = 0; k < planes; ++k) input[k] = frame.extended_data[k] + skipBytes;
    data = input;
  }
  const int count = frame.nb_samples - skipped;
  return Resample(data, count, swr_get_out_samples(resampler_.get(), count), samples);
}

std::int64_t SoundDecoder::GridPosition(const AVFrame& frame) const {
  const AVRational samples{1, frame.sample_rate};
  const std::int64_t origin = av_rescale_q(origin_, timeBase_, samples);
  const std::int64_t offset = av_rescale_q(frame.pts, timeBase_, samples) - origin;
  // Millisecond time stamps lie up to half a millisecond off the sample
  // they stand for; Windows Media audio frames all hold the same count.
  const std::int64_t grid = frame.nb_samples;
  const std::int64_t frames = (offset >= 0 ? offset + grid / 2 : offset - grid / 2) / grid;
  return origin + frames * grid;
}

HRESULT SoundDecoder::Finish(std::deque<OutputSample>& samples) {
  if (!resampler_) return S_OK;
  return Resample(nullptr, 0, swr_get_out_samples(resampler_.get(), 0), samples);
}

HRESULT SoundDecoder::Resample(const std::uint8_t* const* input, int inputCount, int capacity,
                               std::deque<OutputSample>& samples) {
  if (capacity <= 0) return S_OK;
  const std::size_t frameBytes = std::size_t{2} * output_.nChannels;
  std::vector<BYTE> bytes(static_cast<std::size_t>(capacity) * frameBytes);
  std::uint8_t* planes[1] = {bytes.data()};
  const int made = swr_convert(resampler_.get(), planes, capacity, const_cast<const std::uint8_t**>(input), inputCount);
  if (made < 0) return E_FAIL;
  if (made == 0) return S_OK;
  bytes.resize(static_cast<std::size_t>(made) * frameBytes);
  const std::int64_t rate = output_.nSamplesPerSec;
  const LONGLONG time = next_ < 0 ? 0 : av_rescale(next_, kUnitsPerSecond, rate);
  samples.push_back({std::make_shared<NssBuffer>(std::move(bytes)), time, av_rescale(made, kUnitsPerSecond, rate)});
  next_ += made;
  return S_OK;
}

}  // namespace

HRESULT CreateSoundDecoder(const AVCodecParameters& parameters, AVRational timeBase, std::int64_t origin,
                           const WAVEFORMATEX& output, std::unique_ptr<StreamDecoder>& out) {
  if (output.wBitsPerSample != 16 || output.nChannels < 1 || output.nChannels > 2 || output.nSamplesPerSec == 0 ||
      output.nSamplesPerSec > 384000)
    return E_INVALIDARG;
  auto decoder = std::make_unique<SoundDecoder>(output, origin);
  const HRESULT hr = decoder->Open(parameters, timeBase);
  if (SUCCEEDED(hr)) out = std::move(decoder);
  return hr;
}

}  // namespace platform::wmf
