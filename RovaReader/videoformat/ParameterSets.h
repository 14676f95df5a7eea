#pragma once
// Reads the sequence parameter sets of a stream's codec private data (an
// H.264 or HEVC Annex-B byte stream) into its video info: display aspect
// ratio, range and colour description, and for H.264 also the native FourCC,
// chroma format and bit depth. Every sequence parameter set is applied in
// turn. The video info must already hold the frame size. Stateless; any
// thread. Both return S_OK: a buffer without sequence parameter sets changes
// nothing.

#include "RovaLogger.h"
#include "RovaVideoInfo.h"

HRESULT ParseH264ParameterSets(IRovaLogger* logger, const BYTE* data, INT length, IRovaVideoInfo* videoInfo);
HRESULT ParseHevcParameterSets(IRovaLogger* logger, const BYTE* data, INT length, IRovaVideoInfo* videoInfo);
