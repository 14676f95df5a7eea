#pragma once
// Media Foundation's synchronous audio encoder transform from 16-bit stereo
// PCM to MPEG-1 audio layer II, as the engine's MPEG audio encoder drives
// it: found by MFTEnumEx, made by its activation object, given its output
// type and then its input type, fed PCM samples with 100 ns times and read
// for encoded frames until it needs more input. It stands in over
// libavcodec's mp2 encoder; each output sample is one frame of 1,152
// samples, stamped with the time of its first input sample. A drain
// message encodes the frame still incomplete, padded with silence.
// One thread at a time.

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/mf/MediaTypes.h"
#include "platform/mf/SourceReader.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace platform::mf {

inline constexpr GUID MFT_CATEGORY_AUDIO_ENCODER{
    0x91c64bd0, 0xf91e, 0x4d8c, {0x92, 0x75, 0x2d, 0x7f, 0x17, 0x24, 0xbb, 0xa3}};
constexpr std::uint32_t MFT_ENUM_FLAG_SYNCMFT = 0x1;
constexpr std::uint32_t MFT_ENUM_FLAG_LOCALMFT = 0x80;
constexpr std::uint32_t MFT_ENUM_FLAG_SORTANDFILTER = 0x40;
constexpr std::uint32_t MFT_MESSAGE_COMMAND_DRAIN = 0x1;

struct MFT_REGISTER_TYPE_INFO {
  GUID guidMajorType;
  GUID guidSubtype;
};

// One sample in or out of a transform; times in 100 ns units.
struct TransformSample {
  std::int64_t time = 0;
  std::int64_t duration = 0;
  std::vector<std::uint8_t> bytes;
};

class AudioEncoderTransform {
 public:
  AudioEncoderTransform() = default;
  AudioEncoderTransform(const AudioEncoderTransform&) = delete;
  AudioEncoderTransform& operator=(const AudioEncoderTransform&) = delete;
  ~AudioEncoderTransform();

  // Audio of MFAudioFormat_MPEG, 2 channels, the rate and
  // MF_MT_AUDIO_AVG_BYTES_PER_SECOND; MF_E_INVALIDTYPE for anything else.
  [[nodiscard]] HRESULT SetOutputType(std::uint32_t stream, const MediaType& type, std::uint32_t flags);
  // PCM of 2 channels, 16 bits, the output's rate; opens the encoder.
  // MF_E_TRANSFORM_TYPE_NOT_SET before the output type, MF_E_INVALIDTYPE
  // for a type the encoder cannot take.
  [[nodiscard]] HRESULT SetInputType(std::uint32_t stream, const MediaType& type, std::uint32_t flags);
  HRESULT ProcessInput(std::uint32_t stream, const TransformSample& sample, std::uint32_t flags);
  // The next encoded frame, or MF_E_TRANSFORM_NEED_MORE_INPUT.
  [[nodiscard]] HRESULT ProcessOutput(std::uint32_t flags, TransformSample& sample);
  // MFT_MESSAGE_COMMAND_DRAIN; E_INVALIDARG for other messages.
  [[nodiscard]] HRESULT ProcessMessage(std::uint32_t message);

 private:
  [[nodiscard]] HRESULT EncodeFrame();

  std::uint32_t rate_ = 0;
  std::uint32_t bitrate_ = 0;
  AVCodecContext* codec_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  // Interleaved samples of the frame being filled and the time of its first.
  std::vector<std::uint8_t> pending_;
  std::int64_t pendingTime_ = 0;
  // Times of the frames sent to the codec and not yet received.
  std::deque<std::int64_t> sentTimes_;
  std::deque<TransformSample> output_;
};

class Activate {
 public:
  [[nodiscard]] HRESULT ActivateObject(std::unique_ptr<AudioEncoderTransform>& out);
};

// The audio encoders from input to output: one for PCM to MPEG audio,
// none for any other pair or category.
[[nodiscard]] HRESULT MFTEnumEx(REFGUID category, std::uint32_t flags, const MFT_REGISTER_TYPE_INFO* input,
                                const MFT_REGISTER_TYPE_INFO* output, std::vector<std::unique_ptr<Activate>>& found);

}  // namespace platform::mf
