#include "common/codecsdk/UccFrameLayout.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/codecsdk/formats/FourccCatalogue.h"

using platform::codecsdk::FourccCatalogue;
using platform::codecsdk::MakeFourCC;
using platform::codecsdk::UccFrameDescriptor;

namespace {

UINT Code(const char (&name)[5]) { return MakeFourCC(name[0], name[1], name[2], name[3]); }
UINT Code(const char (&name)[4], int number) {
  return MakeFourCC(name[0], name[1], name[2], static_cast<char>(number));
}

// prefix followed by the two digits of every depth from 9 to 16, as "W009".
std::vector<UINT> Depths(const char (&prefix)[3]) {
  std::vector<UINT> codes;
  for (int depth = 9; depth <= 16; ++depth)
    codes.push_back(
        MakeFourCC(prefix[0], prefix[1], static_cast<char>('0' + depth / 10), static_cast<char>('0' + depth % 10)));
  return codes;
}

std::string Name(UINT fourCC) {
  std::string name;
  for (int shift = 0; shift < 32; shift += 8) {
    const auto c = static_cast<char>(fourCC >> shift);
    if (c >= ' ' && c <= '~') {
      name += c;
    } else {
      name += '+';
      name += std::to_string(static_cast<int>(c));
    }
  }
  return name;
}

struct Geometry {
  int planes;
  std::array<int, 4> stride;
  std::array<int, 4> offset;
  std::array<int, 4> planeHeight;
  std::array<int, 4> planeWidth;
  int size;
};

struct GeometryGroup {
  std::vector<UINT> fourCCs;
  Geometry expected;
};

std::vector<UINT> Join(std::vector<std::vector<UINT>> parts) {
  std::vector<UINT> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::vector<UINT> RgbPlanarWide() {
  std::vector<UINT> codes;
  for (int depth = 9; depth <= 16; ++depth) {
    const int total = 3 * depth;
    codes.push_back(MakeFourCC('R', static_cast<char>('0' + total / 10), static_cast<char>('0' + total % 10), 'P'));
    codes.push_back(Code("PXY", depth));
  }
  return codes;
}

// Every FourCC of the catalogue at 96 x 64 without caller strides: a width
// that every alignment divides (v210's 48-pixel groups included) and a
// height that every chroma kind allows.
std::vector<GeometryGroup> Groups96x64() {
  const int H = 64;
  auto packed = [&](int stride) { return Geometry{1, {stride}, {0}, {H}, {96}, H * stride}; };
  return {
      {{Code("GRAY"), Code("CLJR"), Code("Y211")}, packed(96)},
      {Join({{Code("YUY2"), Code("YUYV"), Code("UYVY"), Code("YVYU"), Code("VYUY"), Code("R555"), Code("R565")},
             Depths(" Y")}),
       packed(192)},
      {{Code("RGB3"), Code("BGR3"), Code("v212"), Code("XYZ", 8)}, packed(288)},
      {{Code("AYUV"), Code("VUYA"), Code("RGBA"), Code("BGRA"), Code("ARGB"), Code("BGR4"), Code("Y210"), Code("Y212"),
        Code("Y216"), Code("v216"), Code("Y410"), Code("AB10"), Code("AR10"), Code("DPX", 10)},
       packed(384)},
      {{Code("410Y"), Code("412Y"), Code("410R"), Code("412R"), Code("XYZ", 12)}, packed(576)},
      {{Code("Y416"), Code("A64L"), Code("b64a")}, packed(768)},
      {{Code("B32F"), Code("Y32F")}, packed(1536)},
      {{Code("Y41P"), Code("Y411")}, packed(144)},
      {{Code("v210")}, packed(256)},
      {{Code("NV12"), Code("NV21")}, {2, {96, 96}, {0, 6144}, {64, 32}, {96, 96}, 9216}},
      {{Code("010P"), Code("P010"), Code("P016")}, {2, {192, 192}, {0, 12288}, {64, 32}, {96, 96}, 18432}},
      {{Code("210P"), Code("P210"), Code("P216")}, {2, {192, 192}, {0, 12288}, {64, 64}, {96, 96}, 24576}},
      {{Code("NV24")}, {2, {96, 192}, {0, 6144}, {64, 64}, {96, 192}, 18432}},
      {{Code("YV12"), Code("IYUV"), Code("I420")},
       {3, {96, 48, 48}, {0, 6144, 7680}, {64, 32, 32}, {96, 48, 48}, 9216}},
      {Join({Depths("W0"), Depths("X0")}), {3, {192, 96, 96}, {0, 12288, 15360}, {64, 32, 32}, {96, 48, 48}, 18432}},
      {{Code("YV16"), Code("I422")}, {3, {96, 48, 48}, {0, 6144, 9216}, {64, 64, 64}, {96, 48, 48}, 12288}},
      {Join({Depths("W2"), Depths("X2")}), {3, {192, 96, 96}, {0, 12288, 18432}, {64, 64, 64}, {96, 48, 48}, 24576}},
      {{Code("YV24"), Code("I444"), Code("R24P"), Code("PXY", 8)},
       {3, {96, 96, 96}, {0, 6144, 12288}, {64, 64, 64}, {96, 96, 96}, 18432}},
      {Join({Depths("W4"), Depths("X4"), RgbPlanarWide()}),
       {3, {192, 192, 192}, {0, 12288, 24576}, {64, 64, 64}, {96, 96, 96}, 36864}},
      {{Code("YVU9"), Code("YUV9")}, {3, {96, 24, 24}, {0, 6144, 6528}, {64, 16, 16}, {96, 24, 24}, 6912}},
      {{Code("410P")}, {3, {96, 24, 24}, {0, 6144, 6912}, {64, 32, 32}, {96, 24, 24}, 7680}},
      {{Code("411P")}, {3, {96, 24, 24}, {0, 6144, 7680}, {64, 64, 64}, {96, 24, 24}, 9216}},
      {{Code("211P")}, {3, {48, 24, 24}, {0, 3072, 4608}, {64, 64, 64}, {96, 24, 24}, 6144}},
      {{Code("IMC1"), Code("IMC3")}, {3, {96, 96, 96}, {0, 6144, 9216}, {64, 32, 32}, {96, 48, 48}, 12288}},
      {{Code("IMC2"), Code("IMC4")}, {3, {96, 96, 96}, {0, 6144, 6192}, {64, 32, 32}, {96, 48, 48}, 9216}},
      {{Code("PYA", 8), Code("PRA", 8)},
       {4, {96, 96, 96, 96}, {0, 6144, 12288, 18432}, {64, 64, 64, 64}, {96, 96, 96, 96}, 24576}},
      {{Code("PYA", 10), Code("PYA", 16), Code("PAY", 16), Code("PRA", 10), Code("PRA", 16)},
       {4, {192, 192, 192, 192}, {0, 12288, 24576, 36864}, {64, 64, 64, 64}, {96, 96, 96, 96}, 49152}},
  };
}

void ExpectGeometry(const UccFrameDescriptor& d, const Geometry& g) {
  EXPECT_EQ(d.planeCount, g.planes);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(d.stride[k], g.stride[k]) << "stride " << k;
    EXPECT_EQ(d.offset[k], g.offset[k]) << "offset " << k;
    EXPECT_EQ(d.planeHeight[k], g.planeHeight[k]) << "plane height " << k;
    EXPECT_EQ(d.planeWidth[k], g.planeWidth[k]) << "plane width " << k;
  }
  EXPECT_EQ(d.size, g.size);
}

TEST(UccFrameLayout, EveryCatalogueFourCCHasItsGeometry) {
  std::set<UINT> covered;
  for (const GeometryGroup& group : Groups96x64()) {
    for (const UINT fourCC : group.fourCCs) {
      SCOPED_TRACE(Name(fourCC));
      EXPECT_TRUE(covered.insert(fourCC).second) << "listed twice";
      UccFrameDescriptor d;
      ASSERT_EQ(FillUccFrameDescriptor(&d, 96, 64, fourCC, nullptr), 0);
      EXPECT_EQ(d.width, 96);
      EXPECT_EQ(d.height, 64);
      EXPECT_EQ(d.fourCC, fourCC);
      ExpectGeometry(d, group.expected);
    }
  }
  for (const auto& facts : FourccCatalogue()) EXPECT_TRUE(covered.count(facts.fourCC)) << Name(facts.fourCC);
  EXPECT_EQ(covered.size(), FourccCatalogue().size());
}

struct SizeCase {
  const char* name;
  UINT fourCC;
  UINT width;
  UINT height;
  bool accepted;
};

TEST(UccFrameLayout, SizesFollowTheChromaKindAndTheWidthAlignment) {
  const SizeCase cases[] = {
      {"I420 odd height", Code("I420"), 1920, 1081, false},
      {"I422 odd height", Code("I422"), 1920, 1081, true},
      {"I420 odd width", Code("I420"), 1921, 1080, false},
      {"I444 odd size", Code("I444"), 1921, 1081, true},
      {"YUV9 height not a multiple of 4", Code("YUV9"), 720, 486, false},
      {"YUV9 width not a multiple of 4", Code("YUV9"), 722, 480, false},
      {"410P needs an even height only", Code("410P"), 720, 486, true},
      {"Y41P width alignment 8", Code("Y41P"), 1282, 720, false},
      {"Y41P width a multiple of 8", Code("Y41P"), 1280, 721, true},
      {"v210 needs an even width only", Code("v210"), 1282, 720, true},
      {"v210 odd width", Code("v210"), 1281, 720, false},
      {"211P width alignment 4", Code("211P"), 722, 480, false},
      {"zero width", Code("NV12"), 0, 1080, false},
      {"zero height", Code("NV12"), 1920, 0, false},
      {"unknown FourCC", Code("H264"), 1920, 1080, false},
      {"V210 is not v210", Code("V210"), 1920, 1080, false},
      {"one pixel of GRAY", Code("GRAY"), 1, 1, true},
  };
  for (const SizeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CheckUccFrameSize(c.width, c.height, c.fourCC), c.accepted ? 0 : 1);
    UccFrameDescriptor d;
    d.width = 7;
    EXPECT_EQ(FillUccFrameDescriptor(&d, c.width, c.height, c.fourCC, nullptr), c.accepted ? 0 : 1);
    if (!c.accepted) {
      EXPECT_EQ(d.width, 0) << "a failed fill leaves the record zeroed";
    }
  }
}

