/*
 * Walks an Annex-B buffer unit by unit, parses the sequence parameter sets it meets and copies
 * their findings into the caller's video info. The two exported functions differ only in the
 * standard they pass to ParseParameterSets, which selects the header test and the parser. Format,
 * aspect ratio and colour are applied in separate steps, gated by flags the parser sets, so a set
 * that ends early still contributes the groups it delivered. Where several sets carry the same
 * value, the later one is applied last.
 */
#include "RovaReader/videoformat/ParameterSets.h"

#include <cstdint>
#include <span>
#include <vector>

#include "RovaReader/videoformat/SequenceParameterSet.h"
#include "RovaReader/videoformat/VideoFormatDerivation.h"
#include "common/log/RovaLog.h"
#include "common/media/NalUnits.h"
#include "platform/com/Boundary.h"
#include "platform/com/ComPtr.h"

namespace {

constexpr std::uint8_t kH264SequenceParameterSet = 7;
constexpr std::uint8_t kHevcSequenceParameterSet = 33;

enum class Standard { H264, Hevc };

// The unit type sits in different bits of the first header byte: the low five for H.264 (0x67 &
// 0x1F = 7), the six above the lowest for HEVC (0x42 >> 1 = 33).
bool IsSequenceParameterSet(Standard standard, std::uint8_t header) {
  if (standard == Standard::H264) return (header & 0x1F) == kH264SequenceParameterSet;
  return ((header >> 1) & 0x3F) == kHevcSequenceParameterSet;
}

// The native format of an H.264 High-family stream: P010 carries every
// depth above 8, as the decoders deliver it.
void ApplyFormat(const CRovaLog& log, const SequenceParameterSet& sps, IRovaVideoInfo& info) {
  // Zero (monochrome) and values above 3 become 1, which is 4:2:0, the sampling of both NV12 and
  // P010.
  const int chroma = sps.chromaFormatIdc >= 1 && sps.chromaFormatIdc <= 3 ? sps.chromaFormatIdc : 1;
  UINT fourCC = VideoFourCC_NV12;
  int depth = 8;
  // The field holds the depth less 8, so 2 gives 10 bits, 4 gives 12 and 8 gives 16.
  switch (sps.bitDepthLumaMinus8) {
    case 2:
    case 4:
    case 8:
      fourCC = VideoFourCC_P010;
      depth = 8 + sps.bitDepthLumaMinus8;
      break;
    default:
      break;
  }
  (void)info.SetFourCC(fourCC);  // NV12 or P010, both in the table
  info.SetChromaFormat(chroma);
  info.SetBitDepth(depth);
  log.Info(L"native codec : %c%c%c%c", INT(fourCC & 0xFF), INT(fourCC >> 8 & 0xFF), INT(fourCC >> 16 & 0xFF),
           INT(fourCC >> 24));
  log.Info(L"color format : %d, color depth : %d", chroma, depth);
}

void ApplyAspectRatio(const SequenceParameterSet& sps, IRovaVideoInfo& info) {
  if (!sps.aspectRatioInfoPresent) return;
  RovaRatio ratio{};
  // Without an answer for the frame size the ratio already held stays, as it
  // does for the 0 : 1 of a picture without width, which the record refuses.
  if (AspectRatioFromIndicator(sps.aspectRatioIdc, info.GetWidth(), info.GetHeight(), &ratio, sps.sarWidth,
                               sps.sarHeight) == 0)
    (void)info.SetDisplayAspectRatio(RovaMakePair(static_cast<UINT>(ratio.x), static_cast<UINT>(ratio.y)));
}

// The locals take the stream's values only once a record was created and handed over, so the log
// line shows what was applied. A -1 there means no colour description reached the info.
void ApplyColour(const CRovaLog& log, IRovaLogger* logger, const SequenceParameterSet& sps, IRovaVideoInfo& info) {
  INT range = 0;
  INT primaries = -1;
  INT transfer = -1;
  INT matrix = -1;
  if (sps.videoSignalTypePresent) {
    platform::ComPtr<IRovaVideoRangeInfo> record;
    if (SUCCEEDED(CreateRovaVideoRangeInfo(record.ReleaseAndGetAddressOf(), logger))) {
      record->SetRange(sps.videoFullRange);
      info.SetRangeInfo(record.Get());
      range = sps.videoFullRange;
    }
  }
  if (sps.colourDescriptionPresent) {
    platform::ComPtr<IRovaVideoColorDescriptionInfo> record;
    if (SUCCEEDED(CreateRovaVideoColorDescriptionInfo(record.ReleaseAndGetAddressOf(), logger))) {
      record->SetColorPrimaries(sps.colourPrimaries);
      record->SetTransferCharacteristics(sps.transferCharacteristics);
      record->SetMatrixCoefficients(sps.matrixCoefficients);
      info.SetColorDescriptionInfo(record.Get());
      primaries = sps.colourPrimaries;
      transfer = sps.transferCharacteristics;
      matrix = sps.matrixCoefficients;
    }
  }
  log.Info(L"color primaries : %d, transfer characteristics : %d, matrix coefficients : %d, is full range : %d",
           primaries, transfer, matrix, range);
}

HRESULT ParseParameterSets(Standard standard, IRovaLogger* logger, const BYTE* data, INT length,
                           IRovaVideoInfo* videoInfo) {
  // Missing input counts as nothing to apply, not as an error. The length test also keeps the cast
  // below from turning a negative length into a huge size.
  if (!data || length <= 0 || !videoInfo) return S_OK;
  return platform::GuardResult([&] {
    const CRovaLog log(logger);
    const std::span<const std::uint8_t> stream(data, static_cast<std::size_t>(length));
    NalUnitSpan unit;
    for (std::size_t offset = 0; FindNextNalUnit(stream, offset, unit); offset = unit.next) {
      if (unit.length == 0 || !IsSequenceParameterSet(standard, stream[unit.start])) continue;
      // The parsers start at fixed bit positions and read on from there, so the emulation
      // prevention bytes must be gone first: one left in would shift the fields after it by eight
      // bits.
      const std::vector<std::uint8_t> payload = UnescapeNalUnit(stream.subspan(unit.start, unit.length));
      const SequenceParameterSet sps =
          standard == Standard::H264 ? ParseH264SequenceParameterSet(payload) : ParseHevcSequenceParameterSet(payload);
      if (!sps.complete) log.Warn(L"sequence parameter set ends early (%zu bytes)", payload.size());
      // The HEVC parser sets hasFormat as well, but only H.264 changes the info's FourCC, chroma
      // format and depth here.
      if (standard == Standard::H264 && sps.hasFormat) ApplyFormat(log, sps, *videoInfo);
      if (!sps.vuiPresent) continue;
      ApplyAspectRatio(sps, *videoInfo);
      ApplyColour(log, logger, sps, *videoInfo);
    }
    return S_OK;
  });
}

}  // namespace

HRESULT ParseH264ParameterSets(IRovaLogger* logger, const BYTE* data, INT length, IRovaVideoInfo* videoInfo) {
  return ParseParameterSets(Standard::H264, logger, data, length, videoInfo);
}

HRESULT ParseHevcParameterSets(IRovaLogger* logger, const BYTE* data, INT length, IRovaVideoInfo* videoInfo) {
  return ParseParameterSets(Standard::Hevc, logger, data, length, videoInfo);
}
