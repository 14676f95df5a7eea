/*
 * Turns elementary-stream data into transport packets in one growing buffer.
 * PackTestTransportStream drives a single Packer: the two tables go first, then the PES packets in
 * the order given, and Take moves the bytes out, which ends the packer's use. Section and Pes size
 * their adaptation field and payload to fill the 184 bytes after the packet header; Packet relies
 * on that, as it pads nothing itself. The packet index and the per-PID continuity counters run on
 * across calls.
 */
#include "TsTestPacker.h"

#include <algorithm>
#include <map>

namespace {

// The CRC of MPEG-2 sections: most significant bit first, all ones to start, no inversion at the
// end. The reflected CRC-32 of zlib gives other values.
std::uint32_t MpegCrc32(const std::uint8_t* data, std::size_t length) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (std::size_t i = 0; i < length; ++i) {
    crc ^= static_cast<std::uint32_t>(data[i]) << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) != 0 ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

class Packer {
 public:
  explicit Packer(std::size_t packetSize) : packetSize_(packetSize) {}

  void Section(std::uint16_t pid, std::vector<std::uint8_t> section) {
    const std::uint32_t crc = MpegCrc32(section.data(), section.size());
    for (int shift = 24; shift >= 0; shift -= 8) section.push_back(static_cast<std::uint8_t>(crc >> shift));
    std::vector<std::uint8_t> payload(184, 0xFF);
    payload[0] = 0x00;  // pointer_field
    // The pointer byte leaves 183 bytes for the section and its CRC. The PAT's 12 + 4 bytes leave
    // 167 bytes of 0xFF stuffing.
    std::copy_n(section.begin(), std::min<std::size_t>(section.size(), payload.size() - 1), payload.begin() + 1);
    Packet(pid, true, false, {}, payload);
  }

  void Pes(const TestPes& pes) {
    std::vector<std::uint8_t> bytes = {0x00,
                                       0x00,
                                       0x01,
                                       0xE0,
                                       static_cast<std::uint8_t>(pes.declaredLength >> 8),
                                       static_cast<std::uint8_t>(pes.declaredLength),
                                       0x80,
                                       0x80,
                                       0x05};
    const std::int64_t pts = pes.pts;
    // The 33 PTS bits are split 3, 15 and 15, each group closed by a marker bit of 1. A pts of
    // 90000 gives 21 00 05 BF 21.
    bytes.push_back(static_cast<std::uint8_t>(0x21 | ((pts >> 29) & 0x0E)));
    bytes.push_back(static_cast<std::uint8_t>(pts >> 22));
    bytes.push_back(static_cast<std::uint8_t>(0x01 | ((pts >> 14) & 0xFE)));
    bytes.push_back(static_cast<std::uint8_t>(pts >> 7));
    bytes.push_back(static_cast<std::uint8_t>(0x01 | ((pts << 1) & 0xFE)));
    bytes.insert(bytes.end(), pes.data.begin(), pes.data.end());

    std::size_t offset = 0;
    bool first = true;
    while (offset < bytes.size()) {
      std::vector<std::uint8_t> field;  // adaptation field after its length byte
      if (first && pes.pcr) {
        // The clock runs 9000 ticks, 100 ms, ahead of the PTS, so the picture arrives before it is
        // due.
        const std::int64_t base = pts - 9000;
        field = {0x50,  // random access, PCR
                 static_cast<std::uint8_t>(base >> 25),
                 static_cast<std::uint8_t>(base >> 17),
                 static_cast<std::uint8_t>(base >> 9),
                 static_cast<std::uint8_t>(base >> 1),
                 static_cast<std::uint8_t>(((base & 1) << 7) | 0x7E),
                 0x00};
      }
      bool hasField = !field.empty();
      std::size_t room = 184 - (hasField ? field.size() + 1 : 0);
      const std::size_t left = bytes.size() - offset;
      if (left < room) {
        // The adaptation field takes up what the payload leaves free.
        const std::size_t missing = room - left;
        // Built at its whole length at once: growing it in place makes GCC 12
        // report a copy out of bounds that cannot happen.
        std::vector<std::uint8_t> grown(field.size() + (hasField ? missing : missing >= 2 ? missing - 1 : 0), 0xFF);
        // Example: 180 bytes left of 184 make a field of 00 FF FF, which with its length byte
        // fills the 4 missing. One missing byte is the length byte alone, with value 0. A field
        // that holds a PCR keeps its bytes and only grows at the end.
        std::copy(field.begin(), field.end(), grown.begin());
        if (!hasField && missing >= 2) grown[field.size()] = 0x00;
        hasField = true;
        field = std::move(grown);
        room = left;
      }
      Packet(kTestVideoPid, first, hasField, field,
             {bytes.begin() + static_cast<std::ptrdiff_t>(offset),
              bytes.begin() + static_cast<std::ptrdiff_t>(offset + room)});
      offset += room;
      first = false;
    }
  }

  std::vector<std::uint8_t> Take() { return std::move(out_); }

 private:
  void Packet(std::uint16_t pid, bool start, bool hasField, const std::vector<std::uint8_t>& field,
              const std::vector<std::uint8_t>& payload) {
    if (packetSize_ == 192) {
      for (int shift = 24; shift >= 0; shift -= 8) out_.push_back(static_cast<std::uint8_t>(index_ >> shift));
    }
    ++index_;
    out_.push_back(0x47);
    out_.push_back(static_cast<std::uint8_t>((start ? 0x40 : 0x00) | (pid >> 8)));
    out_.push_back(static_cast<std::uint8_t>(pid));
    // The counter starts at 0 for a new PID; its wrap at 256 keeps the low four bits in sequence.
    out_.push_back(static_cast<std::uint8_t>((hasField ? 0x30 : 0x10) | (counters_[pid]++ & 0x0F)));
    if (hasField) {
      out_.push_back(static_cast<std::uint8_t>(field.size()));
      out_.insert(out_.end(), field.begin(), field.end());
    }
    out_.insert(out_.end(), payload.begin(), payload.end());
  }

  std::size_t packetSize_;
  std::uint32_t index_ = 0;
  std::map<std::uint16_t, std::uint8_t> counters_;
  std::vector<std::uint8_t> out_;
};

}  // namespace

std::vector<std::uint8_t> PackTestTransportStream(const std::vector<TestPes>& pes, std::size_t packetSize) {
  Packer packer(packetSize);
  // The third byte of each table is its section length, which counts what follows it and the 4 CRC
  // bytes: 9 + 4 = 0x0D here, 14 + 4 = 0x12 in the PMT.
  packer.Section(0x0000,
                 {0x00, 0xB0, 0x0D, 0x00, 0x01, 0xC1, 0x00, 0x00, 0x00, 0x01,
                  static_cast<std::uint8_t>(0xE0 | (kTestPmtPid >> 8)), static_cast<std::uint8_t>(kTestPmtPid)});
  packer.Section(
      kTestPmtPid,
      {0x02, 0xB0, 0x12, 0x00, 0x01, 0xC1, 0x00, 0x00, static_cast<std::uint8_t>(0xE0 | (kTestVideoPid >> 8)),
       static_cast<std::uint8_t>(kTestVideoPid), 0xF0, 0x00, 0x1B,
       static_cast<std::uint8_t>(0xE0 | (kTestVideoPid >> 8)), static_cast<std::uint8_t>(kTestVideoPid), 0xF0, 0x00});
  for (const TestPes& unit : pes) packer.Pes(unit);
  return packer.Take();
}
