// The overlay drawing primitives against values worked out by hand: the
// rounding of the scaled arithmetic (ties to even), the premultiplication
// and the premultiplied "over".
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/ipp/Ippi.h"

namespace {

TEST(IppiAlpha, ScaledArithmeticRoundsTiesToEvenAndSaturates) {
  struct Case {
    Ipp8u sample, value;
    int scale;
    Ipp8u multiplied, added;
  };
  const Case cases[] = {
      // 255 x 220 / 256 = 219.14; (255 + 220) / 256 = 1.86
      {255, 220, 8, 219, 2},
      // 128 x 3 / 256 = 1.5: ties go to the even 2; (128 + 3) / 256 = 0.51
      {128, 3, 8, 2, 1},
      // 128 x 1 / 256 = 0.5: ties go to the even 0; (128 + 128) / 256 = 1
      {128, 1, 8, 0, 1},
      {200, 100, 0, 255, 255},  // saturated
      {7, 2, 2, 4, 2},          // 14 / 4 = 3.5 -> 4; 9 / 4 = 2.25 -> 2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.sample) << " " << int(c.value) << " >> " << c.scale);
    Ipp8u sample = c.sample;
    ASSERT_EQ(ippStsNoErr, ippiMulC_8u_C1IRSfs(c.value, &sample, 1, {1, 1}, c.scale));
    EXPECT_EQ(c.multiplied, sample);
    sample = c.sample;
    ASSERT_EQ(ippStsNoErr, ippiAddC_8u_C1IRSfs(c.value, &sample, 1, {1, 1}, c.scale));
    EXPECT_EQ(c.added, sample);
  }
}

TEST(IppiAlpha, ARegionThreeBytesWideWithAStepOfFourLeavesAlphaAlone) {
  std::array<Ipp8u, 8> pixels{255, 0, 128, 77, 10, 20, 30, 200};
  ASSERT_EQ(ippStsNoErr, ippiMulC_8u_C1IRSfs(220, pixels.data(), 4, {3, 2}, 8));
  ASSERT_EQ(ippStsNoErr, ippiAddC_8u_C1IRSfs(16, pixels.data(), 4, {3, 2}, 0));
  // round(c x 220 / 256) + 16 maps 0..255 onto 16..235.
  EXPECT_EQ((std::array<Ipp8u, 8>{235, 16, 126, 77, 25, 33, 42, 200}), pixels);
}

TEST(IppiAlpha, PremultipliesTheColourBytesByAlpha) {
  std::array<Ipp8u, 12> pixels{200, 100, 50, 128, 255, 255, 255, 0, 1, 2, 3, 255};
  ASSERT_EQ(ippStsNoErr, ippiAlphaPremul_8u_AC4IR(pixels.data(), 12, {3, 1}));
  // 200 x 128 / 255 = 100.39, 100 x 128 / 255 = 50.20, 50 x 128 / 255 = 25.10
  EXPECT_EQ((std::array<Ipp8u, 12>{100, 50, 25, 128, 0, 0, 0, 0, 1, 2, 3, 255}), pixels);
}

TEST(IppiAlpha, OverAddsTheUnderPictureByWhatTheSourceLetsThrough) {
  // A premultiplied half-transparent grey over opaque white, an opaque
  // pixel and a transparent one.
  const std::array<Ipp8u, 12> source{64, 64, 64, 128, 10, 20, 30, 255, 0, 0, 0, 0};
  std::array<Ipp8u, 12> under{255, 255, 255, 255, 200, 200, 200, 255, 40, 50, 60, 255};
  ASSERT_EQ(ippStsNoErr,
            ippiAlphaComp_8u_AC4R(source.data(), 12, under.data(), 12, under.data(), 12, {3, 1}, ippAlphaOverPremul));
  // 64 + 255 x 127 / 255 = 191; alpha 128 + 127 = 255
  EXPECT_EQ((std::array<Ipp8u, 12>{191, 191, 191, 255, 10, 20, 30, 255, 40, 50, 60, 255}), under);
}

TEST(IppiAlpha, RefusesBadRegions) {
  std::vector<Ipp8u> pixels(16);
  EXPECT_EQ(ippStsNullPtrErr, ippiMulC_8u_C1IRSfs(1, nullptr, 4, {1, 1}, 0));
  EXPECT_EQ(ippStsSizeErr, ippiAddC_8u_C1IRSfs(1, pixels.data(), 4, {0, 1}, 0));
  EXPECT_EQ(ippStsStepErr, ippiAlphaPremul_8u_AC4IR(pixels.data(), 7, {2, 1}));
  EXPECT_EQ(ippStsBadArgErr, ippiMulC_8u_C1IRSfs(1, pixels.data(), 4, {1, 1}, 32));
  EXPECT_EQ(ippStsBadArgErr, ippiAlphaComp_8u_AC4R(pixels.data(), 16, pixels.data(), 16, pixels.data(), 16, {4, 1},
                                                   static_cast<IppiAlphaType>(0)));
  EXPECT_EQ(std::vector<Ipp8u>(16), pixels);
}

}  // namespace
