/*
 * Feeds buffers straight to a repair context and checks the result code, the bytes left in the
 * buffer and the context's gathering counters. Inputs are either a packed field stream or single
 * packets built by hand. FirstFoldedPacket runs the field stream through RunRepair to find where
 * the repair first alters something, and two tests cut their buffers around that index. Context
 * state lasts from put to put, so each table case starts with a fresh context.
 */
#include "ZemTsRepair/repair/TsRepairContext.h"

#include <gtest/gtest.h>

#include <vector>

#include "GeneratedStreams.h"
#include "TsTestReader.h"
#include "platform/com/Result.h"

namespace {

// Copies whole 188-byte packets; first + count must lie within the stream.
std::vector<std::uint8_t> Packets(const std::vector<std::uint8_t>& stream, std::size_t first, std::size_t count) {
  return {stream.begin() + static_cast<std::ptrdiff_t>(first * 188),
          stream.begin() + static_cast<std::ptrdiff_t>((first + count) * 188)};
}

// Repair works in place, so after the call the buffer holds the output.
std::int32_t Put(TsRepairContext& context, std::vector<std::uint8_t>& buffer) {
  return context.Repair(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
}

// A video PES start on PID 0x100 whose payload holds only bytes.
std::vector<std::uint8_t> VideoPacket(bool start, std::vector<std::uint8_t> payload) {
  // 0x41 is the unit start bit 0x40 plus the PID's high bits 0x01; 0x10 means payload only, with
  // continuity counter 0.
  std::vector<std::uint8_t> packet = {0x47, static_cast<std::uint8_t>(start ? 0x41 : 0x01), 0x00, 0x10};
  // Padding to 184 bytes gives 188 with the 4-byte header; a longer payload would be cut.
  payload.resize(184, 0xAA);
  packet.insert(packet.end(), payload.begin(), payload.end());
  return packet;
}

// The index of the first packet the repair changes in the field stream.
std::size_t FirstFoldedPacket(const std::vector<std::uint8_t>& input) {
  // RunRepair takes a copy, so input still holds the unrepaired bytes for the comparison.
  const RepairRun run = RunRepair(input, 188, 1000);
  for (std::size_t i = 0; i < input.size() / 188; ++i) {
    if (!std::equal(input.begin() + static_cast<std::ptrdiff_t>(i * 188),
                    input.begin() + static_cast<std::ptrdiff_t>((i + 1) * 188),
                    run.output.begin() + static_cast<std::ptrdiff_t>(i * 188))) {
      return i;
    }
  }
  // 0 also stands for no change at all, so a test that needs a folded packet asserts an index
  // above 0.
  return 0;
}

TEST(TsRepairContextTest, BufferLengthsAndPacketSizes) {
  struct Step {
    std::size_t length;
    std::int32_t result;
    std::size_t packetSizeAfter;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // 384 is 2 * 192 but no multiple of 188, so it switches the context to 192, and 376 (2 * 188)
  // then fails. 188 * 192 fits both sizes and keeps whichever is current.
  const Case cases[] = {
      {"two packets", {{376, S_OK, 188}}},
      {"nothing", {{0, S_OK, 188}}},
      {"no whole packet", {{100, E_FAIL, 188}}},
      {"192-byte packets for good", {{384, S_OK, 192}, {188 * 192, S_OK, 192}, {376, E_FAIL, 192}}},
      {"a length of both sizes keeps 188", {{188 * 192, S_OK, 188}}},
  };
  const tagZemTsRepairParam param{};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TsRepairContext context(param);
    for (const Step& step : c.steps) {
      std::vector<std::uint8_t> buffer(step.length, 0x47);  // every packet's first byte a sync byte
      const std::vector<std::uint8_t> before = buffer;
      EXPECT_EQ(Put(context, buffer), step.result) << step.length;
      EXPECT_EQ(context.PacketSize(), step.packetSizeAfter);
      EXPECT_EQ(buffer, before);
    }
  }
}

TEST(TsRepairContextTest, LostSyncByteStopsWithThePacketsBeforeRepaired) {
  const std::vector<std::uint8_t> input = PackTestTransportStream(FieldPes(ProgressiveH264(), true));
  const std::size_t folded = FirstFoldedPacket(input);
  ASSERT_GT(folded, 0u);
  const std::vector<std::uint8_t> repaired = RunRepair(input, 188, 1000).output;

  TsRepairContext context(tagZemTsRepairParam{});
  // Packets 0 to folded + 2: the folded one, the one to be damaged after it, and one more behind
  // that.
  std::vector<std::uint8_t> buffer = Packets(input, 0, folded + 3);
  buffer[(folded + 1) * 188] = 0x46;
  const std::vector<std::uint8_t> damaged = buffer;
  EXPECT_EQ(Put(context, buffer), E_FAIL);
  EXPECT_TRUE(
      std::equal(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>((folded + 1) * 188), repaired.begin()));
  // The damaged packet and the one after it must come back exactly as they were put.
  EXPECT_TRUE(std::equal(buffer.begin() + static_cast<std::ptrdiff_t>((folded + 1) * 188), buffer.end(),
                         damaged.begin() + static_cast<std::ptrdiff_t>((folded + 1) * 188)));
}

TEST(TsRepairContextTest, FieldsPastTheirPacketAreRefused) {
  const std::vector<std::uint8_t> input = PackTestTransportStream(FieldPes(ProgressiveH264(), true));
  const std::size_t folded = FirstFoldedPacket(input);

  struct Case {
    const char* name;
    std::vector<std::uint8_t> packet;
  };
  std::vector<std::uint8_t> hugeField = VideoPacket(false, {});
  hugeField[3] = 0x30;
  // The 4-byte header, the length byte and 184 field bytes make 189, one more than the packet has.
  hugeField[4] = 184;
  // A PES packet starting 8 bytes before the packet's end, its header cut.
  std::vector<std::uint8_t> cutHeader = {0x47, 0x41, 0x00, 0x30, 175, 0x00};
  // 4 header bytes, the length byte and 175 field bytes put the payload at byte 180.
  cutHeader.resize(180, 0xFF);
  // These 8 bytes fill the packet, so the PES header's ninth byte, its header data length, falls
  // outside.
  for (int byte : {0x00, 0x00, 0x01, 0xE0, 0x00, 0x00, 0x80, 0x80})
    cutHeader.push_back(static_cast<std::uint8_t>(byte));
  const Case cases[] = {{"adaptation field of 184 bytes", hugeField}, {"PES header past the packet", cutHeader}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The context holds a top field alone when the bad packet comes.
    TsRepairContext context(tagZemTsRepairParam{});
    // Stops just before the first packet that the repair would change.
    std::vector<std::uint8_t> buffer = Packets(input, 0, folded);
    ASSERT_EQ(Put(context, buffer), S_OK);
    std::vector<std::uint8_t> bad = c.packet;
    ASSERT_EQ(bad.size(), 188u);
    const std::vector<std::uint8_t> before = bad;
    EXPECT_EQ(Put(context, bad), E_FAIL);
    EXPECT_EQ(bad, before);
  }
}

// Each packet adds its whole 184-byte payload, PES header included. Capacity goes from 100 to 200
// for 184 bytes, to 400 for 368 and to 800 for 552; 736 still fits, and 920 would need 1600 but
// gets the limit of 1000.
TEST(TsRepairContextTest, GatheringGrowsByDoublingUpToItsLimit) {
  TsRepairContext context(tagZemTsRepairParam{}, {.initialGathering = 100, .gatheringLimit = 1000});
  std::vector<std::uint8_t> first = VideoPacket(true, {0x00, 0x00, 0x01, 0xE0, 0x00, 0x00, 0x80, 0x00, 0x00});
  ASSERT_EQ(Put(context, first), S_OK);
  EXPECT_EQ(context.GatheredSize(), 184u);
  EXPECT_EQ(context.GatheringCapacity(), 200u);
  // The same packet is put repeatedly with continuity counter 0, so gathering must not depend on
  // the counter advancing.
  std::vector<std::uint8_t> more = VideoPacket(false, {});
  for (int i = 0; i < 2; ++i) ASSERT_EQ(Put(context, more), S_OK);
  EXPECT_EQ(context.GatheringCapacity(), 800u);
  for (int i = 0; i < 2; ++i) ASSERT_EQ(Put(context, more), S_OK);
  EXPECT_EQ(context.GatheredSize(), 920u);
  EXPECT_EQ(context.GatheringCapacity(), 1000u);
  // Past the limit the bytes are lost, and every put that loses some says so.
  EXPECT_EQ(Put(context, more), E_FAIL);
  // 920 + 184 is 1104, over the limit, and the payload is dropped whole, so the size stays at 920.
  EXPECT_EQ(Put(context, more), E_FAIL);
  EXPECT_EQ(context.GatheredSize(), 920u);
  // The next PES packet starts afresh.
  EXPECT_EQ(Put(context, first), S_OK);
  EXPECT_EQ(context.GatheredSize(), 184u);
}

TEST(TsRepairContextTest, OnlyVideoPesPacketsAreGathered) {
  struct Case {
    const char* name;
    std::uint16_t pid;
    std::uint8_t streamId;
    std::size_t gathered;
  };
  const Case cases[] = {
      {"video", 0x100, 0xE0, 184}, {"audio", 0x100, 0xC0, 0}, {"private", 0x100, 0xBD, 0}, {"PID 0", 0, 0xE0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TsRepairContext context(tagZemTsRepairParam{});
    std::vector<std::uint8_t> start = VideoPacket(true, {0x00, 0x00, 0x01, c.streamId, 0x00, 0x00, 0x80, 0x00, 0x00});
    // Replaces the PID but keeps the unit start bit: PID 0x100 gives 0x41 0x00, PID 0 gives 0x40
    // 0x00.
    start[1] = static_cast<std::uint8_t>(0x40 | (c.pid >> 8));
    start[2] = static_cast<std::uint8_t>(c.pid);
    // A packet that is not gathered is still a success, not an error.
    ASSERT_EQ(Put(context, start), S_OK);
    EXPECT_EQ(context.GatheredSize(), c.gathered);
  }
}

}  // namespace
