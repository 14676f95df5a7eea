/*
 * Checks a byte ring that is filled through a write stream and emptied through a read stream, both
 * working on the same positions rd and wr between lo and hi. Data moves either by copy, or by a
 * request for a contiguous piece followed by a confirm of the bytes used. Most tests first move
 * the positions close to hi and then cross the wrap, where the margin in front of lo makes a split
 * piece contiguous. The fixture numbers the bytes it writes, so a lost, repeated or reordered byte
 * breaks the sequence on reading.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

#include "common/codecsdk/FifoBuf.h"

namespace {

using platform::codecsdk::BufferStream;

// A ring of 16 bytes behind a margin of 3: lo = 3, hi = 19.
class Fifo : public testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(fifo_, nullptr); }
  // GoogleTest runs this even after a fatal failure in SetUp, so the pointer can be null here.
  void TearDown() override { free_fifo_buf(fifo_); }

  // The stream's operations are function pointers, so each call passes the stream itself as the
  // first argument.
  BufferStream* Writer() { return &fifo_->write; }
  BufferStream* Reader() { return &fifo_->read; }
  const FifoRing& Ring() const { return *fifo_->ring; }

  // Writes count bytes numbered on from the last byte written.
  std::uint32_t Write(std::uint32_t count) {
    std::vector<std::uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), next_);
    const std::uint32_t taken = Writer()->copy(Writer(), bytes.data(), count);
    // The numbering advances only by what was taken, so the numbers of refused bytes are used
    // again by the next write. It wraps from 255 to 0, as expected_ does on the reading side.
    next_ = static_cast<std::uint8_t>(next_ + taken);
    return taken;
  }
  // Reads count bytes and checks that they continue the numbering.
  void ExpectRead(std::uint32_t count) {
    std::vector<std::uint8_t> bytes(count);
    ASSERT_EQ(Reader()->copy(Reader(), bytes.data(), count), count);
    for (std::uint8_t byte : bytes) EXPECT_EQ(byte, expected_++);
  }

  // GoogleTest builds a new fixture object for each test, so every test starts with an empty ring.
  FifoBuf* fifo_ = new_fifo_buf(16, 4);
  std::uint8_t next_ = 0;
  std::uint8_t expected_ = 0;
};

TEST(FifoBuf, RefusesARingSmallerThanItsChunk) {
  EXPECT_EQ(new_fifo_buf(15, 16), nullptr);
  FifoBuf* fifo = new_fifo_buf(16, 16);
  ASSERT_NE(fifo, nullptr);
  // The margin is one less than the chunk: 16 - 1 = 15 for lo, and 15 + 16 = 31 for hi. A ring
  // exactly as large as its chunk is still accepted.
  EXPECT_EQ(fifo->ring->lo, 15u);
  EXPECT_EQ(fifo->ring->hi, 31u);
  EXPECT_EQ(fifo->write.chunkSize(&fifo->write), 15u);
  free_fifo_buf(fifo);
}

TEST_F(Fifo, FillingAcrossTheWrapLeavesOneByteFreeAndCountsEveryByte) {
  ASSERT_EQ(Write(10), 10u);
  ExpectRead(5);
  // Five bytes are unread and one must stay free, which leaves 16 - 5 - 1 = 10. The write below
  // then puts 6 bytes up to hi and 4 from lo on, ending with wr = 7 just below rd = 8.
  const std::uint32_t free = Writer()->usable(Writer());
  EXPECT_EQ(free, 10u);
  ASSERT_EQ(Write(free + 5), free) << "a copy takes only what fits";
  EXPECT_EQ(Writer()->usable(Writer()), 0u);
  EXPECT_NE(Ring().rd, Ring().wr) << "a full ring is never mistaken for an empty one";
  EXPECT_EQ(Reader()->usable(Reader()), 15u);
  // From rd = 8 these 11 bytes end exactly at hi, so the remaining 4 are read from lo on.
  ExpectRead(11);
  ExpectRead(4);
  EXPECT_EQ(Reader()->usable(Reader()), 0u);
}

// A drained ring starts again at its beginning, so the wrap tests below keep
// one byte unread.
TEST_F(Fifo, ADrainedRingStartsAgainAtItsBeginning) {
  Write(10);
  ExpectRead(10);
  // Without the restart these bytes would begin at 13 and wr would end at 17 instead of 7.
  ASSERT_EQ(Write(4), 4u);
  EXPECT_EQ(Ring().rd, Ring().lo);
  EXPECT_EQ(Ring().wr, Ring().lo + 4);
  ExpectRead(4);
}

TEST_F(Fifo, AWrappedTailNoLongerThanTheMarginIsReadInOnePiece) {
  Write(14);
  ExpectRead(13);
  ASSERT_EQ(Write(6), 6u);  // 2 bytes at the ring end, 4 at its start
  // The unread tail lies at 16 to 18, and its 3 bytes just fill the margin. Moved to 0 to 2, it
  // joins the bytes that start at lo = 3.
  const std::uint8_t* run = Reader()->request(Reader(), 5);
  ASSERT_NE(run, nullptr);
  EXPECT_LT(Ring().rd, Ring().lo) << "the tail moved into the margin";
  for (std::uint8_t i = 0; i < 5; ++i) EXPECT_EQ(run[i], 13 + i);
  // A request alone consumes nothing: all 7 bytes still count as unread until confirm takes 5 of
  // them.
  EXPECT_EQ(Reader()->usable(Reader()), 7u);
  EXPECT_EQ(Reader()->confirm(Reader(), 5), 5u);
  // The five bytes were checked directly in run, past ExpectRead, so the expected number is moved
  // on by hand from 13 to 18.
  expected_ = 18;
  ExpectRead(2);
}

TEST_F(Fifo, AWrappedTailLongerThanTheMarginIsRefused) {
  Write(10);
  ExpectRead(9);
  ASSERT_EQ(Write(8), 8u);  // 7 bytes at the ring end with the unread one, 2 at its start
  // This is a copy, since Ring() refers to the live ring, which the request could change.
  const FifoRing before = Ring();
  EXPECT_EQ(Reader()->request(Reader(), 8), nullptr);
  EXPECT_EQ(Ring().rd, before.rd);
  EXPECT_NE(Reader()->request(Reader(), 7), nullptr) << "the tail alone is contiguous";
}

TEST_F(Fifo, CopyOutIsAllOrNothing) {
  Write(4);
  std::uint8_t bytes[8];
  // Reading differs from writing here: a copy that asks for more than is there takes nothing, not
  // the 4 bytes available.
  EXPECT_EQ(Reader()->copy(Reader(), bytes, 5), 0u);
  EXPECT_EQ(Reader()->usable(Reader()), 4u);
  ExpectRead(4);
}

TEST_F(Fifo, AWriteRequestAcrossTheWrapGoesThroughTheMargin) {
  struct Case {
    std::uint32_t confirmed;
    // Only 17 and 18 are free before hi, so the 3 bytes are handed out at 1 to 3. Confirming one
    // byte puts it at 17 and leaves wr = 18; confirming two reaches hi and wraps to lo = 3; the
    // third byte already lies at lo, so wr becomes 4.
    std::uint32_t wrAfter;
  } cases[] = {{1, 18}, {2, 3}, {3, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.confirmed);
    // Each case needs the same starting positions, so it gets its own ring instead of the
    // fixture's.
    FifoBuf* fifo = new_fifo_buf(16, 4);
    BufferStream* writer = &fifo->write;
    BufferStream* reader = &fifo->read;
    std::uint8_t filler[14] = {};
    writer->copy(writer, filler, 14);
    reader->copy(reader, filler, 13);
    std::uint8_t* region = writer->request(writer, 3);
    ASSERT_EQ(region, fifo->ring->storage + 1) << "two bytes before lo";
    region[0] = 0xA0, region[1] = 0xA1, region[2] = 0xA2;
    EXPECT_EQ(writer->confirm(writer, c.confirmed), c.confirmed);
    EXPECT_EQ(fifo->ring->wr, c.wrAfter);
    ASSERT_EQ(reader->usable(reader), c.confirmed + 1);
    // One filler byte was left unread and comes out before the confirmed ones.
    ASSERT_EQ(reader->copy(reader, filler, 1), 1u);
    std::uint8_t out[3] = {};
    ASSERT_EQ(reader->copy(reader, out, c.confirmed), c.confirmed);
    for (std::uint32_t i = 0; i < c.confirmed; ++i) EXPECT_EQ(out[i], 0xA0 + i);
    free_fifo_buf(fifo);
  }
}

TEST_F(Fifo, RefusesWriteRequestsThatDoNotFit) {
  Write(14);
  ExpectRead(2);  // rd = lo + 2: one byte may be used at the ring start
  EXPECT_EQ(Writer()->request(Writer(), 4), nullptr) << "two at the end, one at the start";
  // A refused request must leave nothing waiting for a confirm.
  EXPECT_EQ(Ring().pending, 0u);
  EXPECT_NE(Writer()->request(Writer(), 2), nullptr);
}

TEST_F(Fifo, SampleRequestsGoToTheReadSideWhichLeavesThemUnanswered) {
  std::uint8_t record[82] = {};
  // The marker shows whether the unanswered request wrote to the start of the record.
  record[0] = 0x5A;
  EXPECT_EQ(Writer()->auxInfo(Writer(), 0, 0xd1000, record, sizeof record), 0u);
  EXPECT_EQ(record[0], 0x5A);
  EXPECT_EQ(Writer()->implementation, fifo_);
  EXPECT_EQ(Reader()->implementation, fifo_);
}

}  // namespace
