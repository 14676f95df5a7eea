#pragma once
// The PCM decoder of the low-level reader: uncompressed packets become
// little-endian PCM blocks, byte-swapped when the container stores its
// samples big-endian.

#include "RovaReader/audiodecoders/CAudioDecoderQueue.h"
#include "platform/codecsdk/AudioDecoder.h"

// The codec SDK's media types of uncompressed audio.
constexpr INT kMediaTypeHdmvLpcm = 203;
constexpr INT kMediaTypeAes3Lpcm = 212;
constexpr INT kMediaTypeTwosLpcm = 230;

class CPcmDecoder final : public CAudioDecoderQueue {
 public:
  [[nodiscard]] static HRESULT CreateInstance(IMCLLAudioDecoder** out, INT mediaType, bool byteSwap,
                                              const platform::codecsdk::McAudioFormat* format,
                                              IMCLLDemuxerCallback* source, void* streamContext, IRovaLogger* logger);

  CPcmDecoder(IMCLLDemuxerCallback* source, void* streamContext, IRovaLogger* logger)
      : CAudioDecoderQueue(source, streamContext, logger) {}

  [[nodiscard]] HRESULT Init(INT mediaType, bool byteSwap, const platform::codecsdk::McAudioFormat& format);

 private:
  HRESULT DecodePacket() override;

  bool byteSwap_ = false;
};

// Reverses the bytes of every whole sample of width bytes; a trailing
// partial sample is left as it is.
void SwapSampleBytes(BYTE* samples, size_t length, INT width);
