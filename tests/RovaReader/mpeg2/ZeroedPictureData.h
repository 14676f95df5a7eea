#pragma once
// Overwrites with zeros, in place, the picture data of the video packets
// that begin in the last third of an MPEG program stream, keeping every
// header: the pictures stored there can no longer be decoded, while their
// time stamps still give the stream its length.

#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline bool ZeroThePictureDataOfTheLastThird(const std::string& path) {
  std::vector<unsigned char> bytes;
  {
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::size_t cut = bytes.size() - bytes.size() / 3;
  bool zeroed = false;
  std::size_t at = 0;
  while (at + 6 <= bytes.size()) {
    if (bytes[at] != 0 || bytes[at + 1] != 0 || bytes[at + 2] != 1) {
      ++at;
      continue;
    }
    const unsigned code = bytes[at + 3];
    if (code == 0xBA) {
      // An MPEG-2 pack header, or the shorter MPEG-1 one.
      at += (bytes[at + 4] & 0xC0) == 0x40 ? 14 + (bytes.at(at + 13) & 0x07) : 12;
      continue;
    }
    if (code == 0xB9) {
      at += 4;
      continue;
    }
    const std::size_t end = at + 6 + (std::size_t{bytes[at + 4]} << 8 | bytes[at + 5]);
    if (end > bytes.size()) break;
    if ((code & 0xF0) == 0xE0 && at >= cut) {
      std::size_t data = at + 6;
      if ((bytes[data] & 0xC0) == 0x80) {
        data = at + 9 + bytes[at + 8];
      } else {
        // An MPEG-1 packet header: stuffing, buffer size, time stamps.
        while (data < end && bytes[data] == 0xFF) ++data;
        if (data < end && (bytes[data] & 0xC0) == 0x40) data += 2;
        const unsigned stamps = data < end ? bytes[data] & 0xF0 : 0;
        data += stamps == 0x20 ? 5 : stamps == 0x30 ? 10 : 1;
      }
      for (std::size_t i = data; i < end; ++i) bytes[i] = 0;
      zeroed = zeroed || data < end;
    }
    at = end;
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return zeroed && static_cast<bool>(out.flush());
}
