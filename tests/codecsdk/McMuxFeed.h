#pragma once
// What the multiplexer stand-ins' tests feed them with and write into: a
// buffer stream that keeps the output in memory, FIFO pairs, and a unit
// copied into a FIFO and announced.

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/codecsdk/FifoBuf.h"
#include "platform/codecsdk/Mp4Mux.h"

struct MemoryOutput {
  platform::codecsdk::BufferStream stream{};
  std::string bytes;
  std::size_t position = 0;

  MemoryOutput() {
    stream.implementation = this;
    stream.copy = [](platform::codecsdk::BufferStream* s, std::uint8_t* data, std::uint32_t size) -> std::uint32_t {
      auto* self = static_cast<MemoryOutput*>(s->implementation);
      if (self->bytes.size() < self->position + size) self->bytes.resize(self->position + size);
      std::memcpy(self->bytes.data() + self->position, data, size);
      self->position += size;
      return size;
    };
    stream.auxInfo = [](platform::codecsdk::BufferStream* s, std::uint32_t, std::uint32_t id, void* data,
                        std::uint32_t) -> std::uint32_t {
      auto* self = static_cast<MemoryOutput*>(s->implementation);
      if (id == 0xF00010) {
        std::int64_t to = 0;
        std::memcpy(&to, data, sizeof to);
        self->position = static_cast<std::size_t>(to);
      }
      return 0;
    };
    stream.done = [](platform::codecsdk::BufferStream*, int) {};
  }
};

struct FifoFree {
  void operator()(FifoBuf* fifo) const { free_fifo_buf(fifo); }
};
using Fifo = std::unique_ptr<FifoBuf, FifoFree>;

// Copies a unit into the FIFO and announces it; the multiplexer's answer.
inline std::uint32_t Push(FifoBuf* fifo, std::int64_t time, const std::vector<std::uint8_t>& unit,
                          bool lengthPrefixed = false) {
  std::uint8_t* room = fifo->write.request(&fifo->write, static_cast<std::uint32_t>(unit.size()));
  if (!room) return 0xFFFFFFFF;
  std::memcpy(room, unit.data(), unit.size());
  fifo->write.confirm(&fifo->write, static_cast<std::uint32_t>(unit.size()));
  platform::codecsdk::McMuxUnitInfo info{};
  info.start = time;
  info.length = static_cast<std::uint32_t>(unit.size());
  info.timeValid = 1;
  info.lengthPrefixed = lengthPrefixed ? 1 : 0;
  return fifo->write.auxInfo(&fifo->write, 0, platform::codecsdk::McMuxUnitCode, &info, sizeof info);
}
