#pragma once
// Writes access units into a stream's write face the way a demuxer does:
// the bytes through the copy call, then the records as auxiliary
// information.

#include <cstdint>
#include <vector>

#include "TeskRemuxer/streams/CEsStream.h"
#include "TeskRemuxer/streams/DemuxRecords.h"

inline SAMPLE_INFO MakeSample(std::int64_t start, std::int64_t stop, std::uint32_t size, bool valid) {
  SAMPLE_INFO sample{};
  sample.rtStart = start;
  sample.rtStop = stop;
  sample.cbSize = size;
  sample.bTimeValid = valid ? 1 : 0;
  sample.reserved22[0] = 0x5A;  // carried along untouched
  return sample;
}

inline DMUX_CHUNK_INFO MakeChunk(std::uint32_t length, std::uint32_t flags) {
  DMUX_CHUNK_INFO chunk{};
  chunk.length = length;
  chunk.flags = flags;
  return chunk;
}

inline void WriteBytes(CEsStream& stream, std::vector<std::uint8_t> bytes) {
  platform::codecsdk::BufferStream* face = stream.WriteFace();
  face->copy(face, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

template <typename Record>
std::uint32_t WriteRecord(CEsStream& stream, std::uint32_t identifier, Record record,
                          std::uint32_t size = sizeof(Record)) {
  platform::codecsdk::BufferStream* face = stream.WriteFace();
  return face->auxInfo(face, 0, identifier, &record, size);
}
