// The open flow's plain rules as tables: the timeline player's open flags
// from the settings, the file tags of items and sections, and the names of
// a clip's data.

#include <gtest/gtest.h>

#include <functional>

#include "JovFilePlayer/frame/openflow/ClipDataName.h"
#include "JovFilePlayer/frame/openflow/MovieTrackInfo.h"
#include "JovFilePlayer/frame/openflow/OpenFlags.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "support/FakeProduct.h"
#include "support/RecordingLogWriter.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// One settings object serves all rows of the flag table, so the state each row leaves behind has
// to be undone by AllOff before the next.
class OpenFlagsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    product_->playerDefaultsOn.clear();
    ASSERT_EQ(CreatePlayerSetting(settings_.ReleaseAndGetAddressOf(), log_.Get(), product_.Get(),
                                  [] { return MonitorList{}; }),
              S_OK);
  }

  // Every switch of the flags off: index mode and the higher rate on, the rest off.
  void AllOff() {
    // Reader type 1 is the one that adds no bits; type 0 is not neutral, as it adds 0x1000.
    EXPECT_EQ(settings_->SetRovaFileReaderType(1), S_OK);
    EXPECT_EQ(settings_->SetFileReaderHWDecodeTrackSel(0), S_OK);
    EXPECT_EQ(settings_->SetFileReaderUseTimeBasedSeek(0), S_OK);
    // This switch works the other way round: its bit, 0x8000, is set when the setting is 0, so off
    // for the flags means 1 here.
    EXPECT_EQ(settings_->SetFileReaderUseIndexMode(1), S_OK);
    EXPECT_EQ(settings_->SetPlayerBufferType(0), S_OK);
    EXPECT_EQ(settings_->SetColorConvertPreview(0), S_OK);
    EXPECT_EQ(settings_->SetVsyncPreview(0), S_OK);
    // Reversed in the same way: 0 would add 0x1000000.
    EXPECT_EQ(settings_->SetUseHigherFrameRateInMixed(1), S_OK);
    EXPECT_EQ(settings_->SetFileReaderUseComputeFrameRateForVyra1(0), S_OK);
  }

  TemporaryFolder folder_;
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(folder_.Path()));
  ComPtr<IJovPlayerSetting> settings_;
};

// Each row changes only what it is about, so the flags it expects are the bits of that change
// alone and the rows can be reordered freely.
TEST_F(OpenFlagsTest, EachSettingAddsItsBits) {
  struct Case {
    const char* name;
    std::function<void(IJovPlayerSetting&, FakeProduct&)> set;
    // Handed to MakeOpenFlags as its last argument and not taken from the settings; true adds
    // 0x4000.
    bool content;
    UINT flags;
  };
  const Case cases[] = {
      {"nothing", [](IJovPlayerSetting&, FakeProduct&) {}, false, 0},
      {"feature 2", [](IJovPlayerSetting&, FakeProduct& p) { p.playerFeatures.insert(2); }, false, 0x10000},
      {"reader type 0", [](IJovPlayerSetting& s, FakeProduct&) { EXPECT_EQ(s.SetRovaFileReaderType(0), S_OK); }, false,
       0x1000},
      {"reader type 2",
       [](IJovPlayerSetting& s, FakeProduct&) {
         EXPECT_EQ(s.SetRovaFileReaderType(2), S_OK);
         // For type 2 the track mask lands four bits up: 0b1011 is 0xB, which gives 0xB0.
         EXPECT_EQ(s.SetFileReaderHWDecodeTrackSel(0b1011), S_OK);
       },
       false, 0xB0},
      {"reader type 3",
       [](IJovPlayerSetting& s, FakeProduct&) {
         EXPECT_EQ(s.SetRovaFileReaderType(3), S_OK);
         // For type 3 the mask lands eight bits up and only its low four bits count: 0x1F is cut
         // to 0xF and gives 0xF00.
         EXPECT_EQ(s.SetFileReaderHWDecodeTrackSel(0x1F), S_OK);
       },
       false, 0xF00},
      {"reader type 4", [](IJovPlayerSetting& s, FakeProduct&) { EXPECT_EQ(s.SetRovaFileReaderType(4), S_OK); }, false,
       0x2000},
      {"reader type 7",
       [](IJovPlayerSetting& s, FakeProduct&) {
         EXPECT_EQ(s.SetRovaFileReaderType(7), S_OK);
         // Type 7 takes no notice of the mask, so the flags stay 0 even with all four tracks
         // chosen.
         EXPECT_EQ(s.SetFileReaderHWDecodeTrackSel(0xF), S_OK);
       },
       false, 0},
      {"time based seek",
       [](IJovPlayerSetting& s, FakeProduct&) { EXPECT_EQ(s.SetFileReaderUseTimeBasedSeek(1), S_OK); }, false, 0x80000},
      {"index mode off", [](IJovPlayerSetting& s, FakeProduct&) { EXPECT_EQ(s.SetFileReaderUseIndexMode(0), S_OK); },
       false, 0x8000},
      {"buffer type 1", [](IJovPlayerSetting& s, FakeProduct&) { EXPECT_EQ(s.SetPlayerBufferType(1), S_OK); }, false,
       0x1},
      {"buffer type 2", [](IJovPlayerSetting& s, FakeProduct&) { EXPECT_EQ(s.SetPlayerBufferType(2), S_OK); }, false,
       0},
      {"colour conversion", [](IJovPlayerSetting& s, FakeProduct&) { EXPECT_EQ(s.SetColorConvertPreview(1), S_OK); },
       false, 0x8},
      {"vsync", [](IJovPlayerSetting& s, FakeProduct&) { EXPECT_EQ(s.SetVsyncPreview(1), S_OK); }, false, 0x2},
      {"higher rate off",
       [](IJovPlayerSetting& s, FakeProduct&) { EXPECT_EQ(s.SetUseHigherFrameRateInMixed(0), S_OK); }, false,
       0x1000000},
      {"content parser", [](IJovPlayerSetting&, FakeProduct&) {}, true, 0x4000},
      {"frame rate rule",
       [](IJovPlayerSetting& s, FakeProduct&) { EXPECT_EQ(s.SetFileReaderUseComputeFrameRateForVyra1(1), S_OK); },
       false, 0x2000000},
      {"AMD tracks 0 and 2 with feature 2, index mode and higher rate off",
       [](IJovPlayerSetting& s, FakeProduct& p) {
         p.playerFeatures.insert(2);
         EXPECT_EQ(s.SetRovaFileReaderType(5), S_OK);
         // For type 5 the mask lands twenty bits up, so 0b0101 gives 0x500000. With 0x10000 for
         // the feature, 0x8000 for index mode and 0x1000000 for the rate the sum is 0x1518000.
         EXPECT_EQ(s.SetFileReaderHWDecodeTrackSel(0b0101), S_OK);
         EXPECT_EQ(s.SetFileReaderUseIndexMode(0), S_OK);
         EXPECT_EQ(s.SetUseHigherFrameRateInMixed(0), S_OK);
       },
       false, 0x1518000},
  };
  for (const Case& c : cases) {
    // The trace puts the row's name on a failure, which would otherwise point to the same line for
    // every row.
    SCOPED_TRACE(c.name);
    AllOff();
    // Features belong to the product and not to the settings, so AllOff does not reach them.
    product_->playerFeatures.clear();
    c.set(*settings_.Get(), *product_.Get());
    EXPECT_EQ(MakeOpenFlags(CJovLog(log_.Get()), product_.Get(), settings_.Get(), c.content), c.flags);
  }
  // The log gathers the lines of all rows. Only the last row yields this value, written with eight
  // hex digits, so it is found once.
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Info, L"player open flag : 01518000"), 1);
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Info, L"ComputeFrameRateForVyra1 enabled."), 1);
}

