#pragma once
// Makes the demuxer of a probed container for the low-level reader; open
// flag RovaOpen_TimeAddressed picks the time-addressed class of the family.

#include <functional>

#include "RovaReader/contract/MCLLDemuxer.h"

using MCLLDemuxerFactory = std::function<HRESULT(UINT container, UINT flags, IRovaLogger* logger, IMCLLDemuxer** out)>;

// Whether the low-level reader has a demuxer family for a container code.
bool IsMCLLContainer(UINT container);

// The engine's demuxers; ROVA_E_NOT_SUPPORTED for a family whose demuxer is
// not built into this engine.
[[nodiscard]] HRESULT CreateMCLLDemuxer(UINT container, UINT flags, IRovaLogger* logger, IMCLLDemuxer** out);
