/*
 * Flattens a RIFF file held in memory into a list of chunks in file order, going into the body of
 * each RIFF or LIST so that a list stands before its children, one level deeper. Tests look chunks
 * up by id in that list and read numbers at the offsets found.
 */
#include "RiffWalk.h"

#include <cstring>

namespace {

std::string FourCC(const std::vector<std::uint8_t>& file, std::uint64_t at) {
  return std::string(reinterpret_cast<const char*>(file.data() + at), 4);
}

void Walk(const std::vector<std::uint8_t>& file, std::uint64_t begin, std::uint64_t end, int depth,
          std::vector<RiffChunk>& out) {
  std::uint64_t at = begin;
  while (at + 8 <= end) {
    const std::string id = FourCC(file, at);
    const std::uint32_t size = ReadU32(file, at + 4);
    if (at + 8 + size > end) return;
    if ((id == "RIFF" || id == "LIST") && size >= 4) {
      out.push_back({id + ":" + FourCC(file, at + 8), at, size, depth});
      Walk(file, at + 12, at + 8 + size, depth + 1, out);
    } else {
      out.push_back({id, at, size, depth});
    }
    // An odd body is followed by a pad byte that its size leaves out: size 3 moves on by 8 + 3 + 1
    // = 12.
    at += 8 + size + (size & 1);
  }
}

}  // namespace

std::vector<RiffChunk> WalkRiff(const std::vector<std::uint8_t>& file) {
  std::vector<RiffChunk> out;
  Walk(file, 0, file.size(), 0, out);
  return out;
}

std::uint32_t ReadU32(const std::vector<std::uint8_t>& file, std::uint64_t at) {
  std::uint32_t value = 0;
  // A read that would pass the end gives 0, with no error.
  if (at + 4 <= file.size()) std::memcpy(&value, file.data() + at, 4);
  return value;
}

std::uint64_t ReadU64(const std::vector<std::uint8_t>& file, std::uint64_t at) {
  std::uint64_t value = 0;
  if (at + 8 <= file.size()) std::memcpy(&value, file.data() + at, 8);
  return value;
}

std::vector<RiffChunk> Find(const std::vector<RiffChunk>& chunks, const std::string& id) {
  std::vector<RiffChunk> found;
  for (const RiffChunk& chunk : chunks)
    if (chunk.id == id) found.push_back(chunk);
  return found;
}
