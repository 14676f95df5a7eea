#include "platform/codecsdk/formats/FourccCatalogue.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

namespace {

using platform::codecsdk::FindFourcc;
using platform::codecsdk::FourccCatalogue;
using platform::codecsdk::MakeFourCC;

std::uint32_t Code(const char (&name)[5]) { return MakeFourCC(name[0], name[1], name[2], name[3]); }

TEST(FourccCatalogue, EachFourCCOnce) {
  std::set<std::uint32_t> seen;
  for (const auto& facts : FourccCatalogue()) EXPECT_TRUE(seen.insert(facts.fourCC).second) << facts.fourCC;
  EXPECT_EQ(seen.size(), 147u);
  EXPECT_EQ(FindFourcc(Code("V210")), nullptr) << "FourCCs are case-sensitive";
  EXPECT_NE(FindFourcc(Code("v210")), nullptr);
}

struct LevelCase {
  const char* fourCC;
  std::uint32_t black;
  std::uint32_t neutralChroma;
  std::uint32_t white;
};

// Black, neutral chroma and white of video range as each format stores them:
// the planar 16-bit families hold their samples in the low bits, the P and
// Y2 families in the high bits.
TEST(FourccCatalogue, VideoLevelsSitWhereEachFormatKeepsItsBits) {
  const LevelCase cases[] = {
      {"I420", 16, 128, 235},           {"NV12", 16, 128, 235},           {"W010", 64, 512, 940},
      {"X010", 64, 512, 940},           {"W210", 64, 512, 940},           {"W412", 256, 2048, 3760},
      {"W016", 4096, 32768, 60160},     {"P010", 0x1000, 0x8000, 0xEB00}, {"P016", 0x1000, 0x8000, 0xEB00},
      {"Y210", 0x1000, 0x8000, 0xEB00}, {"Y216", 0x1000, 0x8000, 0xEB00},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.fourCC);
    const auto* facts = FindFourcc(MakeFourCC(c.fourCC[0], c.fourCC[1], c.fourCC[2], c.fourCC[3]));
    ASSERT_NE(facts, nullptr);
    EXPECT_EQ(facts->LevelFromEightBit(16), c.black);
    EXPECT_EQ(facts->LevelFromEightBit(128), c.neutralChroma);
    EXPECT_EQ(facts->LevelFromEightBit(235), c.white);
  }
}

}  // namespace
