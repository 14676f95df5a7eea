/*
 * Builds the two makers that open the sound device through SDL, one for a source voice and one for
 * a looping buffer; each logs the reason for a failure and hands the result code back unchanged.
 */
#include "RovaPlayer/audio/SystemAudioDevices.h"

#include <string>

#include "common/log/RovaLog.h"
#include "platform/audio/SdlLoopingBuffer.h"
#include "platform/audio/SdlSourceVoice.h"
#include "platform/text/Utf.h"

namespace {

void LogRefusal(const CRovaLog& log, const std::string& reason) {
  // Without a reason nothing is logged, and the failure code alone tells the caller.
  if (!reason.empty()) log.Error(L"The sound device did not open: %s", platform::Utf8ToWide(reason).c_str());
}

}  // namespace

AudioDeviceMakers SystemAudioDevices(IRovaLogger* logger) {
  const CRovaLog log(logger);
  AudioDeviceMakers makers;
  // The log is captured by value, since the maker is called after this function's own log is gone.
  makers.voice = [log](INT channels, INT samplesPerSecond, INT bitsPerSample,
                       platform::audio::SourceVoiceCallback* callback,
                       std::unique_ptr<platform::audio::SourceVoice>* out) {
    std::string reason;
    const HRESULT hr =
        platform::audio::SdlSourceVoice::Create(channels, samplesPerSecond, bitsPerSample, callback, out, &reason);
    if (FAILED(hr)) LogRefusal(log, reason);
    return hr;
  };
  makers.buffer = [log](INT channels, INT samplesPerSecond, INT bitsPerSample, DWORD bytes,
                        std::unique_ptr<platform::audio::LoopingBuffer>* out) {
    std::string reason;
    const HRESULT hr =
        platform::audio::SdlLoopingBuffer::Create(channels, samplesPerSecond, bitsPerSample, bytes, out, &reason);
    if (FAILED(hr)) LogRefusal(log, reason);
    return hr;
  };
  return makers;
}
