/*
 * Formats a decoder's colour description and its FourCC as info lines in the log it is given.
 */
#include "RovaReader/delivery/DecodedFormatLog.h"

void LogDecodedColour(const CRovaLog& log, const DecodedColourLine& line) {
  log.Info(
      L"color primaries : %d, transfer characteristics : %d, matrix coefficients : %d, color format : %d, color "
      L"depth : %d, is full range : %d",
      line.primaries, line.transfer, line.matrix, line.colourFormat, line.bitDepth, line.fullRange ? 1 : 0);
}

// The lowest byte is the first character: 0x3231564E prints as NV12.
void LogNativeCodec(const CRovaLog& log, UINT fourCC) {
  log.Info(L"native codec : %c%c%c%c", static_cast<wchar_t>(fourCC & 0xFF), static_cast<wchar_t>((fourCC >> 8) & 0xFF),
           static_cast<wchar_t>((fourCC >> 16) & 0xFF), static_cast<wchar_t>(fourCC >> 24));
}
