/*
 * Opens the codec SDK's MPEG, H.264 and HEVC decoders and records the format that the opened
 * decoder really delivers. Each CreateInstance names its own class to the shared creation
 * template, which builds the object and starts its thread; CreateSdkDecoder supplies the SDK
 * object. ParseActualVideoInfo then updates videoInfo_ and writes one colour line to the log.
 * H.264 and HEVC share that step and differ in two hooks, ParseUnit for the syntax of the
 * parameter set and ReadFormat for the depths they accept.
 */
#include "RovaReader/softwaredecoders/CMCLLVideoDecoders.h"

#include "RovaReader/delivery/DecodedFormatLog.h"
#include "RovaReader/videoformat/SequenceParameterSet.h"
#include "common/media/NalUnits.h"

namespace codecsdk = platform::codecsdk;

namespace {

// What the colour line reports when the stream attaches nothing.
constexpr INT kUnknownColour = -1;

// Passes on the codes 1 to 3 (4:2:0, 4:2:2, 4:4:4) and turns the rest into -1, so monochrome (0)
// also comes out as -1.
INT KnownChromaFormat(int chromaFormatIdc) {
  return chromaFormatIdc >= 1 && chromaFormatIdc <= 3 ? chromaFormatIdc : -1;
}

}  // namespace

HRESULT CMCLLMpegDecoder::CreateInstance(IMCLLVideoDecoder** out, const codecsdk::McVideoFormat* format, UINT,
                                         IMCLLDemuxerCallback* source, IRovaLogger* logger) {
  return CreateMCLLVideoDecoder<CMCLLMpegDecoder>(out, format, source, logger, L"CMCLLMpegDecoder");
}

CMCLLMpegDecoder::CMCLLMpegDecoder(IMCLLDemuxerCallback* source, IRovaLogger* logger)
    : CMCLLVideoDecoderBase(RovaVideo_Mpeg, source, logger) {}

codecsdk::BufferStream* CMCLLMpegDecoder::CreateSdkDecoder(const codecsdk::McCallbacks* callbacks) {
  codecsdk::BufferStream* decoder = codecsdk::createDecoderMPEG(callbacks, 0, 0);
  if (!decoder) log_.Error(L"createDecoderMPEG() failed");
  return decoder;
}

void CMCLLMpegDecoder::ParseActualVideoInfo() {
  log_.Info(L"%s::ParseActualVideoInfo()", ClassName());
  ApplyDecoderAspectRatio();
  // No parameter set is read for MPEG, so the colour codes stay unknown while chroma format 1
  // (4:2:0), 8 bits and range 0 are fixed values.
  LogDecodedColour(log_, {kUnknownColour, kUnknownColour, kUnknownColour, 1, 8, 0});
  ApplyNativeFormat(1, 8);
}

void CMCLLParameterSetDecoder::ParseActualVideoInfo() {
  log_.Info(L"%s::ParseActualVideoInfo()", ClassName());
  ApplyDecoderAspectRatio();
  // These defaults are what gets logged and applied when the SDK has no parameter set to give:
  // 4:2:0, 8 bits, unknown colours, range 0.
  INT chromaFormat = 1;
  INT bitDepth = 8;
  INT primaries = kUnknownColour;
  INT transfer = kUnknownColour;
  INT matrix = kUnknownColour;
  INT fullRange = 0;
  const codecsdk::McParameterSetCopy* copy = nullptr;
  // The command returns 0 on success and fills in a pointer, hence the size of the pointer and not
  // of the record. The pointer is tested as well because it is dereferenced next.
  if (SendCommand(codecsdk::kVideoGetParameterSet, 0, static_cast<void*>(&copy), sizeof copy) == 0 && copy) {
    // Inside a NAL unit the bytes 00 00 01 travel as 00 00 03 01. The extra 03 has to go before
    // parsing, or every bit field after it would be read from the wrong place.
    const std::vector<std::uint8_t> unit = UnescapeNalUnit({copy->unit, copy->size});
    const SequenceParameterSet sps = ParseUnit(unit);
    // The three codes count only if both flags are set. The locals change only once the info
    // object exists, so the log line shows what videoInfo_ was given.
    if (sps.vuiPresent && sps.colourDescriptionPresent) {
      platform::ComPtr<IRovaVideoColorDescriptionInfo> colour;
      if (SUCCEEDED(CreateRovaVideoColorDescriptionInfo(colour.ReleaseAndGetAddressOf(), log_.Get()))) {
        colour->SetColorPrimaries(sps.colourPrimaries);
        colour->SetTransferCharacteristics(sps.transferCharacteristics);
        colour->SetMatrixCoefficients(sps.matrixCoefficients);
        videoInfo_->SetColorDescriptionInfo(colour.Get());
        primaries = sps.colourPrimaries;
        transfer = sps.transferCharacteristics;
        matrix = sps.matrixCoefficients;
      }
    }
    // Tested apart from the colour description, since a stream may state its range and leave the
    // colours out.
    if (sps.vuiPresent && sps.videoSignalTypePresent) {
      platform::ComPtr<IRovaVideoRangeInfo> range;
      if (SUCCEEDED(CreateRovaVideoRangeInfo(range.ReleaseAndGetAddressOf(), log_.Get()))) {
        range->SetRange(sps.videoFullRange);
        videoInfo_->SetRangeInfo(range.Get());
        fullRange = sps.videoFullRange;
      }
    }
    // Needs no VUI. It overwrites both defaults, so the chroma format can become -1 from here on.
    ReadFormat(sps, &chromaFormat, &bitDepth);
  }
  LogDecodedColour(log_, {primaries, transfer, matrix, chromaFormat, bitDepth, fullRange});
  ApplyNativeFormat(chromaFormat, bitDepth);
}

