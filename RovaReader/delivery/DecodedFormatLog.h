#pragma once
// The two log lines every video decoder writes once it knows its output:
// the colour description with the chroma format and depth, and the
// stream's own FourCC.

#include "common/log/RovaLog.h"

struct DecodedColourLine {
  int primaries;
  int transfer;
  int matrix;
  int colourFormat;
  int bitDepth;
  int fullRange;
};

void LogDecodedColour(const CRovaLog& log, const DecodedColourLine& line);
void LogNativeCodec(const CRovaLog& log, UINT fourCC);
