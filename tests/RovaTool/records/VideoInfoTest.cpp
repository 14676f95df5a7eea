/*
 * Checks the record that describes a video format: pixel format, size, aspect ratios, frame rate,
 * field order and attached sub-records. Stride, frame size, bit count and canonical code follow
 * from the pixel format and size. The display and pixel aspect ratios are tied through the size:
 * setting one derives the other, partly from a table of broadcast sizes. Other tests fix which
 * fields equality compares, what a clone or copy carries over, and how attached records are
 * reference counted. The newer interfaces are reached from the same object through As.
 */
#include <gtest/gtest.h>

#include <functional>

#include "RovaTool.h"
#include "platform/com/ComPtr.h"
#include "support/References.h"

namespace {

using platform::ComPtr;

ComPtr<IRovaVideoInfo> MakeInfo() {
  IRovaVideoInfo* info = nullptr;
  EXPECT_EQ(CreateRovaVideoInfo(&info, nullptr), S_OK);
  return ComPtr<IRovaVideoInfo>::Adopt(info);
}

// Sets the size before the ratio, because the pixel aspect ratio is derived from both.
ComPtr<IRovaVideoInfo> MakeInfo(UINT width, UINT height, UINT darX, UINT darY) {
  auto info = MakeInfo();
  info->SetSize(RovaMakePair(width, height));
  EXPECT_EQ(info->SetDisplayAspectRatio(RovaMakePair(darX, darY)), S_OK);
  return info;
}

// Packs the first character into the lowest byte, so "NV12" becomes 0x3231564E. The BYTE cast
// comes first so that a negative char cannot spread its sign bits over the other characters.
UINT CodeOf(const char* name) {
  return UINT(BYTE(name[0])) | UINT(BYTE(name[1])) << 8 | UINT(BYTE(name[2])) << 16 | UINT(BYTE(name[3])) << 24;
}

// One expected result per pixel format. A canonical code of 0 goes with an unknown format, and a
// stride or frame size of 0 means that no value is given.
struct FourCCRow {
  const char* name;
  HRESULT set;
  INT bitCount;
  UINT canonical;
  INT stride;     // at 100 x 11
  INT frameSize;  // at 100 x 11
};

// The height of 11 is odd on purpose. For I420 the chroma adds 6 rows, half of 11 rounded up, so
// 100 * 17 = 1700; P010 doubles the stride and gives 3400. I422 needs 100 * 22 = 2200 and X410 200
// * 33 = 6600. v210 packs in blocks of 48 pixels and 128 bytes: 100 pixels take 3 blocks, 384
// bytes, and 11 rows make 4224.
TEST(VideoInfo, EveryPixelFormatHasItsBitCountCanonicalCodeStrideAndFrameSize) {
  // The code that most rows expect back as canonical, since it is the format's own. YUYV maps to
  // YUY2, v210 to its upper-case form, and several RGB formats to small numbers.
  const auto self = [](const char(&name)[5]) { return RovaFourCC(name); };
  const FourCCRow rows[] = {
      {"I420", S_OK, 12, self("I420"), 100, 1700},
      {"IYUV", S_OK, 12, self("IYUV"), 100, 1700},
      {"YV12", S_OK, 12, self("YV12"), 100, 1700},
      {"NV12", S_OK, 12, self("NV12"), 100, 1700},
      {"NV21", S_OK, 12, self("NV21"), 100, 1700},
      {"P010", S_OK, 24, self("P010"), 200, 3400},
      {"P016", S_OK, 24, self("P016"), 200, 3400},
      {"X010", S_OK, 24, self("X010"), 200, 3400},
      {"X012", S_OK, 24, self("X012"), 200, 3400},
      {"X016", S_OK, 24, self("X016"), 200, 3400},
      {"W010", S_OK, 48, self("W010"), 0, 0},
      {"W012", S_OK, 48, self("W012"), 0, 0},
      {"I422", S_OK, 16, self("I422"), 100, 2200},
      {"YV16", S_OK, 16, self("YV16"), 100, 2200},
      {"P210", S_OK, 32, self("P210"), 200, 4400},
      {"P216", S_OK, 32, self("P216"), 200, 4400},
      {"X210", S_OK, 32, self("X210"), 200, 4400},
      {"X212", S_OK, 32, self("X212"), 200, 4400},
      {"X216", S_OK, 32, self("X216"), 200, 4400},
      {"W210", S_OK, 48, self("W210"), 200, 0},
      {"W212", S_OK, 48, self("W212"), 0, 0},
      {"I444", S_OK, 32, self("I444"), 100, 0},
      {"X410", S_OK, 48, self("X410"), 200, 6600},
      {"X412", S_OK, 48, self("X412"), 200, 6600},
      {"X416", S_OK, 48, self("X416"), 200, 6600},
      {"W410", S_OK, 48, self("W410"), 0, 0},
      {"W412", S_OK, 48, self("W412"), 0, 0},
      {"YUY2", S_OK, 16, self("YUY2"), 200, 2200},
      {"YUYV", S_OK, 16, self("YUY2"), 200, 2200},
      {"YVYU", S_OK, 16, self("YVYU"), 200, 2200},
      {"UYVY", S_OK, 16, self("UYVY"), 200, 2200},
      {"VYUY", S_OK, 16, self("VYUY"), 200, 2200},
      {"v210", S_OK, 20, self("V210"), 384, 4224},
      {"Y210", S_OK, 32, self("Y210"), 400, 4400},
      {"Y216", S_OK, 32, self("Y216"), 400, 4400},
      {"AB10", S_OK, 32, self("AB10"), 400, 4400},
      {"AR10", S_OK, 32, self("AR10"), 400, 4400},
      {"AYUV", S_OK, 32, self("AYUV"), 400, 4400},
      {"VUYA", S_OK, 32, self("VUYA"), 400, 4400},
      {"BGRA", S_OK, 32, 32, 400, 4400},
      {"ARGB", S_OK, 32, 21, 400, 4400},
      {"BGR4", S_OK, 32, 22, 400, 4400},
      {"RGB3", S_OK, 24, 20, 300, 3300},
      {"BGR3", S_OK, 24, 20, 300, 3300},
      {"Y410", S_OK, 64, self("Y410"), 800, 0},
      {"Y416", S_OK, 64, self("Y416"), 800, 8800},
      {"A64L", S_OK, 64, self("A64L"), 800, 8800},
      {"b64a", S_OK, 64, self("b64a"), 800, 8800},
      // Unknown codes fail but are kept; the bit count stays what it was.
      {"W016", E_FAIL, 64, 0, 0, 0},
      {"W216", E_FAIL, 64, 0, 0, 0},
      {"W416", E_FAIL, 64, 0, 0, 0},
      {"V210", E_FAIL, 64, 0, 0, 0},
      {"nv12", E_FAIL, 64, 0, 0, 0},
  };
  for (const FourCCRow& row : rows) {
    auto info = MakeInfo();
    info->SetSize(RovaMakePair(100, 11));
    ASSERT_EQ(info->SetFourCC(VideoFourCC_b64a), S_OK);  // a known bit count for the failing rows
    const UINT code = CodeOf(row.name);
    // Codes are case-sensitive: v210 is accepted and V210 is not, although V210 is the canonical
    // form of v210. A refused code is still stored, so GetFourCC returns it while the derived
    // sizes become 0.
    EXPECT_EQ(info->SetFourCC(code), row.set) << row.name;
    EXPECT_EQ(info->GetFourCC(), code) << row.name;
    EXPECT_EQ(info->GetBitCount(), row.bitCount) << row.name;
    EXPECT_EQ(info->GetCanonicalFourCC(), row.canonical) << row.name;
    EXPECT_EQ(info->GetStride(), row.stride) << row.name;
    EXPECT_EQ(info->GetFrameSize(), row.frameSize) << row.name;
  }
}

TEST(VideoInfo, StridesRoundAsTheirFormatsPack) {
  struct Row {
    UINT fourCC;
    UINT width;
    INT stride;
  };
  // v210 takes 128 bytes for each started block of 48 pixels, so 48 gives 128, 49 gives 256 and
  // 1920 gives 40 * 128 = 5120. The 24-bit formats round up to a multiple of 4: 101 * 3 = 303
  // becomes 304, and 1 * 3 becomes 4.
  const Row rows[] = {{VideoFourCC_v210, 48, 128},  {VideoFourCC_v210, 49, 256}, {VideoFourCC_v210, 1920, 5120},
                      {VideoFourCC_RGB3, 101, 304}, {VideoFourCC_BGR3, 1, 4},    {VideoFourCC_NV12, 1920, 1920}};
  for (const Row& row : rows) {
    auto info = MakeInfo();
    ASSERT_EQ(info->SetFourCC(row.fourCC), S_OK);
    info->SetSize(RovaMakePair(row.width, 1080));
    EXPECT_EQ(info->GetStride(), row.stride) << row.width;
  }
  auto nv12 = MakeInfo();
  ASSERT_EQ(nv12->SetFourCC(VideoFourCC_NV12), S_OK);
  nv12->SetSize(RovaMakePair(1920, 1080));
  // 1920 bytes per row times 1080 luma and 540 chroma rows.
  EXPECT_EQ(nv12->GetFrameSize(), 3110400);
}

TEST(VideoInfo, FrameSizeBeyond32BitsGivesNoValue) {
  auto info = MakeInfo();
  ASSERT_EQ(info->SetFourCC(VideoFourCC_b64a), S_OK);
  info->SetSize(RovaMakePair(100000, 100000));
  // At 8 bytes per pixel the stride of 800000 still fits, but 100000 such rows come to
  // 80,000,000,000 bytes. The frame size is then reported as 0 rather than as a wrapped number.
  EXPECT_EQ(info->GetStride(), 800000);
  EXPECT_EQ(info->GetFrameSize(), 0);
}

// Size and ratios start at 1:1 and never at 0, and fields not yet known read -1. Getters for
// records that are not attached answer E_NOINTERFACE, while an exact frame rate that was not set
// gives E_FAIL.
TEST(VideoInfo, NewRecordDefaults) {
  auto info = MakeInfo();
  EXPECT_EQ(info->GetFourCC(), 0u);
  EXPECT_EQ(info->GetSize(), RovaMakePair(1, 1));
  EXPECT_EQ(info->GetDisplayAspectRatio(), RovaMakePair(1, 1));
  EXPECT_EQ(info->GetPixelAspectRatio(), RovaMakePair(1, 1));
  EXPECT_EQ(info->GetFrameRate(), RovaMakePair(1, 1));
  EXPECT_EQ(info->GetFieldOrder(), -1);
  EXPECT_EQ(info->GetChromaFormat(), -1);
  EXPECT_EQ(info->GetBitDepth(), -1);
  EXPECT_EQ(info->GetBitCount(), 0);
  ComPtr<IRovaVideoRangeInfo> range;
  EXPECT_EQ(info->GetRangeInfo(range.ReleaseAndGetAddressOf()), E_NOINTERFACE);
  ComPtr<IRovaVideoColorDescriptionInfo> color;
  EXPECT_EQ(info->GetColorDescriptionInfo(color.ReleaseAndGetAddressOf()), E_NOINTERFACE);
  ComPtr<IRovaVideoInfo3> info3;
  ASSERT_EQ(info.As(info3), S_OK);
  RovaExactFrameRate rate{7, 7};
  EXPECT_EQ(info3->GetExactFrameRate(&rate), E_FAIL);
}

// Shared by both ratio tests: x and y are the ratio that is set, the display ratio in one test and
// the pixel ratio in the other, and the expected pair is the one derived from it.
struct RatioRow {
  UINT width, height, x, y;  // size and the ratio set
  UINT expectedX, expectedY;
};

// The general rule is height * x : width * y in lowest terms. For 352x288 at 4:3 that is 1152 :
// 1056, or 12:11. Table entries win over the rule: 704x486 at 4:3 gives 10:11, where the rule
// would give 81:88. The table needs the exact pair, so 720x486 at 8:6 goes through the rule to
// 9:10, while at 4:3 it gives 8:9. A width of 0 yields 1:1.
TEST(VideoInfo, PixelAspectRatioFollowsDisplayAspectRatioAndSize) {
  const RatioRow rows[] = {
      // Broadcast sizes with fixed answers.
      {640, 480, 4, 3, 1, 1},
      {640, 480, 16, 9, 4, 3},
      {704, 480, 4, 3, 10, 11},
      {704, 486, 4, 3, 10, 11},
      {704, 480, 16, 9, 40, 33},
      {704, 486, 16, 9, 40, 33},
      {704, 576, 4, 3, 12, 11},
      {704, 576, 16, 9, 16, 11},
      {720, 480, 4, 3, 8, 9},
      {720, 486, 4, 3, 8, 9},
      {720, 480, 16, 9, 32, 27},
      {720, 486, 16, 9, 32, 27},
      {720, 576, 4, 3, 16, 15},
      {720, 576, 16, 9, 64, 45},
      {1280, 720, 16, 9, 1, 1},
      {1280, 1080, 16, 9, 3, 2},
      {1440, 1080, 16, 9, 4, 3},
      {1920, 1080, 16, 9, 1, 1},
      // Anything else: h*n : w*d in lowest terms; 8:6 is not "exactly 4:3".
      {720, 486, 8, 6, 9, 10},
      {1000, 500, 2, 1, 1, 1},
      {352, 288, 4, 3, 12, 11},
      {0, 480, 4, 3, 1, 1},
      // Products past 32 bits are reduced, not wrapped.
      {65536, 65536, 65537, 65535, 65537, 65535},
  };
  for (const RatioRow& row : rows) {
    auto info = MakeInfo(row.width, row.height, row.x, row.y);
    EXPECT_EQ(info->GetPixelAspectRatio(), RovaMakePair(row.expectedX, row.expectedY))
        << row.width << "x" << row.height << " at " << row.x << ":" << row.y;
  }
}

// The rule here is width * x : height * y, and the table again comes first. 720x480 with 10:11
// pixels would work out as 15:11 but is listed as 4:3; 960x720 with square pixels is listed as
// 16:9, and 4096x2160 as 19:10. Because the ratio is reduced before the look-up, 20:22 finds the
// entry for 10:11. In the last row 65536 * 65537 is already more than 32 bits can hold.
TEST(VideoInfo, DisplayAspectRatioFollowsPixelAspectRatioAndSize) {
  const RatioRow rows[] = {
      {352, 240, 10, 11, 4, 3},
      {352, 288, 12, 11, 4, 3},
      {352, 480, 20, 11, 4, 3},
      {352, 480, 80, 33, 16, 9},
      {480, 480, 15, 11, 4, 3},
      {480, 480, 20, 11, 16, 9},
      {528, 480, 40, 33, 4, 3},
      {528, 480, 160, 99, 16, 9},
      {640, 480, 1, 1, 4, 3},
      {720, 480, 10, 11, 4, 3},
      {720, 480, 9, 10, 4, 3},
      {720, 480, 40, 33, 16, 9},
      {720, 480, 6, 5, 16, 9},
      {352, 576, 24, 11, 4, 3},
      {352, 576, 32, 11, 16, 9},
      {480, 576, 18, 11, 4, 3},
      {480, 576, 24, 11, 16, 9},
      {528, 576, 16, 11, 4, 3},
      {528, 576, 64, 33, 16, 9},
      {720, 576, 12, 11, 4, 3},
      {720, 576, 16, 15, 4, 3},
      {720, 576, 16, 11, 16, 9},
      {720, 576, 64, 45, 16, 9},
      {960, 720, 1, 1, 16, 9},
      {1280, 720, 1, 1, 16, 9},
      {960, 1080, 2, 1, 16, 9},
      {1280, 1080, 3, 2, 16, 9},
      {1440, 1080, 4, 3, 16, 9},
      {1920, 1080, 1, 1, 16, 9},
      {3840, 2160, 1, 1, 16, 9},
      {4096, 2160, 1, 1, 19, 10},
      // Reduced before the look-up; otherwise n*w : d*h in lowest terms.
      {720, 480, 20, 22, 4, 3},
      {704, 480, 20, 22, 4, 3},
      {100, 100, 3, 1, 3, 1},
      {65536, 65536, 65537, 65535, 65537, 65535},
  };
  for (const RatioRow& row : rows) {
    auto info = MakeInfo();
    info->SetSize(RovaMakePair(row.width, row.height));
    ComPtr<IRovaVideoInfo2> info2;
    ASSERT_EQ(info.As(info2), S_OK);
    ASSERT_EQ(info2->SetPixelAspectRatio(RovaMakePair(row.x, row.y)), S_OK);
    EXPECT_EQ(info->GetDisplayAspectRatio(), RovaMakePair(row.expectedX, row.expectedY))
        << row.width << "x" << row.height << " at " << row.x << ":" << row.y;
    // Only the look-up uses the reduced form, so 20:22 is returned as 20:22 and not as 10:11.
    EXPECT_EQ(info->GetPixelAspectRatio(), RovaMakePair(row.x, row.y)) << "the pixel ratio is kept as given";
  }
}

TEST(VideoInfo, ZeroRatioMembersAreRefusedAndChangeNothing) {
  auto info = MakeInfo(720, 480, 16, 9);
  ComPtr<IRovaVideoInfo2> info2;
  ASSERT_EQ(info.As(info2), S_OK);
  // One pair has a zero in the first half and the other in the second, because either would make
  // the derived ratio meaningless.
  for (UINT64 bad : {RovaMakePair(0, 1), RovaMakePair(4, 0)}) {
    EXPECT_EQ(info->SetDisplayAspectRatio(bad), E_FAIL);
    EXPECT_EQ(info2->SetPixelAspectRatio(bad), E_FAIL);
  }
  EXPECT_EQ(info->GetDisplayAspectRatio(), RovaMakePair(16, 9));
  // Still derived from the size and 16:9 set at the start: 480 * 16 : 720 * 9 is 7680 : 6480, or
  // 32:27.
  EXPECT_EQ(info->GetPixelAspectRatio(), RovaMakePair(32, 27));
}

TEST(VideoInfo, IsEqualComparesFormatSizeDisplayRatioRateAndFieldOrderOnly) {
  auto base = MakeInfo(1920, 1080, 16, 9);
  ASSERT_EQ(base->SetFourCC(VideoFourCC_NV12), S_OK);
  base->SetFrameRate(RovaMakePair(30000, 1001));
  base->SetFieldOrder(2);

  // Starts as a copy and is then changed only in fields that equality ignores: bit depth, chroma
  // format and the attached colour record.
  auto same = MakeInfo();
  ASSERT_EQ(base->CopyTo(same.Get()), S_OK);
  ComPtr<IRovaVideoInfo2> same2;
  ASSERT_EQ(same.As(same2), S_OK);
  ASSERT_EQ(same2->SetPixelAspectRatio(RovaMakePair(1, 1)), S_OK);  // also re-derives 16:9 at 1920x1080
  same->SetBitDepth(10);
  same->SetChromaFormat(3);
  ComPtr<IRovaVideoColorDescriptionInfo> color;
  ASSERT_EQ(CreateRovaVideoColorDescriptionInfo(color.ReleaseAndGetAddressOf(), nullptr), S_OK);
  same->SetColorDescriptionInfo(color.Get());
  EXPECT_EQ(base->IsEqual(same.Get()), 1);
  EXPECT_EQ(base->IsEqual(nullptr), 0);

  // Each entry changes one compared field. Pairs are altered in one half where possible, such as
  // 1921 for the width or 1000 for the rate's denominator, to show that both halves count.
  const std::function<void(IRovaVideoInfo*)> changes[] = {
      [](IRovaVideoInfo* i) { EXPECT_EQ(i->SetFourCC(VideoFourCC_I420), S_OK); },
      [](IRovaVideoInfo* i) { i->SetSize(RovaMakePair(1920, 1088)); },
      [](IRovaVideoInfo* i) { i->SetSize(RovaMakePair(1921, 1080)); },
      [](IRovaVideoInfo* i) { EXPECT_EQ(i->SetDisplayAspectRatio(RovaMakePair(4, 3)), S_OK); },
      [](IRovaVideoInfo* i) { EXPECT_EQ(i->SetDisplayAspectRatio(RovaMakePair(16, 10)), S_OK); },
      [](IRovaVideoInfo* i) { i->SetFrameRate(RovaMakePair(30, 1)); },
      [](IRovaVideoInfo* i) { i->SetFrameRate(RovaMakePair(30000, 1000)); },
      [](IRovaVideoInfo* i) { i->SetFieldOrder(0); },
  };
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    // A new copy for each change, so that a difference found comes from that change alone.
    auto other = MakeInfo();
    ASSERT_EQ(base->CopyTo(other.Get()), S_OK);
    changes[i](other.Get());
    EXPECT_EQ(base->IsEqual(other.Get()), 0) << "change " << i;
  }
}

