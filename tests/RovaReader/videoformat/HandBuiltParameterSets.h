#pragma once
// Sequence parameter sets written bit by bit, for the parts of the syntax
// that the encoders at hand leave out.

#include "FfmpegPictures.h"

// The unit as a stream carries it: start code, emulation prevention.
Bytes InStream(const Bytes& unit);

// H.264 High 4:4:4 at 12 bits with scaling matrices in the set, picture
// order count type 1, field coding, cropping and a VUI with sample aspect
// indicator 14, limited range and colour 1/14/1.
Bytes H264HighFourFourFour();

// HEVC with three sub-layers, a conformance window, explicit scaling lists,
// PCM, short-term sets predicted from earlier ones, long-term pictures and a
// VUI with sample aspect 4:3, full range and colour 9/18/9; 4:4:4 at 10 bits.
Bytes HevcWithEverySkippedPart();

// A short H.264 set of the profile with the given chroma format and luma
// depth (both written only for the High family), no VUI.
Bytes H264Plain(int profileIdc, int chromaFormatIdc, int bitDepthLumaMinus8);
