#pragma once
// A RIFF walker for the AVI tests: every chunk and list of a file in file
// order, with its offset, so a test states where each one must stand.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct RiffChunk {
  std::string id;  // a list's is "LIST:movi", a RIFF part's "RIFF:AVIX"
  std::uint64_t offset;
  std::uint32_t size;
  int depth;
};

// Stops at the first chunk that claims more than the bytes left.
std::vector<RiffChunk> WalkRiff(const std::vector<std::uint8_t>& file);
std::uint32_t ReadU32(const std::vector<std::uint8_t>& file, std::uint64_t at);
std::uint64_t ReadU64(const std::vector<std::uint8_t>& file, std::uint64_t at);
// The chunks with that id, in order.
std::vector<RiffChunk> Find(const std::vector<RiffChunk>& chunks, const std::string& id);