TEST(VideoInfo, CloneRederivesThePixelRatioAndCopiesAttachedRecords) {
  auto info = MakeInfo();
  ASSERT_EQ(info->SetFourCC(VideoFourCC_P010), S_OK);
  info->SetSize(RovaMakePair(720, 480));
  ComPtr<IRovaVideoInfo2> info2;
  ASSERT_EQ(info.As(info2), S_OK);
  // For 720x480 this yields a display ratio of 4:3 from the table. Going back from 4:3 gives 8:9
  // and not 10:11, which is how the test can tell a derived pixel ratio from a copied one.
  ASSERT_EQ(info2->SetPixelAspectRatio(RovaMakePair(10, 11)), S_OK);
  info->SetFrameRate(RovaMakePair(30000, 1001));
  info->SetFieldOrder(0);
  info->SetChromaFormat(1);
  info->SetBitDepth(10);
  ComPtr<IRovaVideoRangeInfo> range;
  ASSERT_EQ(CreateRovaVideoRangeInfo(range.ReleaseAndGetAddressOf(), nullptr), S_OK);
  range->SetRange(1);
  info->SetRangeInfo(range.Get());
  ComPtr<IRovaVideoInfo3> info3;
  ASSERT_EQ(info.As(info3), S_OK);
  // The numerator does not fit in 32 bits, so the copy has to carry it at full 64-bit width.
  const RovaExactFrameRate exact{120000000000LL, 1001};
  ASSERT_EQ(info3->SetExactFrameRate(&exact), S_OK);

  ComPtr<IRovaVideoInfo> clone;
  ASSERT_EQ(info->Clone(clone.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(clone->GetDisplayAspectRatio(), RovaMakePair(4, 3));
  EXPECT_EQ(clone->GetPixelAspectRatio(), RovaMakePair(8, 9)) << "derived again from 4:3, not copied";
  EXPECT_EQ(clone->GetFourCC(), VideoFourCC_P010);
  EXPECT_EQ(clone->GetBitCount(), 24);
  EXPECT_EQ(clone->GetFrameRate(), RovaMakePair(30000, 1001));
  EXPECT_EQ(clone->GetFieldOrder(), 0);
  EXPECT_EQ(clone->GetChromaFormat(), 1);
  EXPECT_EQ(clone->GetBitDepth(), 10);

  ComPtr<IRovaVideoRangeInfo> clonedRange;
  ASSERT_EQ(clone->GetRangeInfo(clonedRange.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_NE(clonedRange.Get(), range.Get()) << "the clone holds a copy, not the same record";
  EXPECT_EQ(clonedRange->GetRange(), 1);
  ComPtr<IRovaVideoColorDescriptionInfo> color;
  EXPECT_EQ(clone->GetColorDescriptionInfo(color.ReleaseAndGetAddressOf()), E_NOINTERFACE);

  ComPtr<IRovaVideoInfo3> clone3;
  ASSERT_EQ(clone.As(clone3), S_OK);
  RovaExactFrameRate copied{};
  ASSERT_EQ(clone3->GetExactFrameRate(&copied), S_OK);
  EXPECT_EQ(copied.numerator, exact.numerator);
  EXPECT_EQ(copied.denominator, exact.denominator);
}

// Two kinds of optional data behave differently when the source has none: an attached range record
// is removed from the destination, while an exact frame rate set there earlier stays.
TEST(VideoInfo, CopyToDetachesRecordsTheSourceLacksButKeepsTheDestinationsExactRate) {
  auto source = MakeInfo(1920, 1080, 16, 9);
  auto destination = MakeInfo();
  ComPtr<IRovaVideoRangeInfo> range;
  ASSERT_EQ(CreateRovaVideoRangeInfo(range.ReleaseAndGetAddressOf(), nullptr), S_OK);
  destination->SetRangeInfo(range.Get());
  ComPtr<IRovaVideoInfo3> destination3;
  ASSERT_EQ(destination.As(destination3), S_OK);
  const RovaExactFrameRate exact{60, 1};
  ASSERT_EQ(destination3->SetExactFrameRate(&exact), S_OK);

  ASSERT_EQ(source->CopyTo(destination.Get()), S_OK);
  ComPtr<IRovaVideoRangeInfo> after;
  EXPECT_EQ(destination->GetRangeInfo(after.ReleaseAndGetAddressOf()), E_NOINTERFACE);
  RovaExactFrameRate kept{};
  EXPECT_EQ(destination3->GetExactFrameRate(&kept), S_OK);
  EXPECT_EQ(kept.numerator, 60);
}

// Source and destination are the same object, so detaching the old records before reading the new
// ones would lose both. Records with values other than the defaults are attached to make such a
// loss visible.
TEST(VideoInfo, CopyOntoItselfKeepsEverything) {
  auto info = MakeInfo(1920, 1080, 16, 9);
  ComPtr<IRovaVideoRangeInfo> range;
  ASSERT_EQ(CreateRovaVideoRangeInfo(range.ReleaseAndGetAddressOf(), nullptr), S_OK);
  range->SetRange(1);
  info->SetRangeInfo(range.Get());
  ComPtr<IRovaVideoColorDescriptionInfo> color;
  ASSERT_EQ(CreateRovaVideoColorDescriptionInfo(color.ReleaseAndGetAddressOf(), nullptr), S_OK);
  color->SetMatrixCoefficients(9);
  info->SetColorDescriptionInfo(color.Get());

  ASSERT_EQ(info->CopyTo(info.Get()), S_OK);
  ComPtr<IRovaVideoRangeInfo> keptRange;
  ASSERT_EQ(info->GetRangeInfo(keptRange.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(keptRange->GetRange(), 1);
  ComPtr<IRovaVideoColorDescriptionInfo> keptColor;
  ASSERT_EQ(info->GetColorDescriptionInfo(keptColor.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(keptColor->GetMatrixCoefficients(), 9);
  EXPECT_EQ(info->GetDisplayAspectRatio(), RovaMakePair(16, 9));
}

TEST(VideoInfo, AttachedRecordsAreCountedReferences) {
  auto info = MakeInfo();
  ComPtr<IRovaVideoRangeInfo> first;
  ComPtr<IRovaVideoRangeInfo> second;
  ASSERT_EQ(CreateRovaVideoRangeInfo(first.ReleaseAndGetAddressOf(), nullptr), S_OK);
  ASSERT_EQ(CreateRovaVideoRangeInfo(second.ReleaseAndGetAddressOf(), nullptr), S_OK);

  info->SetRangeInfo(first.Get());
  // One reference belongs to the test and one to the info record.
  EXPECT_EQ(References(first.Get()), 2u);
  // Setting the same record again has to balance its add and release, and the record must not be
  // destroyed in between.
  info->SetRangeInfo(first.Get());
  EXPECT_EQ(References(first.Get()), 2u) << "the same record again changes nothing";
  info->SetRangeInfo(second.Get());
  EXPECT_EQ(References(first.Get()), 1u);
  EXPECT_EQ(References(second.Get()), 2u);

  ComPtr<IRovaVideoRangeInfo> got;
  ASSERT_EQ(info->GetRangeInfo(got.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(got.Get(), second.Get());
  // The test, the info record and got each hold one.
  EXPECT_EQ(References(second.Get()), 3u) << "getters hand out a reference";
  got = nullptr;
  // Drops the only reference to the info record, which destroys it and gives back its hold on
  // second.
  info = nullptr;
  EXPECT_EQ(References(second.Get()), 1u) << "destruction releases the attached record";
}

// Unset colour fields read -1, while the range and the bitrate start at 0. The values set before
// cloning all differ from those defaults, so a clone that came back with defaults would fail.
TEST(VideoInfo, SmallRecordsDefaultsAndCopies) {
  ComPtr<IRovaVideoRangeInfo> range;
  ASSERT_EQ(CreateRovaVideoRangeInfo(range.ReleaseAndGetAddressOf(), nullptr), S_OK);
  EXPECT_EQ(range->GetRange(), 0);

  ComPtr<IRovaVideoColorDescriptionInfo> color;
  ASSERT_EQ(CreateRovaVideoColorDescriptionInfo(color.ReleaseAndGetAddressOf(), nullptr), S_OK);
  EXPECT_EQ(color->GetColorPrimaries(), -1);
  EXPECT_EQ(color->GetTransferCharacteristics(), -1);
  EXPECT_EQ(color->GetMatrixCoefficients(), -1);
  color->SetColorPrimaries(9);
  color->SetTransferCharacteristics(16);
  color->SetMatrixCoefficients(9);
  ComPtr<IRovaVideoColorDescriptionInfo> colorCopy;
  ASSERT_EQ(color->Clone(colorCopy.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(colorCopy->GetColorPrimaries(), 9);
  EXPECT_EQ(colorCopy->GetTransferCharacteristics(), 16);
  EXPECT_EQ(colorCopy->GetMatrixCoefficients(), 9);

  ComPtr<IRovaVideoStreamInfo> stream;
  ASSERT_EQ(CreateRovaVideoStreamInfo(stream.ReleaseAndGetAddressOf(), nullptr), S_OK);
  EXPECT_EQ(stream->GetFormatCode(), 0x10000000);
  EXPECT_EQ(stream->GetBitrate(), 0);
  stream->SetFormatCode(0x10000002);
  stream->SetBitrate(8000000);
  ComPtr<IRovaVideoStreamInfo> streamCopy;
  ASSERT_EQ(stream->Clone(streamCopy.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(streamCopy->GetFormatCode(), 0x10000002);
  EXPECT_EQ(streamCopy->GetBitrate(), 8000000);
}

}  // namespace
