/*
 * Cuts incoming 16-bit stereo PCM into codec-sized frames and encodes them to MPEG audio layer II
 * with libavcodec. SetOutputType records the rate and bit rate, and SetInputType then opens the
 * codec with them, so the calls must come in that order. ProcessInput gathers bytes in pending_
 * and hands each full frame to EncodeFrame, which queues finished packets in output_ for
 * ProcessOutput to give out one at a time. A drain pushes the last partial frame through the same
 * path.
 */
#include "platform/mf/AudioEncoderTransform.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cstring>

namespace platform::mf {

namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::uint32_t kBytesPerSampleFrame = 4;  // 16-bit stereo

bool IsAudio(const MediaType& type, REFGUID subtype) {
  GUID major{};
  GUID sub{};
  return SUCCEEDED(type.GetGUID(MF_MT_MAJOR_TYPE, &major)) && major == MFMediaType_Audio &&
         SUCCEEDED(type.GetGUID(MF_MT_SUBTYPE, &sub)) && sub == subtype;
}

// A missing key, or one of another type, reads as 0, which the callers' checks then refuse like
// any wrong value.
std::uint32_t Value(const MediaType& type, REFGUID key) {
  std::uint32_t value = 0;
  return SUCCEEDED(type.GetUINT32(key, &value)) ? value : 0;
}

}  // namespace

AudioEncoderTransform::~AudioEncoderTransform() {
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  avcodec_free_context(&codec_);
}

HRESULT AudioEncoderTransform::SetOutputType(std::uint32_t stream, const MediaType& type, std::uint32_t) {
  if (stream != 0) return MF_E_INVALIDSTREAMNUMBER;
  if (!IsAudio(type, MFAudioFormat_MPEG) || Value(type, MF_MT_AUDIO_NUM_CHANNELS) != 2) return MF_E_INVALIDTYPE;
  rate_ = Value(type, MF_MT_AUDIO_SAMPLES_PER_SECOND);
  // The attribute is in bytes per second and the codec wants bits: 24,000 becomes 192,000.
  bitrate_ = Value(type, MF_MT_AUDIO_AVG_BYTES_PER_SECOND) * 8;
  return rate_ && bitrate_ ? S_OK : MF_E_INVALIDTYPE;
}

HRESULT AudioEncoderTransform::SetInputType(std::uint32_t stream, const MediaType& type, std::uint32_t) {
  if (stream != 0) return MF_E_INVALIDSTREAMNUMBER;
  if (rate_ == 0) return MF_E_TRANSFORM_TYPE_NOT_SET;
  if (!IsAudio(type, MFAudioFormat_PCM) || Value(type, MF_MT_AUDIO_NUM_CHANNELS) != 2 ||
      Value(type, MF_MT_AUDIO_BITS_PER_SAMPLE) != 16 || Value(type, MF_MT_AUDIO_SAMPLES_PER_SECOND) != rate_)
    return MF_E_INVALIDTYPE;
  // Freeing also nulls codec_, so a repeated call starts afresh, and when the codec cannot be
  // opened ProcessInput answers MF_E_TRANSFORM_TYPE_NOT_SET.
  avcodec_free_context(&codec_);
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MP2);
  codec_ = encoder ? avcodec_alloc_context3(encoder) : nullptr;
  if (!codec_) return E_OUTOFMEMORY;
  codec_->sample_fmt = AV_SAMPLE_FMT_S16;
  codec_->sample_rate = static_cast<int>(rate_);
  codec_->bit_rate = bitrate_;
  // Counting codec time in 100 ns ticks lets sample times serve as pts, and packet durations come
  // back without conversion.
  codec_->time_base = AVRational{1, static_cast<int>(kTicksPerSecond)};
  av_channel_layout_default(&codec_->ch_layout, 2);
  if (avcodec_open2(codec_, encoder, nullptr) < 0) {
    avcodec_free_context(&codec_);
    return MF_E_INVALIDTYPE;
  }
  if (!frame_) frame_ = av_frame_alloc();
  if (!packet_) packet_ = av_packet_alloc();
  if (!frame_ || !packet_) return E_OUTOFMEMORY;
  // Samples, times and packets left from an earlier codec must not mix with the new one's.
  pending_.clear();
  sentTimes_.clear();
  output_.clear();
  return S_OK;
}

