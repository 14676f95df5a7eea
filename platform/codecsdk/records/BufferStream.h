#pragma once
// The codec SDK's buffer-stream record: one side of a byte stream that a
// parser writes into or a consumer reads from, as nine callbacks, a pointer
// kept null and an implementation pointer that each callback reaches
// through its record.

#include <cstdint>

namespace platform::codecsdk {

struct BufferStream {
  std::uint32_t (*usable)(BufferStream* stream);
  std::uint8_t* (*request)(BufferStream* stream, std::uint32_t bytes);
  std::uint32_t (*confirm)(BufferStream* stream, std::uint32_t bytes);
  std::uint32_t (*copy)(BufferStream* stream, std::uint8_t* data, std::uint32_t bytes);
  std::uint32_t (*chunkSize)(BufferStream* stream);
  std::uint32_t (*auxInfo)(BufferStream* stream, std::uint32_t offset, std::uint32_t identifier, void* data,
                           std::uint32_t size);
  std::uint32_t (*split)(BufferStream* stream);
  void (*done)(BufferStream* stream, int abort);
  void (*free)(BufferStream* stream);
  void* reserved10;
  void* implementation;
};

}  // namespace platform::codecsdk