struct FillCase {
  const char* name;
  UINT fourCC;
  UINT width;
  UINT height;
  std::array<INT, 4> strides;
  Geometry expected;
};

TEST(UccFrameLayout, BroadcastSizesAndCallerStrides) {
  const FillCase cases[] = {
      {"NV12 1080p", Code("NV12"), 1920, 1080, {}, {2, {1920, 1920}, {0, 2073600}, {1080, 540}, {1920, 1920}, 3110400}},
      {"v210 1282 wide", Code("v210"), 1282, 720, {}, {1, {3456}, {0}, {720}, {1282}, 720 * 3456}},
      {"v210 1920 wide", Code("v210"), 1920, 1080, {}, {1, {5120}, {0}, {1080}, {1920}, 1080 * 5120}},
      {"IMC1 on 16-row boundaries",
       Code("IMC1"),
       1920,
       1080,
       {},
       {3, {1920, 1920, 1920}, {0, 2088960, 3133440}, {1080, 540, 540}, {1920, 960, 960}, 4170240}},
      {"I420 with a wide luma stride",
       Code("I420"),
       1920,
       1080,
       {4096, 0, 0, 0},
       {3, {4096, 2048, 2048}, {0, 4423680, 5529600}, {1080, 540, 540}, {1920, 960, 960}, 6635520}},
      {"I420 chroma strides given, plane 2 from plane 0",
       Code("I420"),
       64,
       8,
       {128, 100, 0, 0},
       {3, {128, 100, 64}, {0, 1024, 1424}, {8, 4, 4}, {64, 32, 32}, 8 * 128 + 8 * (100 + 64) / 2}},
      {"bottom-up BGRA", Code("BGRA"), 16, 4, {-64, 0, 0, 0}, {1, {-64}, {0}, {4}, {16}, 256}},
      {"bottom-up NV12", Code("NV12"), 16, 4, {-16, 0, 0, 0}, {2, {-16, -16}, {0, -64}, {4, 2}, {16, 16}, 96}},
      {"bottom-up I420",
       Code("I420"),
       16,
       4,
       {-16, 0, 0, 0},
       {3, {-16, -8, -8}, {0, -64, -80}, {4, 2, 2}, {16, 8, 8}, 96}},
      {"odd width and height of a 4:4:4 format",
       Code("W410"),
       3,
       5,
       {},
       {3, {6, 6, 6}, {0, 30, 60}, {5, 5, 5}, {3, 3, 3}, 90}},
      {"odd height of a 4:2:2 format", Code("YUY2"), 2, 3, {}, {1, {4}, {0}, {3}, {2}, 12}},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.name);
    UccFrameDescriptor d;
    ASSERT_EQ(FillUccFrameDescriptor(&d, c.width, c.height, c.fourCC, c.strides.data()), 0);
    ExpectGeometry(d, c.expected);
  }
}

