#pragma once
// The common body of the codec-SDK audio decoders: compressed samples from
// the demuxer become a queue of PCM blocks that carry their time span; a
// read copies from the front block, reports a gap between blocks, and a
// target search drops the blocks before the target or fills a hole before
// the first one with silence, within a budget. One thread at a time.

#include <deque>
#include <memory>

#include "RovaReader/contract/MCLLAudioDecoder.h"
#include "common/log/RovaLog.h"
#include "platform/codecsdk/AudioDecoder.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"

class CMCLLAudioDecoderBase : public platform::ComObject<IMCLLAudioDecoder> {
 public:
  ~CMCLLAudioDecoderBase() override;

  HRESULT GetAudioInfo(IRovaAudioInfo** out) noexcept override;
  HRESULT GetAudioStreamInfo(IRovaAudioStreamInfo** out) noexcept override;
  HRESULT GetNextAudioSample(BYTE* destination, INT wanted, INT* written) noexcept override;
  HRESULT GetTargetAudioFrame(INT64 target, INT64 budget, BYTE* destination, INT wanted,
                              INT* written) noexcept override;
  HRESULT Flush() noexcept override;
  HRESULT Close() noexcept override;

  [[nodiscard]] HRESULT Init(const platform::codecsdk::McAudioFormat* format);

 protected:
  CMCLLAudioDecoderBase(INT formatCode, IMCLLDemuxerCallback* source, void* streamContext, IRovaLogger* logger);

  virtual platform::codecsdk::BufferStream* CreateSdkDecoder() = 0;
  virtual const wchar_t* ClassName() const = 0;
  virtual const wchar_t* CreatorName() const = 0;
  // The INIT_FRAME_PARSER data of the SDK decoder.
  virtual void InitFrameParserData(void** data, std::uint32_t* size) = 0;
  // What the class learns after each decoded block.
  virtual void OnBlockDecoded() = 0;
  // How far the decoder's output lags the time stamps of its input, in
  // sample frames at the stream's rate.
  virtual INT64 DecoderDelayFrames() const = 0;

  const platform::codecsdk::McAudioFrameInfo* FrameInfo();

  const CRovaLog log_;
  platform::ComPtr<IRovaAudioInfo> audioInfo_;
  platform::ComPtr<IRovaAudioStreamInfo> streamInfo_;
  platform::ComPtr<IRovaAudioBitrateCalc> bitrate_;

 private:
  struct DecodeBuffer {
    INT64 start;
    INT64 end;
    platform::ComPtr<IRovaBuffer> pcm;
  };

  [[nodiscard]] HRESULT CreateDecodeBufStream();
  [[nodiscard]] HRESULT DecodeNextBlocks();
  // Copies from the front blocks; a block decoded here that starts later than
  // the end of the one before it in this call is a gap.
  [[nodiscard]] HRESULT CopyFromQueue(BYTE* destination, INT wanted, INT* written);
  INT BlockAlign() const;
  INT64 SamplesPerSec() const;
  void ReleaseDecoder();

  const INT formatCode_;
  const platform::ComPtr<IMCLLDemuxerCallback> source_;
  void* const streamContext_;
  platform::codecsdk::BufferStream* decoder_ = nullptr;
  std::deque<std::shared_ptr<DecodeBuffer>> queue_;
  // Silence that a target search found before the front block; it is
  // written as reads reach it, never held.
  INT64 silentFrames_ = 0;
};
