#pragma once
// The search for the program association table (PID 0) nearest before a
// position in a transport-stream file, so that a cut begins where a player
// first learns the programs. The file is read backwards in blocks of 1000
// packets from the position, which must lie on a packet boundary; a unit
// without its sync byte ends the walk of its block and the search goes on
// with the block before. With 192-byte packets the sync byte follows the
// 4-byte time code that begins each unit.

#include <cstdint>
#include <string>

#include "common/log/TeskLog.h"

// S_OK with the offset of the PAT packet's unit; E_FAIL when none lies
// between the start of the file and position, or the file cannot be read.
[[nodiscard]] HRESULT SearchNearestPatFilePos(const CTeskLog& log, const std::wstring& path, std::int32_t packetSize,
                                              std::int64_t position, std::int64_t* found);