TEST(UccFrameLayout, RefusesLayoutsThatDoNotFit32Bits) {
  UccFrameDescriptor d;
  EXPECT_EQ(FillUccFrameDescriptor(&d, 0x10000000, 2, Code("B32F"), nullptr), 1) << "stride past 32 bits";
  EXPECT_EQ(FillUccFrameDescriptor(&d, 65536, 65536, Code("BGRA"), nullptr), 1) << "size past 32 bits";
  EXPECT_EQ(FillUccFrameDescriptor(&d, 0x80000000u, 2, Code("GRAY"), nullptr), 1) << "width past INT";
  EXPECT_EQ(FillUccFrameDescriptor(nullptr, 16, 16, Code("NV12"), nullptr), 1);
}

struct OffsetCase {
  const char* name;
  UINT fourCC;
  UINT x;
  UINT y;
  std::array<INT, 4> strides;
  bool accepted;
  std::array<INT, 4> expected;
};

TEST(UccFrameLayout, PlaneOffsetsOfAPixel) {
  const OffsetCase cases[] = {
      {"I420", Code("I420"), 8, 2, {256, 128, 128}, true, {520, 132, 132}},
      {"I420 odd row", Code("I420"), 8, 3, {256, 128, 128}, false, {}},
      {"I420 odd column", Code("I420"), 7, 2, {256, 128, 128}, false, {}},
      {"NV12", Code("NV12"), 8, 2, {256, 256}, true, {520, 264}},
      {"P010", Code("P010"), 8, 2, {512, 512}, true, {1040, 528}},
      {"NV24", Code("NV24"), 8, 2, {256, 512}, true, {520, 1040}},
      {"W010 two-byte samples", Code("W010"), 8, 2, {512, 256, 256}, true, {1040, 264, 264}},
      {"YUY2", Code("YUY2"), 8, 2, {256}, true, {528}},
      {"B32F", Code("B32F"), 3, 1, {2048}, true, {2048 + 48}},
      {"Y41P groups of 8", Code("Y41P"), 16, 1, {1000}, true, {1024}},
      {"v210 groups of 6", Code("v210"), 12, 1, {5120}, true, {5120 + 32}},
      {"v210 odd column", Code("v210"), 7, 1, {5120}, false, {}},
      {"211P luma at half width", Code("211P"), 8, 1, {100, 50, 50}, true, {104, 52, 52}},
      {"YVU9 row a multiple of 4", Code("YVU9"), 4, 4, {64, 16, 16}, true, {260, 17, 17}},
      {"YVU9 row not a multiple of 4", Code("YVU9"), 4, 2, {64, 16, 16}, false, {}},
      {"alpha plane", Code("PYA", 16), 2, 1, {64, 64, 64, 64}, true, {68, 68, 68, 68}},
      {"bottom-up rows", Code("BGRA"), 1, 2, {-64}, true, {-124}},
      {"unknown FourCC", Code("H264"), 0, 0, {1}, false, {}},
  };
  for (const OffsetCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::array<INT, 4> offsets{-1, -1, -1, -1};
    ASSERT_EQ(GetUccPlaneOffsets(offsets.data(), c.x, c.y, c.fourCC, c.strides.data()), c.accepted ? 0 : 1);
    if (c.accepted) {
      EXPECT_EQ(offsets, c.expected);
    }
  }
  std::array<INT, 4> offsets{};
  EXPECT_EQ(GetUccPlaneOffsets(offsets.data(), 0, 0, Code("NV12"), nullptr), 1) << "strides are required";
}

