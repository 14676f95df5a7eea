#pragma once
// The audio stream that passes AAC through: collects each access unit,
// checks it against its sample record, moves valid times onto the output
// time line, frames it as ADTS when the source stored it raw and hands it
// to the multiplexer. Only AAC is carried this way; every other kind is
// transcoded by a derived stream or refused, since a header would declare
// it AAC. A raw frame that ADTS cannot describe (an unlisted rate, more
// than seven channels, too long) fails the run instead of being mislabelled.

#include "TeskRemuxer/streams/CEsStream.h"
#include "TeskRemuxer/streams/DemuxRecords.h"

class CAudioStream : public CEsStream {
 public:
  explicit CAudioStream(ITeskLogger* logger);

  // Fails with the multiplexer's answer when it refuses the stream, and
  // with TESK_REMUX_E_AUDIO_DECODE for a kind other than AAC.
  [[nodiscard]] virtual HRESULT Init(INT mediaType, const RemuxAudioInfo* info, ITeskRemuxMultiplexer* multiplexer);
  // Nothing is held back when passing through.
  [[nodiscard]] virtual HRESULT Flush() { return S_OK; }

  std::uint32_t AuxInfoCallback(std::uint32_t offset, std::uint32_t identifier, const void* record,
                                std::uint32_t size) override;

 protected:
  // Declares the output stream to the multiplexer and makes the FIFO.
  [[nodiscard]] HRESULT InitAudioOutput(INT outputType, const RemuxAudioInfo& output,
                                        ITeskRemuxMultiplexer* multiplexer);

  RemuxAudioInfo info_{};
};
