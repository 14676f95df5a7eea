#pragma once
// Filling the queues' pooled samples: a pooled sample owns its buffer and
// grows it, keeping what it holds, when a larger piece arrives.

#include <cstdint>
#include <memory>

#include "common/media/MediaData.h"

// A pooled sample with a buffer of size bytes (at least 1); null without memory.
std::unique_ptr<UMC::MediaData> MakePoolSample(std::uint64_t size);

// Appends the piece's data after the target's; false without memory.
[[nodiscard]] bool AppendPiece(UMC::MediaData& target, const UMC::MediaData& piece);

// The piece's frame type when it is one of the five known, else 0.
std::int32_t KnownFrameType(std::int32_t type);
