#pragma once
// The Opus decoder of the low-level reader over the opus library: each
// packet decodes to 16-bit PCM at the stream's rate; a flush resets the
// codec, so decoding after a seek starts without the old packets' history.

#include <opus/opus.h>

#include <memory>

#include "RovaReader/audiodecoders/CAudioDecoderQueue.h"
#include "platform/codecsdk/AudioDecoder.h"

class COpusDecoder final : public CAudioDecoderQueue {
 public:
  [[nodiscard]] static HRESULT CreateInstance(IMCLLAudioDecoder** out, const platform::codecsdk::McAudioFormat* format,
                                              IMCLLDemuxerCallback* source, void* streamContext, IRovaLogger* logger);

  COpusDecoder(IMCLLDemuxerCallback* source, void* streamContext, IRovaLogger* logger)
      : CAudioDecoderQueue(source, streamContext, logger) {}

  [[nodiscard]] HRESULT Init(const platform::codecsdk::McAudioFormat& format);
  HRESULT Flush() noexcept override;

 private:
  struct DestroyDecoder {
    void operator()(OpusDecoder* decoder) const { opus_decoder_destroy(decoder); }
  };

  HRESULT DecodePacket() override;

  std::unique_ptr<OpusDecoder, DestroyDecoder> decoder_;
};
