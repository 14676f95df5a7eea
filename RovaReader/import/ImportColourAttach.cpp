/*
 * Copies the colour facts a stream states into the reader's video info and keeps the same values
 * in a DecodedColourLine for the log. AttachImportColour fills the colour fields of that line;
 * SetDecodedFormat then logs the line and chooses the FourCC from its chroma format and depth, so
 * the line has to be complete before that call.
 */
#include "RovaReader/import/ImportColourAttach.h"

#include "RovaReader/videoformat/VideoFormatDerivation.h"
#include "platform/com/ComPtr.h"

void AttachImportColour(const platform::codecsdk::ImportColourInfo& colour, IRovaVideoInfo* info, const CRovaLog& log,
                        DecodedColourLine* line) {
  if (colour.described) {
    platform::ComPtr<IRovaVideoColorDescriptionInfo> description;
    // The line changes only once the description object exists, so a failed creation leaves both
    // info and the line as they were.
    if (SUCCEEDED(CreateRovaVideoColorDescriptionInfo(description.ReleaseAndGetAddressOf(), log.Get()))) {
      description->SetColorPrimaries(colour.primaries);
      description->SetTransferCharacteristics(colour.transfer);
      description->SetMatrixCoefficients(colour.matrix);
      info->SetColorDescriptionInfo(description.Get());
      line->primaries = colour.primaries;
      line->transfer = colour.transfer;
      line->matrix = colour.matrix;
    }
  }
  // A range is attached only where the video signal type is present.
  if (colour.rangeGiven) {
    platform::ComPtr<IRovaVideoRangeInfo> range;
    if (SUCCEEDED(CreateRovaVideoRangeInfo(range.ReleaseAndGetAddressOf(), log.Get()))) {
      range->SetRange(colour.fullRange ? 1 : 0);
      info->SetRangeInfo(range.Get());
      line->fullRange = colour.fullRange ? 1 : 0;
    }
  }
}

INT ImportBitDepth(const platform::codecsdk::ImportColourInfo& colour, bool hevc) {
  // The conditional binds last, so the whole test picks the depth: 12 with hevc false gives 8.
  return colour.bitDepth == 10 || (hevc && colour.bitDepth == 12) ? colour.bitDepth : 8;
}

void SetDecodedFormat(IRovaVideoInfo* info, const CRovaLog& log, const DecodedColourLine& line) {
  info->SetChromaFormat(line.colourFormat);
  info->SetBitDepth(line.bitDepth);
  LogDecodedColour(log, line);
  const UINT fourCC = ChooseNativeFourCC(line.colourFormat, line.bitDepth);
  (void)info->SetFourCC(fourCC);  // every native format is in the table
  LogNativeCodec(log, fourCC);
}
