// The backward search for the program association table before a cut, over
// files of 188- and 192-byte units put together packet by packet.

#include "TeskRemuxer/mptscopy/NearestPat.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <vector>

#include "platform/text/Path.h"
#include "support/RecordingTeskLogger.h"
#include "support/TemporaryFolder.h"

namespace {

using Level = RecordingTeskLogger::Level;

constexpr int kPatPid = 0;
constexpr int kVideoPid = 0x100;

// A file of count units of packetSize bytes: each a packet of the given PID
// (192-byte units begin with a 4-byte time code), those in broken without
// their sync byte.
std::wstring WriteUnits(const TemporaryFolder& folder, int packetSize, int count, const std::set<int>& pats,
                        const std::set<int>& broken = {}) {
  const std::filesystem::path path = folder.File("units-" + std::to_string(packetSize) + ".ts");
  std::vector<char> bytes(static_cast<std::size_t>(packetSize) * count, '\0');
  const std::size_t sync = packetSize == 192 ? 4 : 0;
  for (int unit = 0; unit < count; ++unit) {
    char* packet = bytes.data() + static_cast<std::size_t>(unit) * packetSize;
    // A time code that looks like a PAT packet where the sync byte would be
    // at the unit's start.
    if (sync) packet[0] = 0x47, packet[1] = 0x40, packet[2] = 0x00, packet[3] = 0x10;
    const int pid = pats.count(unit) ? kPatPid : kVideoPid;
    packet[sync] = broken.count(unit) ? 0x00 : 0x47;
    packet[sync + 1] = static_cast<char>(0x40 | pid >> 8);
    packet[sync + 2] = static_cast<char>(pid & 0xFF);
  }
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return platform::WideFromPath(path);
}

struct SearchCase {
  const char* name;
  int packetSize;
  std::set<int> pats;
  std::set<int> broken;
  int from;      // the unit the search starts before
  int expected;  // the unit found, -1 for none
};

TEST(NearestPat, FindsTheNearestTableBeforeThePositionInEitherPacketSize) {
  const SearchCase cases[] = {
      {"188: the nearest one before", 188, {3, 40, 90}, {}, 80, 40},
      {"192: the sync byte after the time code", 192, {3, 40, 90}, {}, 80, 40},
      {"188: the unit at the position is not looked at", 188, {3, 80}, {}, 80, 3},
      {"192: in an earlier block", 192, {100}, {}, 2400, 100},
      // The walk of a block ends at a unit without its sync byte; the table
      // after it in that block is not reached, the one in the block before is.
      {"188: a broken unit ends its block", 188, {100, 1450}, {1500}, 2400, 100},
      {"192: a broken unit ends its block", 192, {100, 1450}, {1500}, 2400, 100},
      {"188: none before", 188, {90}, {}, 80, -1},
      {"188: at the start of the file", 188, {0, 5}, {}, 0, -1},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    const std::wstring path = WriteUnits(folder, c.packetSize, 2500, c.pats, c.broken);
    auto logger = RecordingTeskLogger::Create();
    std::int64_t found = -7;
    const HRESULT hr = SearchNearestPatFilePos(CTeskLog(logger.Get()), path, c.packetSize,
                                               std::int64_t{c.from} * c.packetSize, &found);
    if (c.expected < 0) {
      EXPECT_EQ(hr, E_FAIL);
      EXPECT_EQ(found, -7);
    } else {
      EXPECT_EQ(hr, S_OK);
      EXPECT_EQ(found, std::int64_t{c.expected} * c.packetSize);
    }
  }
}

TEST(NearestPat, AFileThatCannotBeReadFailsWithItsLine) {
  TemporaryFolder folder;
  auto logger = RecordingTeskLogger::Create();
  std::int64_t found = 0;
  EXPECT_EQ(SearchNearestPatFilePos(CTeskLog(logger.Get()), platform::WideFromPath(folder.File("missing.ts")), 188,
                                    188 * 10, &found),
            E_FAIL);
  EXPECT_EQ(logger->Texts(Level::Error).size(), 1u);
  EXPECT_TRUE(logger->Texts(Level::Error).front().starts_with(L"CreateFile() error : "));
}

}  // namespace
