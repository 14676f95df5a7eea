#pragma once
// The audio stream that re-encodes to AAC: each collected unit is decoded
// to PCM (MPEG audio and AAC by the codec SDK's decoders, LPCM and IMA
// ADPCM by the engine's own), given the relative level and the channel
// mapping when set, encoded by CMcAacEncoder and handed to the multiplexer
// as stereo AAC (media type 143) units 1024 samples long. AC-3 needs the
// optional decoder module "mc_dec_dd.so" from the program folder (loaded
// by its absolute path): without it, and for any kind no decoder exists
// for, Init fails with TESK_REMUX_E_AUDIO_DECODE after a warning.
// A decoder that takes nothing ends the unit, so a damaged unit cannot make
// the loop spin; an encoder failure is kept as the error status.

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "RovaAudioChannelMapping.h"
#include "TeskRemuxer/streams/CAudioStream.h"
#include "TeskRemuxer/transcode/CAudioLevelController.h"
#include "TeskRemuxer/transcode/ITeskAacEncoder.h"
#include "platform/codecsdk/records/BufferStream.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Module.h"

class CAacTranscodeAudioStream final : public CAudioStream {
 public:
  // level in tenths of a dB, 0 for none; mapping may be null.
  CAacTranscodeAudioStream(ITeskLogger* logger, std::int32_t level, const RovaAudioChannelMapping* mapping);
  ~CAacTranscodeAudioStream() override;

  // Where the AC-3 decoder module is looked for; the program folder's by default.
  void SetAc3ModulePath(std::filesystem::path path) { ac3ModulePath_ = std::move(path); }

  HRESULT Init(INT mediaType, const RemuxAudioInfo* info, ITeskRemuxMultiplexer* multiplexer) override;
  // The encoder's last units go to the multiplexer.
  HRESULT Flush() override;
  std::uint32_t AuxInfoCallback(std::uint32_t offset, std::uint32_t identifier, const void* record,
                                std::uint32_t size) override;

 private:
  // The SDK's decoders are freed by the SDK, the engine's own through
  // their free callback.
  struct DecoderDeleter {
    bool sdk;
    void operator()(platform::codecsdk::BufferStream* decoder) const;
  };
  [[nodiscard]] HRESULT CreateDecoder(INT mediaType, const RemuxAudioInfo& info);
  platform::codecsdk::BufferStream* OpenAc3Decoder();
  [[nodiscard]] HRESULT EncodeDecoded(std::int64_t time, std::uint8_t* pcm, std::uint32_t length);
  [[nodiscard]] static HRESULT DeliverUnit(void* context, std::int64_t time, const BYTE* data, UINT length);

  const std::int32_t level_;
  const std::optional<RovaAudioChannelMapping> mapping_;
  std::filesystem::path ac3ModulePath_;
  // Before the decoder: a decoder of the module goes before the module.
  platform::Module ac3Module_;
  std::unique_ptr<platform::codecsdk::BufferStream, DecoderDeleter> decoder_;
  std::uint32_t pcmChannels_ = 0;
  std::uint32_t pcmBits_ = 0;
  std::unique_ptr<CAudioLevelController> levelController_;
  platform::ComPtr<ITeskAacEncoder> encoder_;
  std::vector<std::uint8_t> decoded_;
  std::vector<std::uint8_t> mixed_;
};