// The channel takes the top 16 bits, the movie the next 16, and the low 32 hold either the item
// alone or the section above the item. Channel and movie in the table fit or are cut to 16 bits:
// movie 0x12345 becomes 0x2345.
TEST(FileTagTest, ChannelMovieSectionAndItemTakeTheirBits) {
  struct Case {
    LONG channel;
    LONG movie;
    LONG section;  // -1: a whole item
    LONG item;
    UINT64 tag;
  };
  // A section is cut to 16 bits, so 0x10003 gives 3. The item is not: section 1 gives 0x10000,
  // item 0x20001 adds 0x20000 to that, and the tag reads as section 3, item 1.
  const Case cases[] = {
      {1, 1, -1, 1, 0x0001000100000001ULL},
      {3, 0x12345, -1, 7, 0x0003234500000007ULL},
      {0xFFFF, 0xFFFF, -1, static_cast<LONG>(0xFFFFFFFF), 0xFFFFFFFFFFFFFFFFULL},
      {2, 5, 3, 4, 0x0002000500030004ULL},
      {2, 5, 0x10003, 4, 0x0002000500030004ULL},
      // An item index above 0xFFFF runs into the section's bits.
      {2, 5, 1, 0x20001, 0x0002000500030001ULL},
  };
  for (const Case& c : cases) {
    // A negative section chooses the tag of a whole item, which has no section bits.
    const UINT64 tag =
        c.section < 0 ? ItemFileTag(c.channel, c.movie, c.item) : SectionFileTag(c.channel, c.movie, c.section, c.item);
    EXPECT_EQ(tag, c.tag) << c.channel << " " << c.movie << " " << c.section << " " << c.item;
  }
}

TEST(ClipDataNameTest, StemAndTheLowBitsOfTheUtf16PathHash) {
  // Hashes computed apart from the product, over the UTF-16LE bytes.
  struct Case {
    const wchar_t* path;
    const wchar_t* name;
  };
  // The stem runs from the last slash or backslash to the last dot after it, so the dot in the
  // folder "b.c" cuts nothing and "noext" stays whole. An underscore and eight lower-case hex
  // digits follow.
  const Case cases[] = {
      {L"/rec/case 1.hdx", L"case 1_bbaf0eb6"},   {L"/rec/Endoscope.mp4", L"Endoscope_971723ac"},
      {L"/data/患者/手術.mp4", L"手術_8076e4b1"}, {L"/a/b.c/name", L"name_2606b1b3"},
      {L"C:\\Rec\\clip.MP4", L"clip_12cd3b99"},   {L"noext", L"noext_34ed1aed"},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeClipDataName(c.path), c.name);
}

}  // namespace
