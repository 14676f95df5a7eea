/*
 * Checks the arguments of the encoder's C-style calls and hands the work to the engine. Settings
 * are filled in, checked against the sampling rate and turned into an encoder; aacOutAudioInit
 * then attaches the output stream, without which put and done answer 1. Bad arguments are refused
 * here, before the engine sees them.
 */
#include "platform/codecsdk/AacEncoder.h"

#include "platform/codecsdk/engine/AacEncoderCore.h"
#include "platform/codecsdk/engine/AacEncoderSettings.h"

using platform::codecsdk::AacOutAudio;
using platform::codecsdk::AacOutSettings;
using platform::codecsdk::BufferStream;
using platform::codecsdk::McCallbacks;

namespace {

// The text goes through a fixed format, so a percent sign in it is printed as it stands.
void Report(const McCallbacks* callbacks, const char* text) {
  if (callbacks && callbacks->err_printf) callbacks->err_printf(callbacks->context, "%s", text);
}

bool Usable(const AacOutSettings* settings, int samplingRate) {
  return settings && platform::codecsdk::AacEncoderTakes(settings->channels, settings->bitsPerSample,
                                                         settings->bitrateCode, samplingRate);
}

}  // namespace

void aacOutAudioDefaults(AacOutSettings* settings, int) {
  if (!settings) return;
  *settings = {};
  settings->channels = 2;
  settings->bitrateCode = 19;
  settings->bitsPerSample = 16;
}

int aacOutAudioChkSettings(const McCallbacks* callbacks, const AacOutSettings* settings, int, int samplingRate,
                           int channels, int) {
  // The channel count comes twice and must agree: stereo settings with channels 1 are refused even
  // though each is valid alone.
  if (Usable(settings, samplingRate) && channels == settings->channels) return 0;
  Report(callbacks, "aac encoder: settings not supported");
  return 1;
}

AacOutAudio* aacOutAudioNew(const McCallbacks* callbacks, const AacOutSettings* settings, int, int, int samplingRate) {
  // Checked here as well, because nothing makes a caller run aacOutAudioChkSettings first; the
  // bitrate code is converted only once it has passed.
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
  // Null data is accepted with length 0, which reaches the engine as an empty put.
  if (!encoder || !platform::codecsdk::HasAacOutput(*encoder) || (!data && length > 0)) return 1;
  return platform::codecsdk::PutAacBytes(encoder, data, length);
}

int aacOutAudioDone(AacOutAudio* encoder, int abort) {
  if (!encoder || !platform::codecsdk::HasAacOutput(*encoder)) return 1;
  return platform::codecsdk::FinishAac(encoder, abort);
}

void aacOutAudioFree(AacOutAudio* encoder) { platform::codecsdk::FreeAacEncoder(encoder); }
