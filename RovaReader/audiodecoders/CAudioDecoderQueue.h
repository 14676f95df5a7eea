#pragma once
// The body the low-level reader's own audio decoders (IMA ADPCM, PCM, Opus)
// share: each compressed packet becomes one block of PCM that carries its
// time span; reads copy from the front block and stop at a gap between
// blocks; a target search drops the blocks before the target, or fills a
// hole before the first one with silence, within a budget of sample
// frames. Called by its demuxer only, one thread at a time.

#include <deque>
#include <vector>

#include "RovaReader/contract/MCLLAudioDecoder.h"
#include "common/log/RovaLog.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CAudioDecoderQueue : public platform::ComObject<IMCLLAudioDecoder> {
 public:
  HRESULT GetAudioInfo(IRovaAudioInfo** out) noexcept override;
  HRESULT GetAudioStreamInfo(IRovaAudioStreamInfo** out) noexcept override;
  HRESULT UpdateBitrate() noexcept override;
  HRESULT GetNextAudioSample(BYTE* destination, INT wanted, INT* written) noexcept override;
  HRESULT GetTargetAudioFrame(INT64 target, INT64 budget, BYTE* destination, INT wanted,
                              INT* written) noexcept override;
  HRESULT Flush() noexcept override;
  HRESULT Close() noexcept override { return Flush(); }

 protected:
  CAudioDecoderQueue(IMCLLDemuxerCallback* source, void* streamContext, IRovaLogger* logger)
      : log_(logger), source_(source), streamContext_(streamContext) {}

  // The decoded format and the stream record (bitrate 0 until
  // UpdateBitrate); a failure to make the stream record is not one of Init.
  [[nodiscard]] HRESULT CreateAudioInfo(INT formatCode, INT samplesPerSec, INT bitsPerSample, INT channels);
  // The next packet of the stream; E_FAIL when there is none (end of the
  // stream, a read error or an empty packet).
  [[nodiscard]] HRESULT ReadPacket(McSampleRecord* sample);
  // Queues whole frames of decoded PCM that begin at start (27 MHz ticks),
  // and counts the packet's bytes towards the bitrate.
  void Queue(INT64 start, std::vector<BYTE> pcm, std::uint32_t packetBytes);

  INT BlockAlign() const { return audioInfo_->GetBlockAlign(); }
  INT SamplesPerSec() const { return audioInfo_->GetSamplesPerSec(); }
  INT BitsPerSample() const { return audioInfo_->GetBitsPerSample(); }

  const CRovaLog log_;

 private:
  // Decodes one packet into the queue (a packet that cannot be decoded may
  // queue nothing); E_FAIL at the end of the stream.
  [[nodiscard]] virtual HRESULT DecodePacket() = 0;

  struct DecodeBuffer {
    INT64 start;
    INT64 end;
    std::vector<BYTE> pcm;
    size_t offset = 0;

    size_t Remaining() const { return pcm.size() - offset; }
  };

  [[nodiscard]] HRESULT DecodeUntilQueued();
  [[nodiscard]] HRESULT CopyFromQueue(BYTE* destination, INT wanted, INT* written);
  // Puts the silence of [from, until) before the front block.
  [[nodiscard]] HRESULT InsertSilence(INT64 from, INT64 until, INT64 budget);

  const platform::ComPtr<IMCLLDemuxerCallback> source_;
  void* const streamContext_;
  platform::ComPtr<IRovaAudioInfo> audioInfo_;
  platform::ComPtr<IRovaAudioStreamInfo> streamInfo_;
  platform::ComPtr<IRovaAudioBitrateCalc> bitrate_;
  std::deque<DecodeBuffer> queue_;
  // Silence that a target search found before the front block; it is
  // written as reads reach it, never held.
  INT64 silentFrames_ = 0;
};

// The creation routine of these decoders: construct, run init, hand out the
// decoder; every failure destroys it.
template <typename Decoder, typename Init>
[[nodiscard]] HRESULT CreateQueueDecoder(IMCLLAudioDecoder** out, const wchar_t* name, IMCLLDemuxerCallback* source,
                                         void* streamContext, IRovaLogger* logger, Init init) {
  const CRovaLog log(logger);
  log.Info(L"%s::CreateInstance()", name);
  if (!out || !source) return E_POINTER;
  const HRESULT hr = platform::CreateComObject<Decoder>(
      out,
      [&](Decoder& decoder) -> HRESULT {
        try {
          return init(decoder);
        } catch (...) {
          log.Error(L"Init() exception");
          return E_FAIL;
        }
      },
      source, streamContext, logger);
  if (hr == E_OUTOFMEMORY) log.Error(L"new %s() exception", name);
  return hr;
}
