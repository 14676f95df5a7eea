#pragma once
// The IMA ADPCM decoder of the low-level reader (mono or stereo, 4 bits a
// sample, WAVE block layout): each packet holds one or more blocks of the
// stream's block size and decodes to 16-bit PCM.

#include "RovaReader/audiodecoders/CAudioDecoderQueue.h"
#include "platform/codecsdk/AudioDecoder.h"

// The codec SDK's media types of Intel/DVI ADPCM.
constexpr INT kMediaTypeImaAdpcm = 232;
constexpr INT kMediaTypeImaAdpcmDvi = 233;

class CAdpcmDecoder final : public CAudioDecoderQueue {
 public:
  // blockAlign: the bytes of one coded block, as the container gives it.
  [[nodiscard]] static HRESULT CreateInstance(IMCLLAudioDecoder** out, INT mediaType,
                                              const platform::codecsdk::McAudioFormat* format, INT blockAlign,
                                              IMCLLDemuxerCallback* source, void* streamContext, IRovaLogger* logger);

  CAdpcmDecoder(IMCLLDemuxerCallback* source, void* streamContext, IRovaLogger* logger)
      : CAudioDecoderQueue(source, streamContext, logger) {}

  [[nodiscard]] HRESULT Init(INT mediaType, const platform::codecsdk::McAudioFormat& format, INT blockAlign);

 private:
  HRESULT DecodePacket() override;

  INT channels_ = 0;
  INT codedBlockAlign_ = 0;
};
