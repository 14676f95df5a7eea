/*
 * Copies uncompressed packets into PCM blocks, reversing the bytes of each sample when asked to.
 * CreateInstance runs Init, which checks the media type and format and stores byteSwap_;
 * DecodePacket relies on that, since it divides by the block align. A packet is read, cut to whole
 * sample frames, swapped in place and queued.
 */
#include "RovaReader/audiodecoders/CPcmDecoder.h"

#include <algorithm>
#include <cstring>

HRESULT CPcmDecoder::CreateInstance(IMCLLAudioDecoder** out, INT mediaType, bool byteSwap,
                                    const platform::codecsdk::McAudioFormat* format, IMCLLDemuxerCallback* source,
                                    void* streamContext, IRovaLogger* logger) {
  if (!format) return E_POINTER;
  return CreateQueueDecoder<CPcmDecoder>(out, L"CPcmDecoder", source, streamContext, logger, [&](CPcmDecoder& decoder) {
    return decoder.Init(mediaType, byteSwap, *format);
  });
}

HRESULT CPcmDecoder::Init(INT mediaType, bool byteSwap, const platform::codecsdk::McAudioFormat& format) {
  log_.Info(L"CPcmDecoder::Init()");
  // The media type only decides whether the stream is accepted; the byte order comes from byteSwap
  // alone.
  switch (mediaType) {
    case kMediaTypeHdmvLpcm:
      log_.Info(L"media type is HDMV LPCM (%d)", mediaType);
      break;
    case kMediaTypeAes3Lpcm:
      log_.Info(L"media type is AES3 382M (%d)", mediaType);
      break;
    case kMediaTypeTwosLpcm:
      log_.Info(L"media type is TWOS LPCM (%d)", mediaType);
      break;
    default:
      log_.Error(L"unknown media type : %d", mediaType);
      return ROVA_E_NOT_SUPPORTED;
  }
  // Without whole sample frames, or a rate, no block has a length or an end.
  if (format.channels == 0 || format.samplesPerSec == 0 || format.samplesPerSec > 0x7FFFFFFF ||
      format.bitsPerSample > 64) {
    log_.Error(L"unsupported PCM format. samples_per_sec : %d, bits_per_sample : %d, channels : %d",
               static_cast<INT>(format.samplesPerSec), static_cast<INT>(format.bitsPerSample),
               static_cast<INT>(format.channels));
    return ROVA_E_NOT_SUPPORTED;
  }
  // A bit depth of 0 is taken as 16, while the log line below still shows the 0 from the format.
  const INT bits = format.bitsPerSample != 0 ? static_cast<INT>(format.bitsPerSample) : 16;
  const HRESULT hr = CreateAudioInfo(RovaAudio_Pcm, static_cast<INT>(format.samplesPerSec), bits, format.channels);
  if (FAILED(hr)) return hr;
  log_.Info(L"samples_per_sec : %d, bits_per_sample : %d, channels : %d", static_cast<INT>(format.samplesPerSec),
            static_cast<INT>(format.bitsPerSample), static_cast<INT>(format.channels));
  byteSwap_ = byteSwap;
  log_.Info(L"CPcmDecoder::Init() done");
  return S_OK;
}

void SwapSampleBytes(BYTE* samples, size_t length, INT width) {
  // Single bytes have no order to reverse, and a width of 0 would give a step of 0 and an endless
  // loop.
  if (width < 2) return;
  const auto step = static_cast<size_t>(width);
  for (size_t at = 0; at + step <= length; at += step) std::reverse(samples + at, samples + at + step);
}

HRESULT CPcmDecoder::DecodePacket() {
  McSampleRecord sample;
  const HRESULT hr = ReadPacket(&sample);
  if (FAILED(hr)) return hr;
  // Only whole sample frames are played; a partial one at the end of a
  // packet is dropped.
  const auto blockAlign = static_cast<size_t>(BlockAlign());
  // The division rounds down: 1027 bytes at a block align of 4 become 256 * 4 = 1024. A packet
  // shorter than one frame gives an empty block, which skips the copy but still goes to Queue.
  std::vector<BYTE> pcm(sample.Size() / blockAlign * blockAlign);
  if (!pcm.empty()) std::memcpy(pcm.data(), sample.Data(), pcm.size());
  if (byteSwap_) {
    // Bits are rounded up to whole bytes, so 20-bit samples are swapped as (20 + 7) / 8 = 3 bytes.
    SwapSampleBytes(pcm.data(), pcm.size(), (BitsPerSample() + 7) / 8);
  }
  Queue(sample.TimeStamp(), std::move(pcm), sample.Size());
  return S_OK;
}
