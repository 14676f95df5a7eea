// The content checksums over packages written at test time.

#include <gtest/gtest.h>

#include <vector>

#include "ContentFixture.h"
#include "YolImHaldenContent/ContentCheckSum.h"
#include "common/importers/ClipCheckSum.h"
#include "platform/text/Path.h"
#include "support/RecordingLogWriter.h"

namespace {

// Checks the two content checksums against sums put together here from the clipsum functions.
// Version 1 loads the package and adds up the head sums of the files it names, while version 2
// hashes the head of the content file itself with its size laid over it. Both take the importer
// id, the content path and the folder password, and file names have to be turned into paths the
// same way on both sides, because the path is part of the sum.
const std::wstring kId = L"a6748fa3-ea03-4543-ada4-eb25bfe3951e";

DWORD HeadOf(const std::filesystem::path& file, const std::wstring& password) {
  clipsum::HeadBlock block;
  // EXPECT and not ASSERT, because an ASSERT returns without a value and this function has to give
  // one.
  EXPECT_EQ(clipsum::ReadHeadBlock(platform::WideFromPath(file), block, CJovLog()), S_OK);
  return clipsum::HeadCheckSum(block, kId, platform::WideFromPath(file), password);
}

class ContentCheckSumTest : public ContentFixture {};

TEST_F(ContentCheckSumTest, VersionOneSumsTheHeadsOfEveryNamedFile) {
  const auto content = Root() / "v1.hdx";
  PutFile(Root() / "thumb.jpg", 5000, 1);
  PutFile(Root() / "a.mp4", 9000, 2);
  PutFile(Root() / "b.mp4", 300, 3);
  PutFile(Root() / "still.jpg", 4500, 4);
  PackageSpec spec;
  spec.version = 1;
  ChannelSpec channel;
  channel.thumbnail = L"thumb.jpg";
  // No file missing.mp4 is written. It adds nothing to the sum but leaves the one warning counted
  // below.
  channel.movies = {{Movie(L"a.mp4"), Movie(L"missing.mp4")}, {Movie(L"b.mp4")}};
  // A still without a name is passed over silently.
  channel.stills = {StillSpec{L"still.jpg", {}, L""}, StillSpec{L"", {}, L""}};
  spec.channels = {channel};
  ASSERT_EQ(WritePackage(content, spec), S_OK);
  auto document = Load(content);
  ASSERT_TRUE(document);
  auto log = RecordingLogWriter::Create();
  const std::wstring contentPath = platform::WideFromPath(content);
  const ContentCheckSumInput input{kId, contentPath, L"pw"};
  // DWORD addition wraps at 32 bits, and the order of the files makes no difference to the result.
  const DWORD expected = HeadOf(Root() / "thumb.jpg", L"pw") + HeadOf(Root() / "a.mp4", L"pw") +
                         HeadOf(Root() / "b.mp4", L"pw") + HeadOf(Root() / "still.jpg", L"pw");
  EXPECT_EQ(ContentCheckSumV1(input, document.Get(), nullptr, CJovLog(log.Get())), expected);
  EXPECT_EQ(log->Count(RecordingLogWriter::Level::Warn, L"file open failed"), 1);
  EXPECT_FALSE(log->Mentions(L"pw"));

  // Another folder password, another sum.
  const ContentCheckSumInput other{kId, contentPath, L"other"};
  EXPECT_NE(ContentCheckSumV1(other, document.Get(), nullptr, CJovLog()), expected);

  platform::Event stop(platform::Event::ResetMode::Manual, true);
  // A stop gives 0 and no partial sum, the same value as a package without files.
  EXPECT_EQ(ContentCheckSumV1(input, document.Get(), &stop, CJovLog()), 0u);
}

TEST_F(ContentCheckSumTest, VersionOneWithoutFilesSumsToNothing) {
  const auto content = Root() / "empty.hdx";
  PackageSpec spec;
  spec.version = 1;
  spec.channels = {ChannelSpec{}};
  ASSERT_EQ(WritePackage(content, spec), S_OK);
  auto document = Load(content);
  ASSERT_TRUE(document);
  EXPECT_EQ(ContentCheckSumV1({kId, platform::WideFromPath(content), L""}, document.Get(), nullptr, CJovLog()), 0u);
}

TEST_F(ContentCheckSumTest, VersionTwoHashesTheContentFileWithItsSize) {
  const auto content = Root() / "v2.hdx";
  ASSERT_EQ(WritePackage(content, MoviePackage(content, 1, 2)), S_OK);
  clipsum::HeadBlock block;
  ASSERT_EQ(clipsum::ReadHeadBlock(platform::WideFromPath(content), block, CJovLog()), S_OK);
  // The id takes 72 bytes, the longest password 34 and its end 2, which leaves 293 of at least 401
  // bytes for the path, or 146 characters.
  ASSERT_GT(block.length, 400u) << "the content file must be long enough to receive the texts";

  struct Case {
    const char* name;
    std::wstring password;
  };
  const Case cases[] = {{"no password", L""}, {"three characters", L"abc"}, {"long", L"a longer password"}};
  std::vector<DWORD> sums;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DWORD sum = 0;
    LONGLONG size = -1;
    ASSERT_EQ(ContentCheckSumV2({kId, platform::WideFromPath(content), c.password}, &sum, &size, CJovLog()), S_OK);
    EXPECT_EQ(size, block.fileSize);
    EXPECT_EQ(sum,
              clipsum::HeadCheckSumWithSize(block, kId, platform::WideFromPath(content), c.password, block.fileSize));
    sums.push_back(sum);
  }
  // The size lies over the first four characters of the password, so a
  // password of three characters or fewer leaves no trace in the stored sum.
  EXPECT_EQ(sums[0], sums[1]);
  EXPECT_NE(sums[0], sums[2]);

  PutFile(Root() / "zero.hdx", 0);
  // Starts at 1 so that the 0 below shows the failed call has cleared it. ReadHeadBlock accepts an
  // empty file, but this checksum refuses it.
  DWORD sum = 1;
  LONGLONG size = -1;
  auto log = RecordingLogWriter::Create();
  EXPECT_TRUE(FAILED(
      ContentCheckSumV2({kId, platform::WideFromPath(Root() / "zero.hdx"), L""}, &sum, &size, CJovLog(log.Get()))));
  EXPECT_EQ(sum, 0u);
  EXPECT_EQ(log->Count(RecordingLogWriter::Level::Warn, L"file size is zero"), 1);
}

}  // namespace
