/*
 * Exercises MediaData through its public calls: a test gives the object memory with AllocBuffer or
 * AttachBuffer, then moves a window of valid data inside it. SetDataSize sets how many bytes are
 * valid from DataStart, and AdvanceData shifts DataStart while the end of the data stays put.
 * Sizes and distances out of range must come back as a status and leave the window as it was.
 * CopyDataTo and Reset are then checked on top of that window, together with times, frame type and
 * attribute.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <numeric>

#include "common/media/MediaData.h"

namespace {

using UMC::MediaData;

// The class-name function of the same class compiled into another library:
// same text, different address.
const char* ForeignMediaDataName() { return "MediaData"; }
// Differs from the class name in both text and address, so neither way of matching may accept it.
const char* OtherName() { return "MediaBuffer"; }

TEST(MediaData, StartsEmptyWithoutTimes) {
  MediaData data;
  EXPECT_EQ(data.BufferStart(), nullptr);
  EXPECT_EQ(data.DataSize(), 0u);
  // Both variables start at values other than the expected ones, so a GetTimes that wrote nothing
  // would fail.
  double start = 0;
  double end = 1;
  data.GetTimes(start, end);
  EXPECT_EQ(start, -1.0);
  EXPECT_EQ(end, 0.0);
}

TEST(MediaData, KnowsItsClassByAddressOrByName) {
  MediaData data;
  EXPECT_TRUE(data.TryCast(&MediaData::ClassName));
  // TryCast goes by the function's address, so an equal text is not enough; IsKindOf also accepts
  // the equal text.
  EXPECT_FALSE(data.TryCast(&ForeignMediaDataName));
  EXPECT_TRUE(data.IsKindOf(&ForeignMediaDataName));
  EXPECT_FALSE(data.IsKindOf(&OtherName));
  EXPECT_FALSE(data.IsKindOf(nullptr));
}

TEST(MediaData, OwnsAnAllocatedBufferAndPointsIntoAnAttachedOne) {
  // Declared before data and so destroyed after it: attached memory has to outlive the object
  // pointing into it.
  std::array<std::uint8_t, 64> foreign{};
  MediaData data;
  ASSERT_EQ(data.AllocBuffer(100), UMC::UMC_OK);
  EXPECT_NE(data.BufferStart(), nullptr);
  EXPECT_EQ(data.BufferSize(), 100u);
  EXPECT_EQ(data.DataStart(), data.BufferStart());
  data.SetFrameType(UMC::I_PICTURE);

  // Attaching frees the owned buffer (the sanitizer sees a leak otherwise)
  // and points at the caller's, without data or frame type.
  ASSERT_EQ(data.SetDataSize(10), UMC::UMC_OK);
  ASSERT_EQ(data.AttachBuffer(foreign.data(), foreign.size()), UMC::UMC_OK);
  EXPECT_EQ(data.BufferStart(), foreign.data());
  EXPECT_EQ(data.BufferSize(), foreign.size());
  // Ten bytes and I_PICTURE were set before the attach, so these values show a clearing, not a
  // state that was never touched.
  EXPECT_EQ(data.DataSize(), 0u);
  EXPECT_EQ(data.GetFrameType(), UMC::NONE_PICTURE);

  // Releasing an attached buffer leaves the caller's memory alone.
  EXPECT_EQ(data.ReleaseBuffer(), UMC::UMC_OK);
  EXPECT_EQ(data.BufferStart(), nullptr);
  // Zero bytes is a success without memory, so UMC_OK alone does not promise a buffer that can be
  // used.
  EXPECT_EQ(data.AllocBuffer(0), UMC::UMC_OK);
  EXPECT_EQ(data.BufferStart(), nullptr);
}

TEST(MediaData, RefusesABufferLargerThanMemoryCanHold) {
  MediaData data;
  // Adding even one byte to this size wraps round to 0, so padding it before the allocation would
  // ask for far too little.
  EXPECT_EQ(data.AllocBuffer(UINT64_MAX), UMC::UMC_ERR_ALLOC);
  EXPECT_EQ(data.BufferStart(), nullptr);
}

TEST(MediaData, SetDataSizeStaysInsideTheBuffer) {
  std::array<std::uint8_t, 32> buffer{};
  MediaData data;
  EXPECT_EQ(data.SetDataSize(1), UMC::UMC_ERR_NULL_PTR);
  data.AttachBuffer(buffer.data(), buffer.size());
  ASSERT_EQ(data.AdvanceData(0), UMC::UMC_OK);
  ASSERT_EQ(data.SetDataSize(8), UMC::UMC_OK);
  ASSERT_EQ(data.AdvanceData(8), UMC::UMC_OK);  // data now starts at 8

  struct Case {
    std::uint64_t size;
    UMC::Status expected;
  };
  // From offset 8 of 32 bytes, 24 still fit and 25 do not. UINT64_MAX catches a check by addition:
  // 8 + UINT64_MAX wraps to 7, which looks as if it fitted.
  for (const Case& c : {Case{24, UMC::UMC_OK}, Case{25, UMC::UMC_ERR_FAILED}, Case{UINT64_MAX, UMC::UMC_ERR_FAILED},
                        Case{0, UMC::UMC_OK}}) {
    SCOPED_TRACE(c.size);
    // A refused size must leave these 3 bytes in force.
    data.SetDataSize(3);
    EXPECT_EQ(data.SetDataSize(c.size), c.expected);
    EXPECT_EQ(data.DataSize(), c.expected == UMC::UMC_OK ? c.size : 3u);
  }
}

TEST(MediaData, AdvanceDataMovesWithinTheBufferOnly) {
  struct Case {
    const char* name;
    std::int64_t bytes;
    UMC::Status expected;
    std::ptrdiff_t dataOffset;  // after the move
    std::uint64_t dataSize;
  };
  // Each case starts with 8 bytes of data at offset 4 of a 32-byte buffer.
  const Case cases[] = {
      {"forward within the data", 3, UMC::UMC_OK, 7, 5},
      {"forward over all the data", 8, UMC::UMC_OK, 12, 0},
      {"forward past the data", 9, UMC::UMC_ERR_FAILED, 4, 8},
      {"back to the buffer start", -4, UMC::UMC_OK, 0, 12},
      {"back before the buffer start", -5, UMC::UMC_ERR_FAILED, 4, 8},
      {"the smallest distance", INT64_MIN, UMC::UMC_ERR_FAILED, 4, 8},
      {"the largest distance", INT64_MAX, UMC::UMC_ERR_FAILED, 4, 8},
  };
  std::array<std::uint8_t, 32> buffer{};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MediaData data;
    data.AttachBuffer(buffer.data(), buffer.size());
    data.SetDataSize(12);
    // 12 bytes minus the 4 skipped leave 8 at offset 4, with the end fixed at 12. Moving by 3
    // therefore gives offset 7 and size 5, and moving by -4 gives offset 0 and size 12.
    data.AdvanceData(4);
    // INT64_MIN has no positive counterpart, so a range check that negates the distance would
    // overflow.
    EXPECT_EQ(data.AdvanceData(c.bytes), c.expected);
    EXPECT_EQ(data.DataStart() - buffer.data(), c.dataOffset);
    EXPECT_EQ(data.DataSize(), c.dataSize);
  }

  MediaData fresh;
  fresh.AttachBuffer(buffer.data(), buffer.size());
  // Nothing has been skipped yet, so there is no room to go back even though memory is attached.
  EXPECT_EQ(fresh.AdvanceData(-4), UMC::UMC_ERR_FAILED);
}

TEST(MediaData, CopyDataToMovesWhatFitsAndHandsOverTimesAndTypes) {
  std::array<std::uint8_t, 25> source{};
  // The bytes run from 1 to 25, all different, so a copy from a wrong offset shows in the
  // comparison.
  std::iota(source.begin(), source.end(), std::uint8_t{1});
  std::array<std::uint8_t, 16> target{};

  MediaData from;
  from.AttachBuffer(source.data(), source.size());
  from.SetDataSize(source.size());
  from.SetTimes(1.5, 1.25);
  from.SetFrameType(UMC::B_PICTURE);
  from.SetAttribute(7);

  MediaData to;
  to.AttachBuffer(target.data(), target.size());
  to.SetDataSize(6);  // 10 bytes free after the data

  ASSERT_EQ(from.CopyDataTo(&to), UMC::UMC_OK);
  // The smaller of 25 source bytes and 10 free ones is copied: the target grows from 6 to 16, the
  // source shrinks to 15 and starts 10 bytes later.
  EXPECT_EQ(to.DataSize(), 16u);
  EXPECT_EQ(std::memcmp(target.data() + 6, source.data(), 10), 0);
  EXPECT_EQ(from.DataSize(), 15u);
  EXPECT_EQ(from.DataStart(), source.data() + 10);
  EXPECT_EQ(to.GetStartTime(), 1.5);
  EXPECT_EQ(to.GetFrameType(), UMC::B_PICTURE);
  EXPECT_EQ(to.GetAttribute(), 7);

  // A full target takes nothing and the source keeps its data.
  ASSERT_EQ(from.CopyDataTo(&to), UMC::UMC_OK);
  // Copying nothing still reports UMC_OK, so only the sizes tell a caller whether data moved.
  EXPECT_EQ(from.DataSize(), 15u);

  MediaData empty;
  EXPECT_EQ(empty.CopyDataTo(&to), UMC::UMC_ERR_NOT_INITIALIZED);
  EXPECT_EQ(from.CopyDataTo(nullptr), UMC::UMC_ERR_NULL_PTR);
  EXPECT_EQ(from.CopyDataTo(&empty), UMC::UMC_ERR_NULL_PTR);
}

TEST(MediaData, ResetKeepsTheBufferAndForgetsTheSample) {
  MediaData data;
  ASSERT_EQ(data.AllocBuffer(16), UMC::UMC_OK);
  std::uint8_t* const buffer = data.BufferStart();
  data.SetDataSize(10);
  data.AdvanceData(2);
  data.SetTimes(3, 2);
  data.SetFrameType(UMC::P_PICTURE);
  data.SetAttribute(4);
  data.Reset();
  EXPECT_EQ(data.BufferStart(), buffer);
  EXPECT_EQ(data.DataStart(), buffer);
  EXPECT_EQ(data.DataSize(), 0u);
  double start = 0;
  double end = 0;
  data.GetTimes(start, end);
  EXPECT_EQ(start, -1.0);
  // The end time reads -1 after Reset, while a new object gives 0.
  EXPECT_EQ(end, -1.0);
  EXPECT_EQ(data.GetFrameType(), UMC::NONE_PICTURE);
  EXPECT_EQ(data.GetAttribute(), 0);
}

}  // namespace
