/*
 * Tests a writer whose target is a block of memory of fixed size supplied by the caller. Init
 * takes the block and its size, PutData copies bytes at the current position, and SetPosition may
 * go anywhere from the start to the end, both included. What does not fit is refused without
 * moving the position. The last test collects the answers given before a block is set and to
 * unusable arguments.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "ZemMuxer/writers/CMemWriter.h"

namespace {

using UMC::CMemWriter;

TEST(CMemWriter, TakesBytesUpToTheEndOfItsBlock) {
  std::array<std::uint8_t, 101> block{};
  block[100] = 0x77;  // outside the block the writer is given
  UMC::CMemWriterParams params;
  params.block = block.data();
  params.size = 100;
  CMemWriter writer;
  ASSERT_EQ(writer.Init(&params), UMC::UMC_OK);
  std::array<std::uint8_t, 100> bytes{};
  bytes.fill(0x11);
  std::int64_t size = 60;
  ASSERT_EQ(writer.PutData(bytes.data(), size), UMC::UMC_OK);
  // 60 + 40 fills the block exactly, which must still succeed.
  size = 40;
  ASSERT_EQ(writer.PutData(bytes.data(), size), UMC::UMC_OK);
  // One byte more is refused, with size set to 0; the marker in block[100] shows that nothing was
  // written past the end.
  size = 1;
  EXPECT_EQ(writer.PutData(bytes.data(), size), UMC::UMC_ERR_FAILED);
  EXPECT_EQ(size, 0);
  EXPECT_EQ(block[99], 0x11);
  EXPECT_EQ(block[100], 0x77);
  std::uint32_t low = 0;
  // A nonzero start value shows that GetPosition fills in the high half as well.
  std::uint32_t high = 9;
  ASSERT_EQ(writer.GetPosition(&low, &high), UMC::UMC_OK);
  EXPECT_EQ(low, 100u);
  EXPECT_EQ(high, 0u);
}

TEST(CMemWriter, MovesOnlyWithinItsBlock) {
  struct Case {
    const char* name;
    std::uint32_t low;
    std::uint32_t high;
    bool withHigh;
    UMC::SeekOrigin origin;
    UMC::Status expected;
    std::uint32_t position;  // starting from 10
  };
  // Without a high part the low part counts as signed: from 10, -10 gives 0 and is accepted, while
  // -11 gives -1 and is refused. Going on by 90 gives 100, the place just after the last byte,
  // which is allowed; 91 gives 101, which is not. A nonzero high part is answered as unsupported,
  // and not as out of range.
  const Case cases[] = {
      {"to the start", 0, 0, false, UMC::SeekOrigin::Begin, UMC::UMC_OK, 0},
      {"to the end from the start", 100, 0, false, UMC::SeekOrigin::Begin, UMC::UMC_OK, 100},
      {"beyond the end", 101, 0, false, UMC::SeekOrigin::Begin, UMC::UMC_ERR_FAILED, 10},
      {"a zero high part", 5, 0, true, UMC::SeekOrigin::Begin, UMC::UMC_OK, 5},
      {"a high part", 5, 1, true, UMC::SeekOrigin::Begin, UMC::UMC_ERR_UNSUPPORTED, 10},
      {"back from here", static_cast<std::uint32_t>(-10), 0, false, UMC::SeekOrigin::Current, UMC::UMC_OK, 0},
      {"before the start", static_cast<std::uint32_t>(-11), 0, false, UMC::SeekOrigin::Current, UMC::UMC_ERR_FAILED,
       10},
      {"on from here", 90, 0, false, UMC::SeekOrigin::Current, UMC::UMC_OK, 100},
      {"past the end from here", 91, 0, false, UMC::SeekOrigin::Current, UMC::UMC_ERR_FAILED, 10},
      {"the end", 0, 0, false, UMC::SeekOrigin::End, UMC::UMC_OK, 100},
      {"before the end", static_cast<std::uint32_t>(-1), 0, false, UMC::SeekOrigin::End, UMC::UMC_ERR_FAILED, 10},
  };
  std::array<std::uint8_t, 100> block{};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UMC::CMemWriterParams params;
    params.block = block.data();
    params.size = static_cast<std::int64_t>(block.size());
    CMemWriter writer;
    ASSERT_EQ(writer.Init(&params), UMC::UMC_OK);
    // Starting at 10 and not at 0 lets the check below tell a refused move, which stays at 10,
    // from one that went to the start.
    ASSERT_EQ(writer.SetPosition(10, nullptr, UMC::SeekOrigin::Begin), UMC::UMC_OK);
    EXPECT_EQ(writer.SetPosition(c.low, c.withHigh ? &c.high : nullptr, c.origin), c.expected);
    std::uint32_t low = 0;
    ASSERT_EQ(writer.GetPosition(&low, nullptr), UMC::UMC_OK);
    EXPECT_EQ(low, c.position);
  }
}

TEST(CMemWriter, AnswersWithAStatusWithoutABlock) {
  CMemWriter writer;
  std::int64_t size = 1;
  // PutData answers with the general failure here, unlike the position calls, which say that the
  // writer is not initialized.
  EXPECT_EQ(writer.PutData("x", size), UMC::UMC_ERR_FAILED);
  EXPECT_EQ(writer.SetPosition(0, nullptr, UMC::SeekOrigin::Begin), UMC::UMC_ERR_NOT_INITIALIZED);
  std::uint32_t low = 0;
  EXPECT_EQ(writer.GetPosition(&low, nullptr), UMC::UMC_ERR_NOT_INITIALIZED);
  UMC::DataWriterParams notMemory;
  // Parameters of the base type carry no block and are answered like a null pointer.
  EXPECT_EQ(writer.Init(&notMemory), UMC::UMC_ERR_NULL_PTR);
  std::array<std::uint8_t, 4> block{};
  UMC::CMemWriterParams params;
  params.block = block.data();
  params.size = 4;
  // The writer still takes a valid block after the refused Init.
  ASSERT_EQ(writer.Init(&params), UMC::UMC_OK);
  EXPECT_EQ(writer.GetPosition(nullptr, nullptr), UMC::UMC_ERR_NULL_PTR);
}

}  // namespace
