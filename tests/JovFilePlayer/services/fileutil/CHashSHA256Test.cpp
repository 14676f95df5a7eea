#include "JovFilePlayer/services/fileutil/CHashSHA256.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/text/Utf.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

std::string Hex(const std::vector<BYTE>& bytes) {
  std::string text;
  char pair[3];
  for (const BYTE byte : bytes) {
    std::snprintf(pair, sizeof pair, "%02x", byte);
    text += pair;
  }
  return text;
}

// What sha256sum prints for the text's UTF-16LE form as iconv makes it.
std::string PeerDigestOfUtf16Le(const TemporaryFolder& folder, const std::wstring& text) {
  const auto utf8 = folder.File("text.utf8");
  std::ofstream(utf8, std::ios::binary) << platform::WideToUtf8(text);
  const auto utf16 = folder.File("text.utf16le").string();
  const ProgramResult converted = RunProgram({"iconv", "-f", "UTF-8", "-t", "UTF-16LE", "-o", utf16, utf8.string()});
  EXPECT_EQ(converted.exitCode, 0) << converted.errors;
  const ProgramResult summed = RunProgram({"sha256sum", utf16});
  EXPECT_EQ(summed.exitCode, 0) << summed.errors;
  return summed.output.substr(0, 64);
}

}  // namespace

TEST(CHashSHA256, FreshObjectGivesTheEmptyDigestTwice) {
  CHashSHA256 hash(nullptr);
  const std::string empty = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
  EXPECT_EQ(Hex(hash.GetDigest()), empty);
  hash.HashData(nullptr, 0);
  EXPECT_EQ(Hex(hash.GetDigest()), empty);
}

TEST(CHashSHA256, Utf16LeTextMatchesSha256sumOverIconv) {
  TemporaryFolder folder;
  CHashSHA256 hash(nullptr);
  for (const std::wstring text : {L"//fileserver/records/a.hdx|", L"/home/müller/山田/clip 1.mp4|/x/😀.mp4|"}) {
    const std::vector<std::uint8_t> bytes = platform::WideToUtf16LeBytes(text);
    hash.HashData(bytes.data(), static_cast<ULONG>(bytes.size()));
    EXPECT_EQ(Hex(hash.GetDigest()), PeerDigestOfUtf16Le(folder, text));
  }
}
