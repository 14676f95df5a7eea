#pragma once
// The codec SDK's AAC encoder, over libavcodec's "aac": 16-bit interleaved
// PCM in, AAC LC frames out, each wrapped in a 7-byte ADTS header, written
// into the buffer stream given at init and announced through that stream's
// auxiliary information (AacAudioUnitCode) with an AacAudioUnitInfo, on the
// caller's thread during the put and done calls. The callback table's
// error hook hears every refusal.

#include <cstddef>
#include <cstdint>

#include "platform/codecsdk/records/AacAudioUnit.h"
#include "platform/codecsdk/records/BufferStream.h"
#include "platform/codecsdk/records/McCallbacks.h"

namespace platform::codecsdk {

// The settings block; the encoder reads the channel count (1 or 2), the
// bitrate code (11 = 32 kbit/s ... 25 = 384 kbit/s) and the bits per sample (16).
struct AacOutSettings {
  std::int32_t channels;
  std::int32_t reserved4[2];
  std::int32_t bitrateCode;
  std::int32_t reserved16[4];
  std::int32_t bitsPerSample;
  std::uint8_t reserved36[220];
};
static_assert(sizeof(AacOutSettings) == 256);
static_assert(offsetof(AacOutSettings, bitrateCode) == 12);
static_assert(offsetof(AacOutSettings, bitsPerSample) == 32);

struct AacOutAudio;

}  // namespace platform::codecsdk

// Stereo, 16 bits, 128 kbit/s.
void aacOutAudioDefaults(platform::codecsdk::AacOutSettings* settings, int preset);
// 0 when the settings can encode that rate and channel count.
int aacOutAudioChkSettings(const platform::codecsdk::McCallbacks* callbacks,
                           const platform::codecsdk::AacOutSettings* settings, int preset, int samplingRate,
                           int channels, int options);
// Null on failure.
platform::codecsdk::AacOutAudio* aacOutAudioNew(const platform::codecsdk::McCallbacks* callbacks,
                                                const platform::codecsdk::AacOutSettings* settings, int options,
                                                int cpu, int samplingRate);
int aacOutAudioInit(platform::codecsdk::AacOutAudio* encoder, platform::codecsdk::BufferStream* output);
// Whole sample frames; a trailing partial sample frame waits for the next call.
int aacOutAudioPutBytes(platform::codecsdk::AacOutAudio* encoder, const std::uint8_t* data, std::uint32_t length);
// Encodes what is held and drains the encoder.
int aacOutAudioDone(platform::codecsdk::AacOutAudio* encoder, int abort);
void aacOutAudioFree(platform::codecsdk::AacOutAudio* encoder);