HRESULT CMCLLH264Decoder::CreateInstance(IMCLLVideoDecoder** out, const codecsdk::McVideoFormat* format, UINT,
                                         IMCLLDemuxerCallback* source, IRovaLogger* logger) {
  return CreateMCLLVideoDecoder<CMCLLH264Decoder>(out, format, source, logger, L"CMCLLH264Decoder");
}

CMCLLH264Decoder::CMCLLH264Decoder(IMCLLDemuxerCallback* source, IRovaLogger* logger)
    : CMCLLParameterSetDecoder(RovaVideo_H264, source, logger) {}

codecsdk::BufferStream* CMCLLH264Decoder::CreateSdkDecoder(const codecsdk::McCallbacks* callbacks) {
  codecsdk::BufferStream* decoder = codecsdk::createDecoderAVC(callbacks, 0, 0);
  if (!decoder) log_.Error(L"createDecoderAVC() failed");
  return decoder;
}

SequenceParameterSet CMCLLH264Decoder::ParseUnit(std::span<const std::uint8_t> unit) const {
  return ParseH264SequenceParameterSet(unit);
}

// Only 10-bit luma is told apart from the rest: an offset of 2 gives 10, any other offset gives 8.
void CMCLLH264Decoder::ReadFormat(const SequenceParameterSet& sps, INT* chromaFormat, INT* bitDepth) {
  *chromaFormat = KnownChromaFormat(sps.chromaFormatIdc);
  *bitDepth = sps.bitDepthLumaMinus8 == 2 ? 10 : 8;
}

HRESULT CMCLLHevcDecoder::CreateInstance(IMCLLVideoDecoder** out, const codecsdk::McVideoFormat* format, UINT,
                                         IMCLLDemuxerCallback* source, IRovaLogger* logger) {
  return CreateMCLLVideoDecoder<CMCLLHevcDecoder>(out, format, source, logger, L"CMCLLHevcDecoder");
}

CMCLLHevcDecoder::CMCLLHevcDecoder(IMCLLDemuxerCallback* source, IRovaLogger* logger)
    : CMCLLParameterSetDecoder(RovaVideo_Hevc, source, logger) {}

codecsdk::BufferStream* CMCLLHevcDecoder::CreateSdkDecoder(const codecsdk::McCallbacks* callbacks) {
  codecsdk::BufferStream* decoder = codecsdk::createDecoderHEVC(callbacks, 0, 0);
  if (!decoder) log_.Error(L"createDecoderHEVC() failed");
  return decoder;
}

SequenceParameterSet CMCLLHevcDecoder::ParseUnit(std::span<const std::uint8_t> unit) const {
  return ParseHevcSequenceParameterSet(unit);
}

void CMCLLHevcDecoder::ReadFormat(const SequenceParameterSet& sps, INT* chromaFormat, INT* bitDepth) {
  *chromaFormat = KnownChromaFormat(sps.chromaFormatIdc);
  // Depths of 10 and 12 are kept and others fall back to 8: an offset of 4 gives 12, while an
  // offset of 1 gives 9 and is reported as 8.
  const int depth = sps.bitDepthLumaMinus8 + 8;
  *bitDepth = depth == 10 || depth == 12 ? depth : 8;
}
