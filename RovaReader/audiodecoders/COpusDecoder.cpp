/*
 * Turns one Opus packet at a time into a block of 16-bit PCM and puts it on the queue of the base
 * class, from which reads are served. Init must succeed before any packet is decoded, because it
 * sets both the audio format that gives the block alignment and the codec itself.
 */
#include "RovaReader/audiodecoders/COpusDecoder.h"

namespace {

// 120 ms at 48 kHz, the longest packet Opus has.
constexpr int kMaxPacketFrames = 5760;

}  // namespace

HRESULT COpusDecoder::CreateInstance(IMCLLAudioDecoder** out, const platform::codecsdk::McAudioFormat* format,
                                     IMCLLDemuxerCallback* source, void* streamContext, IRovaLogger* logger) {
  // Tested here because the lambda below dereferences the format.
  if (!format) return E_POINTER;
  return CreateQueueDecoder<COpusDecoder>(out, L"COpusDecoder", source, streamContext, logger,
                                          [&](COpusDecoder& decoder) { return decoder.Init(*format); });
}

HRESULT COpusDecoder::Init(const platform::codecsdk::McAudioFormat& format) {
  log_.Info(L"COpusDecoder::Init()");
  // The cap keeps a huge unsigned rate from turning negative in the cast.
  const auto rate = static_cast<INT>(std::min<std::uint32_t>(format.samplesPerSec, 0x7FFFFFFF));
  HRESULT hr = CreateAudioInfo(RovaAudio_Opus, rate, 16, format.channels);
  if (FAILED(hr)) return hr;
  log_.Info(L"samples_per_sec : %d, bits_per_sample : %d, channels : %d", rate, 16, static_cast<INT>(format.channels));
  log_.Info(L"CreateDecoder()");
  int error = OPUS_OK;
  decoder_.reset(opus_decoder_create(rate, format.channels, &error));
  if (error != OPUS_OK || !decoder_) {
    log_.Error(L"opus_decoder_create() failed : %d", error);
    log_.Error(L"CreateDecoder() failed");
    decoder_.reset();
    return E_FAIL;
  }
  log_.Info(L"COpusDecoder::Init() done");
  return S_OK;
}

HRESULT COpusDecoder::Flush() noexcept {
  // Both halves must go: the base drops its own state, and the codec its prediction history, which
  // would otherwise colour the first packets after a seek.
  CAudioDecoderQueue::Flush();
  if (decoder_) opus_decoder_ctl(decoder_.get(), OPUS_RESET_STATE);
  return S_OK;
}

HRESULT COpusDecoder::DecodePacket() {
  McSampleRecord sample;
  const HRESULT hr = ReadPacket(&sample);
  if (FAILED(hr)) return hr;
  const auto blockAlign = static_cast<size_t>(BlockAlign());
  // Room for the longest packet, since the length is known only after decoding: for stereo, 5760
  // frames of 4 bytes make 23040 bytes.
  std::vector<BYTE> pcm(kMaxPacketFrames * blockAlign);
  const int frames = opus_decode(decoder_.get(), sample.Data(),
                                 static_cast<opus_int32>(std::min<std::uint32_t>(sample.Size(), 0x7FFFFFFF)),
                                 reinterpret_cast<opus_int16*>(pcm.data()), kMaxPacketFrames, 0);
  // A packet that does not decode is skipped; the time stamps of the next
  // ones keep the timeline, and the hole shows as a gap.
  if (frames <= 0) return S_OK;
  // Cuts the buffer to what was decoded, so a stereo packet of 960 frames leaves 3840 bytes and no
  // silent tail is queued.
  pcm.resize(static_cast<size_t>(frames) * blockAlign);
  Queue(sample.TimeStamp(), std::move(pcm), sample.Size());
  return S_OK;
}
