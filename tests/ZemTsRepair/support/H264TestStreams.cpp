/*
 * Has ffmpeg encode a test pattern, then cuts and edits the byte stream at NAL unit level.
 * NalUnits finds the unit borders that the other functions work from, and PicTimingPayload finds
 * the byte to patch inside an SEI unit. Edits overwrite bits without changing any length, so
 * positions found before an edit still hold after it.
 */
#include "H264TestStreams.h"

#include <string>

#include "support/RunProgram.h"

namespace {

// Offsets into the scanned stream; end is exclusive, at the next start code or the stream's end.
struct NalPosition {
  std::size_t startCode = 0;  // first byte of its start code
  std::size_t header = 0;     // the header byte
  std::size_t end = 0;
};

std::vector<NalPosition> NalUnits(const std::vector<std::uint8_t>& stream) {
  std::vector<NalPosition> units;
  for (std::size_t i = 0; i + 3 <= stream.size(); ++i) {
    if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1) {
      // A zero before 00 00 01 belongs to the start code: for 00 00 00 01 at offset 0 the match is
      // at 1, startCode is 0 and header is 4.
      const std::size_t codeStart = i > 0 && stream[i - 1] == 0 ? i - 1 : i;
      if (!units.empty()) units.back().end = codeStart;
      // The end is provisional until the next start code is found.
      units.push_back({codeStart, i + 3, stream.size()});
      i += 2;
    }
  }
  return units;
}

// The offset of the picture timing payload's first byte in the unit, or 0.
std::size_t PicTimingPayload(const std::vector<std::uint8_t>& stream, const NalPosition& nal) {
  // Type 6 is SEI. 0 can mean not found because a payload lies behind its start code.
  if (nal.header >= stream.size() || (stream[nal.header] & 0x1F) != 6) return 0;
  std::size_t at = nal.header + 1;
  while (at + 2 < nal.end && stream[at] != 0x80) {
    // Type and size are each a run of 0xFF bytes plus a final smaller byte: FF 05 means 255 + 5 =
    // 260.
    std::uint32_t type = 0;
    while (stream[at] == 0xFF) type += stream[at++];
    type += stream[at++];
    std::uint32_t size = 0;
    while (stream[at] == 0xFF) size += stream[at++];
    size += stream[at++];
    if (type == 1) return at;
    at += size;
  }
  return 0;
}

}  // namespace

bool MakeTestH264(const std::filesystem::path& path, bool topFieldFirst) {
  const std::string params = topFieldFirst ? "pic-struct=1:aud=1:tff=1" : "pic-struct=1:aud=1";
  // Without B pictures, coding order is display order, so callers can give successive access units
  // rising timestamps.
  return RunProgram({"ffmpeg",     "-nostdin", "-loglevel",
                     "error",      "-y",       "-f",
                     "lavfi",      "-i",       "testsrc=duration=1:size=160x128:rate=25",
                     "-c:v",       "libx264",  "-bf",
                     "0",          "-g",       "12",
                     "-pix_fmt",   "yuv420p",  "-x264-params",
                     params,       "-f",       "h264",
                     path.string()})
             .exitCode == 0;
}

std::vector<std::vector<std::uint8_t>> SplitAccessUnits(const std::vector<std::uint8_t>& stream) {
  std::vector<std::vector<std::uint8_t>> units;
  for (const NalPosition& nal : NalUnits(stream)) {
    // Type 9 is the access unit delimiter; units ahead of the first one go into the first access
    // unit.
    if ((stream[nal.header] & 0x1F) == 9 || units.empty()) units.emplace_back();
    units.back().insert(units.back().end(), stream.begin() + static_cast<std::ptrdiff_t>(nal.startCode),
                        stream.begin() + static_cast<std::ptrdiff_t>(nal.end));
  }
  return units;
}

bool SetPicStruct(std::vector<std::uint8_t>& unit, std::uint32_t picStruct) {
  for (const NalPosition& nal : NalUnits(unit)) {
    const std::size_t payload = PicTimingPayload(unit, nal);
    if (payload == 0) continue;
    // pic_struct is the high four bits here, the low four are kept: 0x04 with picStruct 2 becomes
    // 0x24.
    unit[payload] = static_cast<std::uint8_t>((unit[payload] & 0x0F) | (picStruct << 4));
    return true;
  }
  return false;
}

std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>> SplitIntoFields(const std::vector<std::uint8_t>& unit) {
  std::vector<std::uint8_t> top = unit;
  SetPicStruct(top, 1);
  for (const NalPosition& nal : NalUnits(top)) {
    if (PicTimingPayload(top, nal) == 0) continue;
    std::vector<std::uint8_t> bottom(top.begin() + static_cast<std::ptrdiff_t>(nal.startCode),
                                     top.begin() + static_cast<std::ptrdiff_t>(nal.end));
    SetPicStruct(bottom, 2);
    // The rest must be copied before top is cut at the same offset.
    bottom.insert(bottom.end(), top.begin() + static_cast<std::ptrdiff_t>(nal.end), top.end());
    top.resize(nal.end);
    return {top, bottom};
  }
  // Without picture timing, the whole unit comes back as top and bottom is empty.
  return {top, {}};
}
