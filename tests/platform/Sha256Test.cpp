/*
 * Checks SHA-256 digests against published values with a single hash object. Update adds bytes,
 * and Finish returns the digest and starts over, so the order of the calls is part of what is
 * tested.
 */
#include "platform/crypto/Sha256.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string Hex(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  // Two hex digits and the closing null.
  char pair[3];
  for (const std::uint8_t byte : bytes) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    text += pair;
  }
  return text;
}

std::span<const std::uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

TEST(Sha256, StandardVectorsAndARestartAfterEachDigest) {
  platform::crypto::Sha256 hash;
  ASSERT_TRUE(hash.IsReady());
  EXPECT_EQ(Hex(hash.Finish()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  ASSERT_TRUE(hash.Update(Bytes("ab")));
  ASSERT_TRUE(hash.Update(Bytes("c")));
  EXPECT_EQ(Hex(hash.Finish()), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // What went before the last digest does not leak into the next one.
  ASSERT_TRUE(hash.Update(Bytes("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")));
  // 56 bytes, the padding byte and 8 length bytes make 65, so this message spills into a second
  // 64-byte block.
  EXPECT_EQ(Hex(hash.Finish()), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // With nothing added since, this is the digest of the empty message again.
  EXPECT_EQ(Hex(hash.Finish()), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}
