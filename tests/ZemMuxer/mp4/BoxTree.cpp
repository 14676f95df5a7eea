/*
 * Walks MP4 bytes and lists every box by path, offset and size, so that tests can look boxes up.
 * ReadBoxTree starts Read on the whole buffer, and Read calls itself for boxes named in
 * Containers. A box is listed before its children and siblings keep their order in the file, so
 * At(path)[i] is the i-th such box.
 */
#include "BoxTree.h"

#include <map>

namespace {

// The bytes between a container's header and its first child.
const std::map<std::string, std::uint64_t>& Containers() {
  static const std::map<std::string, std::uint64_t> containers = {
      {"moov", 0}, {"trak", 0}, {"edts", 0}, {"mdia", 0},  {"minf", 0},  {"dinf", 0},
      {"stbl", 0}, {"udta", 0}, {"mvex", 0}, {"moof", 0},  {"traf", 0},  {"gmhd", 0},
      {"tref", 0}, {"stsd", 8}, {"dref", 8}, {"avc1", 78}, {"mp4v", 78}, {"mp4a", 28}};
  return containers;
}

std::uint64_t ReadU32(const std::vector<std::uint8_t>& bytes, std::uint64_t at) {
  // Reads big-endian without a bounds check; Read makes sure that 8 bytes remain first.
  return (std::uint64_t{bytes[at]} << 24) | (std::uint64_t{bytes[at + 1]} << 16) | (std::uint64_t{bytes[at + 2]} << 8) |
         bytes[at + 3];
}

void Read(const std::vector<std::uint8_t>& bytes, std::uint64_t from, std::uint64_t to, const std::string& parent,
          BoxTree& tree) {
  std::uint64_t at = from;
  while (at < to) {
    if (to - at < 8) {
      tree.consistent = false;
      return;
    }
    const std::uint64_t size = ReadU32(bytes, at);
    const std::string type(bytes.begin() + static_cast<std::ptrdiff_t>(at + 4),
                           bytes.begin() + static_cast<std::ptrdiff_t>(at + 8));
    // A size below 8 could not cover the header, and 0 would keep the loop in place for ever. The
    // special sizes 0 and 1 therefore count as inconsistent.
    if (size < 8 || size > to - at) {
      tree.consistent = false;
      return;
    }
    const std::string path = parent.empty() ? type : parent + "/" + type;
    tree.boxes.push_back({path, at, size});
    const auto container = Containers().find(type);
    // Children of stsd, for example, start at + 16: 8 header bytes, then 8 of version, flags and
    // entry count.
    if (container != Containers().end()) Read(bytes, at + 8 + container->second, at + size, path, tree);
    at += size;
  }
}

}  // namespace

std::vector<BoxEntry> BoxTree::At(const std::string& path) const {
  std::vector<BoxEntry> found;
  for (const BoxEntry& box : boxes) {
    if (box.path == path) found.push_back(box);
  }
  return found;
}

std::vector<std::uint8_t> BoxTree::Bytes(const std::vector<std::uint8_t>& file, const std::string& path) const {
  const std::vector<BoxEntry> found = At(path);
  if (found.empty()) return {};
  return std::vector<std::uint8_t>(file.begin() + static_cast<std::ptrdiff_t>(found[0].offset),
                                   file.begin() + static_cast<std::ptrdiff_t>(found[0].offset + found[0].size));
}

BoxTree ReadBoxTree(const std::vector<std::uint8_t>& bytes) {
  BoxTree tree;
  Read(bytes, 0, bytes.size(), "", tree);
  return tree;
}
