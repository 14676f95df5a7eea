#include "platform/codecsdk/AacEncoder.h"

#include <iterator>

#include "platform/codecsdk/engine/AacEncoderCore.h"

using platform::codecsdk::AacOutAudio;
using platform::codecsdk::AacOutSettings;
using platform::codecsdk::BufferStream;
using platform::codecsdk::McCallbacks;

namespace {

constexpr std::int32_t kBitrates[] = {32000,  40000,  48000,  56000,  64000,  80000,  96000, 112000,
                                      128000, 160000, 192000, 224000, 256000, 320000, 384000};
constexpr std::int32_t kFirstCode = 11;

void Report(const McCallbacks* callbacks, const char* text) {
  if (callbacks && callbacks->err_printf) callbacks->err_printf(callbacks->context, "%s", text);
}

bool Usable(const AacOutSettings* settings, int samplingRate) {
  return settings && (settings->channels == 1 || settings->channels == 2) && settings->bitsPerSample == 16 &&
         platform::codecsdk::AacBitrateOfCode(settings->bitrateCode) != 0 &&
         platform::codecsdk::AacSamplingRateIndex(samplingRate) >= 0;
}

}  // namespace

namespace platform::codecsdk {

std::int32_t AacBitrateOfCode(std::int32_t code) {
  const std::int32_t index = code - kFirstCode;
  return index < 0 || index >= static_cast<std::int32_t>(std::size(kBitrates)) ? 0 : kBitrates[index];
}

}  // namespace platform::codecsdk

void aacOutAudioDefaults(AacOutSettings* settings, int) {
  if (!settings) return;
  *settings = {};
  settings->channels = 2;
  settings->bitrateCode = 19;
  settings->bitsPerSample = 16;
}

int aacOutAudioChkSettings(const McCallbacks* callbacks, const AacOutSettings* settings, int, int samplingRate,
                           int channels, int) {
  if (Usable(settings, samplingRate) && channels == settings->channels) return 0;
  Report(callbacks, "aac encoder: settings not supported");
  return 1;
}

AacOutAudio* aacOutAudioNew(const McCallbacks* callbacks, const AacOutSettings* settings, int, int, int samplingRate) {
  if (!Usable(settings, samplingRate)) {
    Report(callbacks, "aac encoder: settings not supported");
    return nullptr;
  }
  return platform::codecsdk::NewAacEncoder(callbacks, settings->channels, samplingRate,
                                           platform::codecsdk::AacBitrateOfCode(settings->bitrateCode));
}

int aacOutAudioInit(AacOutAudio* encoder, BufferStream* output) {
  if (!encoder || !output) return 1;
  platform::codecsdk::SetAacOutput(*encoder, *output);
  return 0;
}

int aacOutAudioPutBytes(AacOutAudio* encoder, const std::uint8_t* data, std::uint32_t length) {
  if (!encoder || !platform::codecsdk::HasAacOutput(*encoder) || (!data && length > 0)) return 1;
  return platform::codecsdk::PutAacBytes(encoder, data, length);
}

int aacOutAudioDone(AacOutAudio* encoder, int abort) {
  if (!encoder || !platform::codecsdk::HasAacOutput(*encoder)) return 1;
  return platform::codecsdk::FinishAac(encoder, abort);
}

void aacOutAudioFree(AacOutAudio* encoder) { platform::codecsdk::FreeAacEncoder(encoder); }
