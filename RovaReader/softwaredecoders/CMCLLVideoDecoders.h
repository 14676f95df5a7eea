#pragma once
// The codec-SDK video decoders of the low-level reader: MPEG-2 video, H.264
// and HEVC. They differ in the SDK decoder they create and in what they
// read back from it after the first request. The open flags are taken for
// the factories' common shape and change nothing.

#include "RovaReader/softwaredecoders/CMCLLVideoDecoderBase.h"
#include "RovaReader/videoformat/SequenceParameterSet.h"

class CMCLLMpegDecoder final : public CMCLLVideoDecoderBase {
 public:
  [[nodiscard]] static HRESULT CreateInstance(IMCLLVideoDecoder** out, const platform::codecsdk::McVideoFormat* format,
                                              UINT flags, IMCLLDemuxerCallback* source, IRovaLogger* logger);
  CMCLLMpegDecoder(IMCLLDemuxerCallback* source, IRovaLogger* logger);

 protected:
  platform::codecsdk::BufferStream* CreateSdkDecoder(const platform::codecsdk::McCallbacks* callbacks) override;
  const wchar_t* ClassName() const override { return L"CMCLLMpegDecoder"; }
  void ParseActualVideoInfo() override;
};

// H.264 and HEVC read the colour description, range, chroma format and bit
// depth from the decoder's copy of the sequence parameter set.
class CMCLLParameterSetDecoder : public CMCLLVideoDecoderBase {
 protected:
  using CMCLLVideoDecoderBase::CMCLLVideoDecoderBase;
  void ParseActualVideoInfo() override;
  virtual SequenceParameterSet ParseUnit(std::span<const std::uint8_t> unit) const = 0;
  virtual void ReadFormat(const SequenceParameterSet& sps, INT* chromaFormat, INT* bitDepth) = 0;
};

class CMCLLH264Decoder final : public CMCLLParameterSetDecoder {
 public:
  [[nodiscard]] static HRESULT CreateInstance(IMCLLVideoDecoder** out, const platform::codecsdk::McVideoFormat* format,
                                              UINT flags, IMCLLDemuxerCallback* source, IRovaLogger* logger);
  CMCLLH264Decoder(IMCLLDemuxerCallback* source, IRovaLogger* logger);

 protected:
  platform::codecsdk::BufferStream* CreateSdkDecoder(const platform::codecsdk::McCallbacks* callbacks) override;
  const wchar_t* ClassName() const override { return L"CMCLLH264Decoder"; }
  SequenceParameterSet ParseUnit(std::span<const std::uint8_t> unit) const override;
  void ReadFormat(const SequenceParameterSet& sps, INT* chromaFormat, INT* bitDepth) override;
};

class CMCLLHevcDecoder final : public CMCLLParameterSetDecoder {
 public:
  [[nodiscard]] static HRESULT CreateInstance(IMCLLVideoDecoder** out, const platform::codecsdk::McVideoFormat* format,
                                              UINT flags, IMCLLDemuxerCallback* source, IRovaLogger* logger);
  CMCLLHevcDecoder(IMCLLDemuxerCallback* source, IRovaLogger* logger);

 protected:
  platform::codecsdk::BufferStream* CreateSdkDecoder(const platform::codecsdk::McCallbacks* callbacks) override;
  const wchar_t* ClassName() const override { return L"CMCLLHevcDecoder"; }
  SequenceParameterSet ParseUnit(std::span<const std::uint8_t> unit) const override;
  void ReadFormat(const SequenceParameterSet& sps, INT* chromaFormat, INT* bitDepth) override;
};

// The shared creation steps: log, construct, start the thread, hand out.
template <typename Decoder>
[[nodiscard]] HRESULT CreateMCLLVideoDecoder(IMCLLVideoDecoder** out, const platform::codecsdk::McVideoFormat* format,
                                             IMCLLDemuxerCallback* source, IRovaLogger* logger, const wchar_t* name) {
  const CRovaLog log(logger);
  log.Info(L"%s::CreateInstance()", name);
  if (!out || !format || !source) return E_POINTER;
  const HRESULT hr = platform::CreateComObject<Decoder>(
      out, [format](Decoder& decoder) { return decoder.StartDecodeThread(format); }, source, logger);
  if (hr == E_OUTOFMEMORY) log.Error(L"new %s() exception", name);
  return hr;
}
