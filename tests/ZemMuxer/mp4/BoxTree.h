#pragma once
// The boxes of MP4 bytes as a list of paths ("moov/trak/mdia/hdlr") with
// their sizes, for tests. Containers are read into; every container must be
// filled exactly by its children, else the tree is not consistent.

#include <cstdint>
#include <string>
#include <vector>

struct BoxEntry {
  std::string path;
  std::uint64_t offset;
  std::uint64_t size;
};

struct BoxTree {
  std::vector<BoxEntry> boxes;
  bool consistent = true;

  // Every box at that path.
  std::vector<BoxEntry> At(const std::string& path) const;
  // The bytes of the first box at that path.
  std::vector<std::uint8_t> Bytes(const std::vector<std::uint8_t>& file, const std::string& path) const;
};

BoxTree ReadBoxTree(const std::vector<std::uint8_t>& bytes);
