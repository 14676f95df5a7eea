// The importers' CRC-32 and the head-block checksums whose values are
// stored in clip caches.

#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "PackageWriter.h"
#include "common/importers/ClipCheckSum.h"
#include "platform/smb/ShareFiles.h"
#include "platform/smb/SmbSessions.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "support/RecordingLogWriter.h"
#include "support/SambaServer.h"
#include "support/ScopedEnvironment.h"
#include "support/ShareHosts.h"
#include "support/TemporaryFolder.h"
#include "support/TestSettings.h"

namespace {

// Checks the CRC-32 and the head-block sums by comparing them with fixed values or with a slower
// reckoning written out here. A test writes a file, lets ReadHeadBlock take its first bytes and
// size, and compares sums over that block with the id, path and password laid over it.
// ExpectedWithSize repeats that overlay by hand, so a change of layout in the importers shows up
// as a differing sum. The share test needs a Samba server and swaps the share host process while
// it runs.
const std::wstring kId = L"a6748fa3-ea03-4543-ada4-eb25bfe3951e";

std::vector<std::uint8_t> Ascii(const char* text) { return {text, text + std::strlen(text)}; }

TEST(ClipCheckSum, CrcCheckValues) {
  EXPECT_EQ(clipsum::Crc32(Ascii("123456789")), 0x89A1897Fu);
  EXPECT_EQ(clipsum::Crc32OfText(L"abc"), 0x37016CD7u);
  // No bytes leave the starting value 0 as it is, so there is no inversion at the start or the
  // end. That is what lets one result be passed in as the start of the next part.
  EXPECT_EQ(clipsum::Crc32({}), 0u);
  // Continuing a CRC over a second part gives the CRC of the whole.
  EXPECT_EQ(clipsum::Crc32(Ascii("6789"), clipsum::Crc32(Ascii("12345"))), 0x89A1897Fu);
}

// The CRC one bit at a time, as its definition reads.
DWORD BitwiseCrc(const std::uint8_t* bytes, std::size_t length, DWORD crc) {
  for (std::size_t i = 0; i < length; ++i) {
    // The byte enters at the top and the highest bit leaves first. From a CRC of 0 the byte 1
    // gives 0x01000000, seven shifts make it 0x80000000, and the eighth drops that bit and leaves
    // 0x04C11DB7.
    crc ^= DWORD{bytes[i]} << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

TEST(ClipCheckSum, CrcOfEveryLengthAndStartEqualsTheBitwiseCrc) {
  // The 16 spare bytes leave room for the largest start: 7 + 4096 is still inside the buffer.
  std::vector<std::uint8_t> bytes(4096 + 16);
  unsigned value = 12345;
  // A fixed seed makes a failure repeatable. The unsigned product wraps, and bits 16 to 23 are
  // taken because the low bits of such a generator repeat quickly.
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>((value = value * 1103515245u + 12345u) >> 16);
  // The lengths lie on and beside multiples of 8 and 16, and the starts run through eight
  // neighbouring addresses, so a loop that takes several bytes at once is also tried on its
  // unaligned head and its leftover tail.
  for (const std::size_t length :
       {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{8}, std::size_t{9}, std::size_t{15},
        std::size_t{16}, std::size_t{17}, std::size_t{4095}, std::size_t{4096}}) {
    for (std::size_t start = 0; start < 8; ++start) {
      for (const DWORD initial : {DWORD{0}, DWORD{0xFFFFFFFF}, DWORD{0x89A1897F}}) {
        SCOPED_TRACE(testing::Message() << length << " bytes from " << start << ", CRC " << initial);
        EXPECT_EQ(clipsum::Crc32({bytes.data() + start, length}, initial),
                  BitwiseCrc(bytes.data() + start, length, initial));
      }
    }
  }
}

TEST(ClipCheckSum, PathKeyIgnoresCase) {
  EXPECT_EQ(clipsum::PathKey(L"/Data/Rec/A.HDX"), clipsum::Crc32OfText(L"/data/rec/a.hdx"));
  EXPECT_NE(clipsum::PathKey(L"/data/rec/a.hdx"), clipsum::PathKey(L"/data/rec/b.hdx"));
  EXPECT_TRUE(clipsum::SamePath(L"/Data/A.hdx", L"/data/a.HDX"));
  EXPECT_FALSE(clipsum::SamePath(L"/data/a.hdx", L"/data/a.hdx2"));
}

TEST(ClipCheckSum, ImporterIdTextIsLowerCaseWithoutBraces) {
  EXPECT_EQ(clipsum::ImporterIdText(platform::MakeGuid("A6748FA3-EA03-4543-ADA4-EB25BFE3951E")), kId);
}

// What the overlay must give, computed here byte by byte from the rule.
DWORD ExpectedWithSize(const clipsum::HeadBlock& read, const std::wstring& path, const std::wstring& password,
                       std::uint64_t size) {
  std::vector<std::uint8_t> buffer(read.bytes.begin(), read.bytes.begin() + static_cast<long>(read.length));
  const auto id = platform::WideToUtf16LeBytes(kId);
  const auto pathBytes = platform::WideToUtf16LeBytes(path);
  const auto pw = platform::WideToUtf16LeBytes(password);
  std::size_t at = 0;
  for (auto b : id) buffer[at++] = b;
  for (auto b : pathBytes) buffer[at++] = b;
  // The size goes where the password begins, so this place is kept before the password moves the
  // position on.
  const std::size_t afterPath = at;
  for (auto b : pw) buffer[at++] = b;
  // The two zero bytes end the password. The size must be written after them: with an empty
  // password they lie under its first two bytes.
  buffer[at] = buffer[at + 1] = 0;
  for (int i = 0; i < 8; ++i)
    buffer[afterPath + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
  return clipsum::Crc32(buffer);
}

struct HeadCase {
  const char* name;
  std::size_t fileSize;
  // Whether the path, id and password reach the sum.
  bool overlaid;
};

class HeadCheckSumCases : public ::testing::TestWithParam<HeadCase> {};

TEST_P(HeadCheckSumCases, PathAndPasswordCountOnlyWhenTheFileHoldsThem) {
  const HeadCase& c = GetParam();
  TemporaryFolder folder;
  const auto file = folder.File("movie.bin");
  WriteBytes(file, c.fileSize, 7);
  auto log = RecordingLogWriter::Create();
  clipsum::HeadBlock block;
  ASSERT_EQ(clipsum::ReadHeadBlock(platform::WideFromPath(file), block, CJovLog(log.Get())), S_OK);
  // The length is capped at the block size while fileSize stays that of the whole file.
  ASSERT_EQ(block.length, std::min<std::size_t>(c.fileSize, clipsum::kHeadBlockSize));
  ASSERT_EQ(block.fileSize, static_cast<LONGLONG>(c.fileSize));

  const std::wstring path = platform::WideFromPath(file);
  const std::wstring moved = path + L"-moved";
  const DWORD plain = clipsum::Crc32(block.Read());
  const DWORD first = clipsum::HeadCheckSum(block, kId, path, L"one");
  // Both sides are truth values: the sums must agree just when nothing was overlaid. A file too
  // short for the texts is summed as it stands, whatever its path or password.
  EXPECT_EQ(first == clipsum::HeadCheckSum(block, kId, path, L"two"), !c.overlaid) << "passwords";
  EXPECT_EQ(first == clipsum::HeadCheckSum(block, kId, moved, L"one"), !c.overlaid) << "moved file";
  EXPECT_EQ(first == plain, !c.overlaid);

  const DWORD sized = clipsum::HeadCheckSumWithSize(block, kId, path, L"", block.fileSize);
  if (c.overlaid)
    EXPECT_EQ(sized, ExpectedWithSize(block, path, L"", static_cast<std::uint64_t>(block.fileSize)));
  else
    EXPECT_EQ(sized, plain);
}

// The id alone takes 36 characters of 2 bytes, 72 in all, so 100 bytes leave 28 for the path, the
// password and its end. 3000 bytes have ample room.
INSTANTIATE_TEST_SUITE_P(Files, HeadCheckSumCases,
                         ::testing::Values(HeadCase{"HundredBytes", 100, false}, HeadCase{"FullBlock", 10000, true},
                                           HeadCase{"ShortBlock", 3000, true}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(ClipCheckSum, SizeLiesOverThePasswordRightAfterThePath) {
  TemporaryFolder folder;
  const auto file = folder.File("content.hdx");
  WriteBytes(file, 5000, 3);
  clipsum::HeadBlock block;
  ASSERT_EQ(clipsum::ReadHeadBlock(platform::WideFromPath(file), block, CJovLog()), S_OK);
  const std::wstring path = platform::WideFromPath(file);
  // A password of five characters: the size covers the first four.
  EXPECT_EQ(clipsum::HeadCheckSumWithSize(block, kId, path, L"abcdE", 5000),
            ExpectedWithSize(block, path, L"abcdE", 5000));
  // Eight bytes of size hide "abcd" and "wxyz" alike. The fifth character starts at byte 8 after
  // the path and still counts, as the next check shows.
  EXPECT_EQ(clipsum::HeadCheckSumWithSize(block, kId, path, L"abcdE", 5000),
            clipsum::HeadCheckSumWithSize(block, kId, path, L"wxyzE", 5000));
  EXPECT_NE(clipsum::HeadCheckSumWithSize(block, kId, path, L"abcdE", 5000),
            clipsum::HeadCheckSumWithSize(block, kId, path, L"abcdF", 5000));
}

TEST(ClipCheckSum, UnreadableFilesFailOrContributeNothing) {
  TemporaryFolder folder;
  auto log = RecordingLogWriter::Create();
  clipsum::HeadBlock block;
  EXPECT_TRUE(
      FAILED(clipsum::ReadHeadBlock(platform::WideFromPath(folder.File("missing")), block, CJovLog(log.Get()))));
  EXPECT_EQ(log->Count(RecordingLogWriter::Level::Warn, L"file open failed. err : 2"), 1);
  // A folder or a device is no file to hash.
  EXPECT_TRUE(FAILED(clipsum::ReadHeadBlock(platform::WideFromPath(folder.Path()), block, CJovLog())));
  // Reading this device would succeed and yield zeros, so the failure has to come from what kind
  // of file it is.
  EXPECT_TRUE(FAILED(clipsum::ReadHeadBlock(L"/dev/zero", block, CJovLog())));
  WriteBytes(folder.File("empty"), 0, 1);
  // An empty file is a success with length 0, unlike a missing one.
  EXPECT_EQ(clipsum::ReadHeadBlock(platform::WideFromPath(folder.File("empty")), block, CJovLog()), S_OK);
  EXPECT_EQ(block.length, 0u);
  EXPECT_EQ(block.fileSize, 0);
}

// Through a host that tells a file's size only as it opens it, and nothing
// when asked for it later (tests/platform/FakeShareHost.cpp): the head block
// of a file on a share takes its size from the open's answer.
TEST(ClipCheckSum, AFileOnAShareTakesItsSizeFromItsOpen) {
  SKIP_WITHOUT_TEST_SETTING("VYRA_TEST_SHARE_HOST");
  SambaServer server;
  if (!server.Failure().empty()) GTEST_SKIP() << "no Samba server for this test: " << server.Failure();
  ScopedEnvironment environment;
  environment.Set("VYRA_TEST_SMB_PORT", std::to_string(server.Port()));
  ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  // The first call after a host ended answers EIO; the next starts another.
  const auto replaceHosts = [](const char* program) {
    for (const pid_t host : ShareHosts(program)) ::kill(host, SIGKILL);
    platform::smb::ShareEntryInfo info;
    return platform::smb::StatSharePath("//127.0.0.1/writable", info);
  };
  environment.Set("VYRA_TEST_SHARE_HOST", "fake-share-host");
  // Runs on each way out of the test, a failed assertion included. The variable goes first, so
  // that the host started after the kill is the real one. Being declared after the server and the
  // environment, it is destroyed while both still stand.
  struct RealHostAgain {
    decltype(replaceHosts)& replace;
    ~RealHostAgain() {
      unsetenv("VYRA_TEST_SHARE_HOST");
      replace("fake-share-host");
      smb_sessions::CloseAll();
    }
  } realHostAgain{replaceHosts};
  // EIO proves that a real host was running and was ended; without that the fake one would not be
  // in use below.
  ASSERT_EQ(replaceHosts("vyra-share-host"), EIO) << "the host that was ended";
  clipsum::HeadBlock block;
  ASSERT_EQ(clipsum::ReadHeadBlock(L"//127.0.0.1/writable/clip.mp4", block, CJovLog()), S_OK);
  EXPECT_EQ(block.fileSize, kFakeShareHostFileBytes);
}

}  // namespace
