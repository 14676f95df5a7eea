#include "RovaReader/hardwaredecoders/HardwareDecodedFormat.h"

#include "RovaReader/delivery/DecodedFormatLog.h"

void SetHardwareDecodedLayout(const CRovaLog& log, IRovaVideoInfo& format, IRovaVideoColorDescriptionInfo* colour,
                              const HardwareDecodedLayout& layout) {
  format.SetChromaFormat(layout.colourFormat);
  format.SetBitDepth(layout.depth);
  LogDecodedColour(log, {colour ? colour->GetColorPrimaries() : -1, colour ? colour->GetTransferCharacteristics() : -1,
                         colour ? colour->GetMatrixCoefficients() : -1, layout.colourFormat, layout.depth,
                         layout.fullRange ? 1 : 0});
  format.SetFourCC(layout.native);
  LogNativeCodec(log, layout.native);
}