TEST(UccFrameLayout, CropMovesThePlaneOffsetsAndKeepsTheStrides) {
  UccFrameDescriptor d;
  ASSERT_EQ(FillUccFrameDescriptor(&d, 64, 8, Code("I420"), nullptr), 0);
  const UccFrameDescriptor whole = d;
  ASSERT_EQ(CropUccFrameDescriptor(&d, 8, 2, 16, 2), 0);
  EXPECT_EQ(d.width, 40);
  EXPECT_EQ(d.height, 4);
  EXPECT_EQ(d.offset[0], 2 * 64 + 8);
  EXPECT_EQ(d.offset[1], whole.offset[1] + 32 + 4);
  EXPECT_EQ(d.offset[2], whole.offset[2] + 32 + 4);
  EXPECT_EQ(d.planeHeight[1], 2);
  EXPECT_EQ(d.planeWidth[1], 20);
  EXPECT_EQ(d.stride[1], whole.stride[1]);
  EXPECT_EQ(d.size, whole.size);
}

struct CropCase {
  const char* name;
  UINT fourCC;
  UINT width;
  UINT height;
  std::array<UINT, 4> margins;  // left, top, right, bottom
  bool accepted;
};

TEST(UccFrameLayout, CropRefusals) {
  const CropCase cases[] = {
      {"v210 left inside a 48-pixel group", Code("v210"), 192, 8, {6, 0, 0, 0}, false},
      {"v210 left at a 48-pixel group", Code("v210"), 192, 8, {48, 0, 0, 0}, true},
      {"v210 left at the second group", Code("v210"), 192, 8, {96, 0, 42, 0}, true},
      {"I420 odd top", Code("I420"), 64, 8, {0, 1, 0, 1}, false},
      {"I420 odd kept height", Code("I420"), 64, 8, {0, 2, 0, 1}, false},
      {"margins eat the width", Code("BGRA"), 64, 8, {32, 0, 32, 0}, false},
      {"margins eat the height", Code("BGRA"), 64, 8, {0, 4, 0, 4}, false},
      {"margins that wrap 32 bits", Code("BGRA"), 64, 8, {0xFFFFFFF0u, 0, 32, 0}, false},
      {"all but one pixel", Code("BGRA"), 64, 8, {63, 7, 0, 0}, true},
  };
  for (const CropCase& c : cases) {
    SCOPED_TRACE(c.name);
    UccFrameDescriptor d;
    ASSERT_EQ(FillUccFrameDescriptor(&d, c.width, c.height, c.fourCC, nullptr), 0);
    const UccFrameDescriptor before = d;
    const int result = CropUccFrameDescriptor(&d, c.margins[0], c.margins[1], c.margins[2], c.margins[3]);
    EXPECT_EQ(result, c.accepted ? 0 : 1);
    if (!c.accepted) {
      EXPECT_EQ(std::memcmp(&d, &before, sizeof d), 0) << "a refused crop changes nothing";
    }
  }
}

TEST(UccFrameLayout, V210CropStartsAtTheGroupBytes) {
  UccFrameDescriptor d;
  ASSERT_EQ(FillUccFrameDescriptor(&d, 192, 8, Code("v210"), nullptr), 0);
  ASSERT_EQ(CropUccFrameDescriptor(&d, 48, 2, 48, 0), 0);
  EXPECT_EQ(d.stride[0], 512);
  EXPECT_EQ(d.offset[0], 2 * 512 + 128);
  EXPECT_EQ(d.width, 96);
  EXPECT_EQ(d.height, 6);
}

}  // namespace
