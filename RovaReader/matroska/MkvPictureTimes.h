#pragma once
// When the pictures of a Matroska or WebM file are shown: the block times of
// its first video track, read at open from the element headers of its
// clusters without the blocks' data. Media Foundation's source reader keeps
// no such index, and a pause in the time stamps can only be placed from it.

#include <cstdint>
#include <vector>

#include "platform/codecsdk/records/ExternalIo.h"
#include "platform/win/Types.h"

// Blocks read beyond this (of every track) leave a file without the index,
// as a transport stream of more packets is read without one.
inline constexpr std::size_t kMostIndexedMkvBlocks = 4'000'000;

// The times in 100 ns units from the file's time zero, in presentation
// order, of the video blocks the file holds whole. Empty when the file's
// elements cannot be read before its first cluster, a video block laces
// several frames, or the file holds more than kMostIndexedMkvBlocks blocks.
std::vector<std::int64_t> ReadMkvPictureTimes(const platform::codecsdk::ExternalIo& io, const wchar_t* path);