HRESULT AudioEncoderTransform::ProcessInput(std::uint32_t stream, const TransformSample& sample, std::uint32_t) {
  if (stream != 0) return MF_E_INVALIDSTREAMNUMBER;
  if (!codec_) return MF_E_TRANSFORM_TYPE_NOT_SET;
  const std::size_t frameBytes = static_cast<std::size_t>(codec_->frame_size) * kBytesPerSampleFrame;
  std::size_t used = 0;
  while (used < sample.bytes.size()) {
    // The time is taken when a frame starts, from its offset into this sample. At 48,000 Hz, a
    // 6,000-byte sample fills one frame of 1,152 samples (4,608 bytes); the next starts at
    // sample.time + 1152 x 10,000,000 / 48,000 = 240,000 ticks later, and its 1,392 bytes wait for
    // the next call.
    if (pending_.empty())
      pendingTime_ = sample.time + static_cast<std::int64_t>(used / kBytesPerSampleFrame) * kTicksPerSecond / rate_;
    const std::size_t taken = std::min(frameBytes - pending_.size(), sample.bytes.size() - used);
    pending_.insert(pending_.end(), sample.bytes.begin() + static_cast<std::ptrdiff_t>(used),
                    sample.bytes.begin() + static_cast<std::ptrdiff_t>(used + taken));
    used += taken;
    if (pending_.size() == frameBytes)
      if (const HRESULT encoded = EncodeFrame(); FAILED(encoded)) return encoded;
  }
  return S_OK;
}

HRESULT AudioEncoderTransform::EncodeFrame() {
  // Drops the previous buffer first; av_frame_get_buffer on a frame that still holds one would
  // leak it.
  av_frame_unref(frame_);
  frame_->format = AV_SAMPLE_FMT_S16;
  frame_->nb_samples = codec_->frame_size;
  frame_->sample_rate = codec_->sample_rate;
  frame_->pts = pendingTime_;
  if (av_channel_layout_copy(&frame_->ch_layout, &codec_->ch_layout) < 0 || av_frame_get_buffer(frame_, 0) < 0)
    return E_OUTOFMEMORY;
  // Changes nothing for a full frame; on a drain it fills the rest with zero bytes, which are
  // silence in signed PCM.
  pending_.resize(static_cast<std::size_t>(codec_->frame_size) * kBytesPerSampleFrame, 0);
  std::memcpy(frame_->data[0], pending_.data(), pending_.size());
  pending_.clear();
  if (avcodec_send_frame(codec_, frame_) < 0) return E_FAIL;
  // libavcodec moves packet times back by the codec's start-up padding; a
  // transform stamps each frame with its first input sample, as sent.
  sentTimes_.push_back(pendingTime_);
  // Packets leave in the order their frames went in, so the oldest sent time belongs to the packet
  // just received.
  while (avcodec_receive_packet(codec_, packet_) == 0 && !sentTimes_.empty()) {
    TransformSample out;
    out.time = sentTimes_.front();
    sentTimes_.pop_front();
    out.duration = packet_->duration;
    out.bytes.assign(packet_->data, packet_->data + packet_->size);
    output_.push_back(std::move(out));
    av_packet_unref(packet_);
  }
  return S_OK;
}

HRESULT AudioEncoderTransform::ProcessOutput(std::uint32_t, TransformSample& sample) {
  if (output_.empty()) return MF_E_TRANSFORM_NEED_MORE_INPUT;
  sample = std::move(output_.front());
  output_.pop_front();
  return S_OK;
}

HRESULT AudioEncoderTransform::ProcessMessage(std::uint32_t message) {
  if (message != MFT_MESSAGE_COMMAND_DRAIN) return E_INVALIDARG;
  if (!codec_) return MF_E_TRANSFORM_TYPE_NOT_SET;
  // The codec is not sent a null frame, which would put it in its own draining state, so more
  // input can follow a drain. With nothing pending, no silent frame is made.
  return pending_.empty() ? S_OK : EncodeFrame();
}

HRESULT Activate::ActivateObject(std::unique_ptr<AudioEncoderTransform>& out) {
  out = std::make_unique<AudioEncoderTransform>();
  return S_OK;
}

HRESULT MFTEnumEx(REFGUID category, std::uint32_t, const MFT_REGISTER_TYPE_INFO* input,
                  const MFT_REGISTER_TYPE_INFO* output, std::vector<std::unique_ptr<Activate>>& found) {
  // Cleared before the pointer check, so the list is empty on failure too.
  found.clear();
  if (!input || !output) return E_POINTER;
  if (category == MFT_CATEGORY_AUDIO_ENCODER && input->guidMajorType == MFMediaType_Audio &&
      input->guidSubtype == MFAudioFormat_PCM && output->guidMajorType == MFMediaType_Audio &&
      output->guidSubtype == MFAudioFormat_MPEG)
    found.push_back(std::make_unique<Activate>());
  return S_OK;
}

}  // namespace platform::mf
