/*
 * Declares two final classes that differ only in the hooks the base calls; queueing, reading and
 * target searches stay in the base. Objects are meant to come from CreateInstance, since the
 * public constructors take no format and leave Init still to be run. The AAC class gathers bitrate
 * data per block and publishes it when UpdateBitrate is called, while the other publishes it with
 * each block.
 */
#pragma once
// The codec-SDK audio decoders of the low-level reader: AAC, which feeds a
// bitrate estimate and follows a sampling rate the stream changes, and MPEG
// audio, which takes the bitrate its frames state.

#include <array>

#include "RovaReader/audiodecoders/CMCLLAudioDecoderBase.h"

class CMCLLAacDecoder final : public CMCLLAudioDecoderBase {
 public:
  [[nodiscard]] static HRESULT CreateInstance(IMCLLAudioDecoder** out, const platform::codecsdk::McAudioFormat* format,
                                              IMCLLDemuxerCallback* source, void* streamContext, IRovaLogger* logger);
  CMCLLAacDecoder(IMCLLDemuxerCallback* source, void* streamContext, IRovaLogger* logger);

  HRESULT UpdateBitrate() noexcept override;

 protected:
  platform::codecsdk::BufferStream* CreateSdkDecoder() override;
  const wchar_t* ClassName() const override { return L"CMCLLAacDecoder"; }
  const wchar_t* CreatorName() const override { return L"createDecoderAAC"; }
  void InitFrameParserData(void** data, std::uint32_t* size) override;
  void OnBlockDecoded() override;
  INT64 DecoderDelayFrames() const override;

 private:
  // Held as a member because InitFrameParserData hands out its address; the constructor fills it,
  // so it is ready before Init runs.
  std::array<std::uint8_t, 128> frameParserData_;
};

class CMCLLMpaDecoder final : public CMCLLAudioDecoderBase {
 public:
  [[nodiscard]] static HRESULT CreateInstance(IMCLLAudioDecoder** out, const platform::codecsdk::McAudioFormat* format,
                                              IMCLLDemuxerCallback* source, void* streamContext, IRovaLogger* logger);
  CMCLLMpaDecoder(IMCLLDemuxerCallback* source, void* streamContext, IRovaLogger* logger);

  // Nothing is left to do here: OnBlockDecoded has already stored the bitrate of the latest frame.
  HRESULT UpdateBitrate() noexcept override { return S_OK; }

 protected:
  platform::codecsdk::BufferStream* CreateSdkDecoder() override;
  const wchar_t* ClassName() const override { return L"CMCLLMpaDecoder"; }
  const wchar_t* CreatorName() const override { return L"createDecoderMpegAudio"; }
  void InitFrameParserData(void** data, std::uint32_t* size) override;
  void OnBlockDecoded() override;
  INT64 DecoderDelayFrames() const override;
};
