/*
 * Runs the byte-array primitives on small arrays in which the elements around the requested range
 * must keep their values, so a call that goes past its length shows at once. Blocks from the
 * allocator must begin on a 64-byte boundary.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "platform/ipp/Ipps.h"

namespace {

TEST(Ipps, AllocatesAlignedBlocks) {
  for (const IppSizeL length : {IppSizeL{1}, IppSizeL{63}, IppSizeL{4096}, IppSizeL{1} << 20}) {
    Ipp8u* block = ippsMalloc_8u_L(length);
    ASSERT_NE(block, nullptr) << length;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 64, 0u);
    std::memset(block, 1, static_cast<std::size_t>(length));
    ippsFree(block);
  }
  // A length of zero or less gives null rather than an empty block, and null may be handed back to
  // the free call.
  EXPECT_EQ(ippsMalloc_8u_L(0), nullptr);
  EXPECT_EQ(ippsMalloc_8u_L(-1), nullptr);
  ippsFree(nullptr);
}

TEST(Ipps, ZeroesCopiesAndSwapsWithinTheirLengths) {
  std::array<Ipp8u, 8> bytes{1, 2, 3, 4, 5, 6, 7, 8};
  ASSERT_EQ(ippsZero_8u_L(bytes.data() + 1, 3), ippStsNoErr);
  EXPECT_EQ(bytes, (std::array<Ipp8u, 8>{1, 0, 0, 0, 5, 6, 7, 8}));

  const std::array<Ipp8u, 3> source{9, 10, 11};
  ASSERT_EQ(ippsCopy_8u_L(source.data(), bytes.data() + 5, 3), ippStsNoErr);
  EXPECT_EQ(bytes, (std::array<Ipp8u, 8>{1, 0, 0, 0, 5, 9, 10, 11}));

  std::array<Ipp16u, 3> words{0x1234, 0xABCD, 0x00FF};
  // The length counts 16-bit words, not bytes: 2 turns 0x1234 into 0x3412 and 0xABCD into 0xCDAB,
  // and leaves the third word.
  ASSERT_EQ(ippsSwapBytes_16u_I(words.data(), 2), ippStsNoErr);
  EXPECT_EQ(words, (std::array<Ipp16u, 3>{0x3412, 0xCDAB, 0x00FF}));

  EXPECT_EQ(ippsZero_8u_L(nullptr, 1), ippStsNullPtrErr);
  EXPECT_EQ(ippsZero_8u_L(bytes.data(), 0), ippStsSizeErr);
  EXPECT_EQ(ippsCopy_8u_L(nullptr, bytes.data(), 1), ippStsNullPtrErr);
  EXPECT_EQ(ippsCopy_8u_L(source.data(), bytes.data(), -2), ippStsSizeErr);
  EXPECT_EQ(ippsSwapBytes_16u_I(words.data(), 0), ippStsSizeErr);
  // The refused calls must not have written anything before they returned.
  EXPECT_EQ(bytes, (std::array<Ipp8u, 8>{1, 0, 0, 0, 5, 9, 10, 11}));
}

}  // namespace
