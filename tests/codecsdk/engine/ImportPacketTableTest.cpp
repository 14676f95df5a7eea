// How a packet read after a seek is found in the table the open counted:
// by its container packet's position where each packet has its own, else by
// the time stamps the file gave, else by its decoding time; and only when
// its size agrees too.

#include "platform/codecsdk/engine/ImportPacketTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using platform::codecsdk::ImportPacketTable;

// In a probe, an absent time stamp shows that the lookup does without it; in a table, that the
// file gave none.
constexpr std::int64_t kNone = AV_NOPTS_VALUE;

// The braces below fill the members in this order; a position of -1 stands for a packet without
// one.
struct Stamp {
  std::int64_t position;
  std::int64_t pts;
  std::int64_t dts;
  int size;
};

// Carries only what the table compares: the packet has no data and owns nothing, so it can be
// returned by value and needs no unref.
AVPacket PacketOf(const Stamp& stamp) {
  AVPacket packet{};
  packet.pos = stamp.position;
  packet.pts = stamp.pts;
  packet.dts = stamp.dts;
  packet.size = stamp.size;
  return packet;
}

TEST(ImportPacketTableTest, IdentifiesAPacketByWhatSetsItApart) {
  struct Probe {
    Stamp read;
    // The packet's index in the order of Add, or -1 where none may match.
    std::int32_t expected;
  };
  struct Case {
    const char* name;
    std::vector<Stamp> packets;
    std::int64_t moved;  // what the table's times move by before the lookups
    std::vector<Probe> probes;
  };
  // Near misses pin each rule. In the first case {250, 1, 2, 12} has the stamps and size of packet
  // 2 but another position, so it gives -1, and so does {300, 1, 2, 99}, where only the size
  // differs.
  const Case cases[] = {
      {"positions rising",
       {{100, 0, 0, 10}, {200, 2, 1, 11}, {300, 1, 2, 12}, {400, 3, 3, 13}},
       0,
       {{{100, kNone, kNone, 10}, 0},
        {{300, kNone, kNone, 12}, 2},
        {{400, 3, 3, 13}, 3},
        {{250, 1, 2, 12}, -1},
        {{500, kNone, kNone, 13}, -1},
        {{300, 1, 2, 99}, -1},
        {{-1, 1, 2, 12}, -1}}},
      {"positions out of order",
       {{300, 0, 0, 10}, {100, 1, 1, 11}, {400, 2, 2, 12}, {200, 3, 3, 13}},
       0,
       {{{100, kNone, kNone, 11}, 1},
        {{200, kNone, kNone, 13}, 3},
        {{300, kNone, kNone, 10}, 0},
        {{150, 1, 1, 11}, -1}}},
      {"some packets without a position",
       {{100, 0, 0, 10}, {-1, 1, 1, 11}, {300, 2, 2, 12}},
       0,
       {{{300, kNone, kNone, 12}, 2}, {{100, kNone, kNone, 10}, 0}, {{-1, 1, 1, 11}, -1}}},
      {"positions shared: by the file's presentation stamps",
       {{100, 3000, 0, 10}, {100, 9000, 3000, 11}, {200, 6000, 6000, 12}, {200, 12000, 9000, 13}},
       500,
       {{{200, 6000, kNone, 12}, 2},
        {{100, 9000, kNone, 11}, 1},
        {{200, 6500, kNone, 12}, -1},
        {{200, kNone, 6000, 12}, -1}}},
      {"no position and no presentation stamp: by decoding time",
       {{-1, kNone, 0, 10}, {-1, kNone, 1, 11}, {-1, kNone, 2, 12}},
       0,
       {{{-1, kNone, 2, 12}, 2}, {{-1, kNone, 0, 10}, 0}, {{-1, kNone, 5, 12}, -1}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ImportPacketTable table;
    for (const Stamp& stamp : test.packets) table.Add(PacketOf(stamp));
    // Identify still goes by the stamps as added: after a move by 500, a probe at 6000 finds
    // packet 2 and one at 6500 finds nothing.
    if (test.moved != 0) table.Move(test.moved);
    table.Finish();
    for (const Probe& probe : test.probes) {
      SCOPED_TRACE(probe.read.position);
      EXPECT_EQ(table.Identify(PacketOf(probe.read)), probe.expected);
    }
  }
}

TEST(ImportPacketTableTest, AmongPacketsOfOneStampTheFirstIsFound) {
  ImportPacketTable table;
  // With no positions, the presentation stamps 0, 0 and 3 decide, and the equal sizes cannot
  // separate the first two.
  for (const Stamp& stamp : {Stamp{-1, 0, 0, 10}, Stamp{-1, 0, 1, 10}, Stamp{-1, 3, 2, 10}}) table.Add(PacketOf(stamp));
  table.Finish();
  EXPECT_EQ(table.Identify(PacketOf({-1, 0, kNone, 10})), 0);
  // The repeated stamp still counts as a packet, so the index is 2, not 1.
  EXPECT_EQ(table.Identify(PacketOf({-1, 3, kNone, 10})), 2);
}

}  // namespace
