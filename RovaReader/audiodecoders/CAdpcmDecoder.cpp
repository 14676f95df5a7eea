/*
 * Turns packets of IMA ADPCM into 16-bit PCM for the queue of the base class. Creation checks the
 * format and keeps the channel count and coded block size, which decoding relies on. When the
 * queue runs empty the base class asks for a packet; it is cut into coded blocks, decoded into one
 * buffer and queued under the packet's time stamp.
 */
#include "RovaReader/audiodecoders/CAdpcmDecoder.h"

#include <algorithm>

#include "RovaReader/audiodecoders/ImaAdpcm.h"

namespace {

constexpr std::uint32_t kImaBitsPerSample = 4;
constexpr std::uint16_t kMaxImaChannels = 2;

}  // namespace

HRESULT CAdpcmDecoder::CreateInstance(IMCLLAudioDecoder** out, INT mediaType,
                                      const platform::codecsdk::McAudioFormat* format, INT blockAlign,
                                      IMCLLDemuxerCallback* source, void* streamContext, IRovaLogger* logger) {
  // The lambda below dereferences format, so null is turned away first; CreateQueueDecoder checks
  // out and source itself.
  if (!format) return E_POINTER;
  return CreateQueueDecoder<CAdpcmDecoder>(
      out, L"CAdpcmDecoder", source, streamContext, logger,
      [&](CAdpcmDecoder& decoder) { return decoder.Init(mediaType, *format, blockAlign); });
}

HRESULT CAdpcmDecoder::Init(INT mediaType, const platform::codecsdk::McAudioFormat& format, INT blockAlign) {
  log_.Info(L"CAdpcmDecoder::Init()");
  if (mediaType != kMediaTypeImaAdpcm && mediaType != kMediaTypeImaAdpcmDvi) {
    log_.Error(L"unknown media type : %d", mediaType);
    return ROVA_E_NOT_SUPPORTED;
  }
  log_.Info(L"media type is Intel ADPCM (%d)", mediaType);
  // The decoder's state and block layout hold for one or two channels of
  // 4-bit samples, and a block must at least hold its channel headers.
  if (format.channels == 0 || format.channels > kMaxImaChannels || format.bitsPerSample != kImaBitsPerSample ||
      format.samplesPerSec == 0 || format.samplesPerSec > 0x7FFFFFFF || blockAlign < 4 * format.channels) {
    log_.Error(L"unsupported ADPCM format. samples_per_sec : %d, bits_per_sample : %d, channels : %d, block_align : %d",
               static_cast<INT>(format.samplesPerSec), static_cast<INT>(format.bitsPerSample),
               static_cast<INT>(format.channels), blockAlign);
    return ROVA_E_NOT_SUPPORTED;
  }
  // 16 is the width of the decoded samples, so BlockAlign() measures PCM frames while
  // codedBlockAlign_ measures compressed blocks.
  const HRESULT hr = CreateAudioInfo(RovaAudio_Pcm, static_cast<INT>(format.samplesPerSec), 16, format.channels);
  if (FAILED(hr)) return hr;
  log_.Info(L"samples_per_sec : %d, bits_per_sample : %d, channels : %d", static_cast<INT>(format.samplesPerSec),
            static_cast<INT>(format.bitsPerSample), static_cast<INT>(format.channels));
  channels_ = format.channels;
  codedBlockAlign_ = blockAlign;
  log_.Info(L"CAdpcmDecoder::Init() done");
  return S_OK;
}

HRESULT CAdpcmDecoder::DecodePacket() {
  McSampleRecord sample;
  const HRESULT hr = ReadPacket(&sample);
  if (FAILED(hr)) return hr;
  const BYTE* data = sample.Data();
  const size_t size = sample.Size();
  // Init refuses a block size below four bytes per channel, so the step is above zero and both
  // loops end.
  const auto block = static_cast<size_t>(codedBlockAlign_);
  // The output is sized from the packet itself: a packet of several blocks
  // decodes them one after another.
  size_t frames = 0;
  // The last piece may be short: 5000 bytes in blocks of 2048 give pieces of 2048, 2048 and 904.
  for (size_t at = 0; at < size; at += block)
    frames += static_cast<size_t>(ImaAdpcmBlockFrames(std::min(block, size - at), channels_));
  std::vector<BYTE> pcm(frames * static_cast<size_t>(BlockAlign()));
  auto* out = reinterpret_cast<std::int16_t*>(pcm.data());
  size_t decoded = 0;
  for (size_t at = 0; at < size; at += block) {
    // A damaged block ends the packet: what follows it would be played at
    // the wrong time.
    const INT blockFrames = DecodeImaAdpcmBlock(data + at, std::min(block, size - at), channels_, out);
    if (blockFrames == 0) break;
    out += static_cast<size_t>(blockFrames) * static_cast<size_t>(channels_);
    decoded += static_cast<size_t>(blockFrames);
  }
  // Cuts off the room counted for blocks that were not decoded. If the first block is already
  // damaged, an empty buffer is queued whose start and end are equal.
  pcm.resize(decoded * static_cast<size_t>(BlockAlign()));
  Queue(sample.TimeStamp(), std::move(pcm), sample.Size());
  return S_OK;
}
