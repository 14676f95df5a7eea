#pragma once
// The colour facts the import library read from a video stream, attached
// to the reader's video info: the colour description and the range, each
// only where the stream states it, the bit depth the reader decodes to, and
// the chroma format, depth and FourCC that follow. Stateless; any thread.

#include "RovaReader/delivery/DecodedFormatLog.h"
#include "RovaVideoInfo.h"
#include "common/log/RovaLog.h"
#include "platform/codecsdk/ImportApi.h"

// Attaches what colour states to info, and sets the primaries, transfer,
// matrix and range of line to what was attached (leaving the rest as it
// was).
void AttachImportColour(const platform::codecsdk::ImportColourInfo& colour, IRovaVideoInfo* info, const CRovaLog& log,
                        DecodedColourLine* line);

// 10 bits as stated, 12 bits for HEVC, 8 bits otherwise.
INT ImportBitDepth(const platform::codecsdk::ImportColourInfo& colour, bool hevc);

// Sets the chroma format and bit depth of line on info with the native
// FourCC they choose, and writes both decoded-format log lines.
void SetDecodedFormat(IRovaVideoInfo* info, const CRovaLog& log, const DecodedColourLine& line);
