#pragma once
// A byte FIFO handed to the codec SDK's stream parsers as a pair of
// buffer-stream records: the parser writes one elementary stream into the
// write side, the demuxer takes whole samples from the read side.
//
// The storage is a ring [lo, hi) behind a look-ahead margin [0, lo) of
// chunk - 1 bytes. A run that wraps around the ring end is made contiguous
// in the margin, so a request of up to the margin size always gets one
// pointer into the storage, without a copy whenever the run is contiguous.

#include <cstdint>

#include "platform/codecsdk/records/BufferStream.h"

struct FifoRing {
  std::uint8_t* storage;
  std::uint64_t allocated;
  std::uint64_t elementSize;
  std::uint32_t lo;       // ring start, the margin size
  std::uint32_t rd;       // read position; rd == wr means empty
  std::uint32_t wr;       // write position
  std::uint32_t hi;       // ring end
  std::uint32_t pending;  // start of the region last handed out for writing
};

struct FifoBuf {
  platform::codecsdk::BufferStream write;
  platform::codecsdk::BufferStream read;
  FifoRing* ring;
};

// Null when size < chunk or memory is short.
FifoBuf* new_fifo_buf(std::uint32_t size, std::uint32_t chunk);
void free_fifo_buf(FifoBuf* fifo);
