// The tracks of a content description file built by our content parser:
// channel names, one track per channel or per channel and movie type, the
// single-track product, the timeline's origin, proxy channels, sections,
// plain movie paths, and the open job's word on tracks the player does not
// take.

#include <gtest/gtest.h>

#include <fstream>

#include "ContentFiles.h"
#include "JovFilePlayer/frame/openflow/COpenFileJob.h"
#include "JovFilePlayer/frame/openflow/COpenFileTracks.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "support/FakeProduct.h"
#include "support/FakeTimeLinePlayer.h"
#include "support/RecordingLogWriter.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;
using Level = RecordingLogWriter::Level;

// Ticks in one second of the 27 MHz clock used for timeline positions; one millisecond is 27000
// ticks.
constexpr INT64 k27MHz = 27000000;

// Describes one movie file. Without a time the content says nothing about its place on the
// timeline, and the built file then gets the start -1.
ItemSpec Item(std::wstring file, std::optional<SYSTEMTIME> time = std::nullopt, LONG index = 1) {
  ItemSpec item;
  item.file = std::move(file);
  item.time = time;
  item.index = index;
  return item;
}

// Describes one movie. The type matters where tracks are split by type, and the multiSaveId where
// proxy files are paired with main ones.
MovieSpec Movie(LONG id, std::vector<ItemSpec> items, std::wstring type = {}, LONG multiSaveId = 0) {
  MovieSpec movie;
  movie.id = id;
  movie.items = std::move(items);
  movie.type = std::move(type);
  movie.multiSaveId = multiSaveId;
  return movie;
}

// Builds tracks from content documents with a fake player, so the listed movies need not exist on
// disk.
class ContentTracksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Feature 6 allows several tracks; one test removes it to see the fallback to a single one.
    product_->playerFeatures = {6, 7};
    ASSERT_EQ(CreatePlayerSetting(settings_.ReleaseAndGetAddressOf(), log_.Get(), product_.Get(),
                                  [] { return MonitorList{}; }),
              S_OK);
    // Both settings are switched off here so that tests do not depend on defaults. The tests for
    // proxies and for the timeline's origin set them themselves.
    ASSERT_EQ(settings_->SetUseProxyMode(0), S_OK);
    ASSERT_EQ(settings_->SetHdxTimeLineApplySection(0), S_OK);
  }

  // The tracks of the content, with the channel names.
  COpenFileTracks Build(const ContentSpec& spec, std::vector<std::wstring>* names = nullptr, INT* files = nullptr) {
    ComPtr<IPaxContentParser> document;
    EXPECT_EQ(MakeContentDocument(spec, document), S_OK);
    COpenFileTracks tracks(product_.Get(), settings_.Get(), log_.Get(), player_.Get());
    std::vector<std::wstring> channelNames;
    INT count = 0;
    // The document's folder is the base for relative names: d.mp4 becomes /rec/case/d.mp4, while
    // absolute paths stay as they are.
    tracks.SetContent(L"/rec/case/content.hdx", document.Get(), count, channelNames);
    // The out parameters are optional, so a test passes only those it checks.
    if (names) *names = channelNames;
    if (files) *files = count;
    return tracks;
  }

  TemporaryFolder folder_;
  ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(folder_.Path()));
  ComPtr<IJovPlayerSetting> settings_;
  ComPtr<FakeTimeLinePlayer> player_ = FakeTimeLinePlayer::Create();
};

// Builds the same content twice, first with one track per channel and then with one per channel
// and movie type.
TEST_F(ContentTracksTest, ChannelNamesAndMovieTypesNameTheTracks) {
  ContentSpec spec;
  spec.channels.resize(2);
  spec.channels[0].name = L"Endoscope";
  spec.channels[0].movies = {Movie(1, {Item(L"a.mp4")}, L"4K"), Movie(2, {Item(L"b.mp4")}, L"hd"),
                             Movie(3, {Item(L"c.mp4")}, L"HD")};
  spec.channels[1].movies = {Movie(1, {Item(L"d.mp4")}, L"4K")};

  std::vector<std::wstring> names;
  EXPECT_EQ(Build(spec, &names).Tracks().size(), 2u);
  // An unnamed channel is called CH and a number, here 2 for the second track.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Endoscope", L"CH 2"}));

  // This value turns on the split by movie type.
  product_->playerExtraValue = 1;
  const COpenFileTracks byType = Build(spec, &names);
  // The number in a made-up name follows the track and not the channel, so the second channel is
  // now CH 3, without a type. A merged track keeps the spelling of its first movie, here "hd".
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Endoscope [4K]", L"Endoscope [hd]", L"CH 3"}));
  ASSERT_EQ(byType.Tracks().size(), 3u);
  // Types compare without case: both HD movies make one track.
  EXPECT_EQ(byType.Tracks()[1]->files.size(), 2u);
  EXPECT_EQ(byType.Tracks()[2]->files.front()->path, L"/rec/case/d.mp4");
}

TEST_F(ContentTracksTest, WithoutTheMultiTrackFeatureOnlyTheFirstChannelPlays) {
  ContentSpec spec;
  spec.channels.resize(3);
  for (ChannelSpec& channel : spec.channels) channel.movies = {Movie(1, {Item(L"/abs/a.mp4")})};
  // Must happen before Build, which reads the product's features.
  product_->playerFeatures.erase(6);
  std::vector<std::wstring> names;
  INT files = 0;
  const COpenFileTracks tracks = Build(spec, &names, &files);
  EXPECT_EQ(tracks.Tracks().size(), 1u);
  // The file count covers the first channel alone, as the other two are left out completely.
  EXPECT_EQ(files, 1);
  EXPECT_EQ(names, std::vector<std::wstring>{L"CH 1"});
  EXPECT_EQ(log_->Count(Level::Info, L"MultiTrack is not supported. Force to single track mode. HDX track num is 3"),
            1);
}

TEST_F(ContentTracksTest, TheTimelineStartsAtTheRecordingOrAtTheFirstMovie) {
  ContentSpec spec;
  spec.start = LocalTime(2024, 5, 6, 10, 0, 0);
  spec.end = LocalTime(2024, 5, 6, 10, 1, 0);
  spec.channels.resize(1);
  spec.channels[0].movies = {Movie(
      1, {Item(L"a.mp4", LocalTime(2024, 5, 6, 10, 0, 10), 1), Item(L"b.mp4", LocalTime(2024, 5, 6, 10, 0, 40), 2)})};
  struct Case {
    INT applySection;
    INT64 firstStart;
    INT64 secondStart;
    INT64 originOffset;
  };
  // The movies start 10 s and 40 s into the recording. With the setting at 1 the timeline begins
  // with the recording, so they lie at 10 s and 40 s with offset 0. With 0 it begins at the first
  // movie: they move to 0 s and 30 s, and the offset keeps the 10 s that were cut.
  for (const Case& c : {Case{1, 10 * k27MHz, 40 * k27MHz, 0}, Case{0, 0, 30 * k27MHz, 10 * k27MHz}}) {
    SCOPED_TRACE(c.applySection);
    ASSERT_EQ(settings_->SetHdxTimeLineApplySection(c.applySection), S_OK);
    const COpenFileTracks tracks = Build(spec);
    ASSERT_EQ(tracks.Tracks().size(), 1u);
    ASSERT_EQ(tracks.Tracks()[0]->files.size(), 2u);
    EXPECT_EQ(tracks.Tracks()[0]->files[0]->start, c.firstStart);
    EXPECT_EQ(tracks.Tracks()[0]->files[1]->start, c.secondStart);
    EXPECT_EQ(tracks.OriginOffset(), c.originOffset);
    // The recording's own start is kept under either setting, whatever the timeline's origin.
    ASSERT_TRUE(tracks.RecordStartTime());
    EXPECT_EQ(tracks.RecordStartTime()->wHour, 10);
  }
  // From 10:00:00 to 10:01:00 are 60 s, and 60 times 27000000 gives this number. One of the two
  // builds logs it.
  EXPECT_EQ(log_->Count(Level::Info, L"Record Duration(27MHz) 1620000000"), 1);

  // A movie that began before the recording starts the timeline.
  spec.channels[0].movies[0].items[0].time = LocalTime(2024, 5, 6, 9, 59, 55);
  ASSERT_EQ(settings_->SetHdxTimeLineApplySection(1), S_OK);
  // The movie began five seconds before the recording, yet its start is 0 and not a negative
  // position.
  EXPECT_EQ(Build(spec).Tracks()[0]->files[0]->start, 0);
  EXPECT_EQ(log_->Count(Level::Warn, L"The start time of the video is earlier than the start time of the recording."),
            1);
}

// A proxy channel gets no track of its own. Its files are attached to those of the main channel if
// the number of files and all multiSaveIds agree.
TEST_F(ContentTracksTest, AProxyChannelLendsItsFilesOnlyWhenCountsAndIdsAgree) {
  struct Case {
    const char* name;
    std::vector<LONG> proxyIds;
    bool paired;
    const wchar_t* warning;
  };
  const Case cases[] = {
      {"matching", {5, 6}, true, nullptr},
      {"one file short", {5}, false, L"proxy channel movie file count is not match main channel"},
      {"other ids", {5, 7}, false, L"proxy multiSaveID is not match"},
  };
  ASSERT_EQ(settings_->SetUseProxyMode(1), S_OK);
  // Read back to make sure that proxy mode is really on; otherwise the cases without a pair would
  // pass for the wrong reason.
  ASSERT_EQ(settings_->GetUseProxyMode(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ContentSpec spec;
    spec.channels.resize(3);
    spec.channels[0].name = L"Main";
    spec.channels[0].movies = {Movie(1, {Item(L"main1.mp4")}, {}, 5), Movie(2, {Item(L"main2.mp4")}, {}, 6)};
    spec.channels[1].name = L"Proxy";
    // Refers to the main channel by its number counted from one, so this is the channel named
    // Main.
    spec.channels[1].mainChannelId = 1;
    for (size_t i = 0; i < c.proxyIds.size(); ++i)
      spec.channels[1].movies.push_back(
          Movie(static_cast<LONG>(i + 1), {Item(L"proxy" + std::to_wstring(i + 1) + L".mp4")}, {}, c.proxyIds[i]));
    spec.channels[2].name = L"Other";
    spec.channels[2].movies = {Movie(1, {Item(L"other.mp4")})};

    std::vector<std::wstring> names;
    const COpenFileTracks tracks = Build(spec, &names);
    // Three channels give two tracks in every case, even where the pairing fails.
    ASSERT_EQ(tracks.Tracks().size(), 2u);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Main", L"Other"}));
    EXPECT_EQ(tracks.ShareConnections().size(), 2u);
    const auto& main = tracks.Tracks()[0]->files;
    // Pairing is all or nothing: with the ids 5 and 7 the first file would match, but neither file
    // gets a proxy path.
    EXPECT_EQ(main[0]->proxyPath, c.paired ? L"/rec/case/proxy1.mp4" : L"");
    EXPECT_EQ(main[1]->proxyPath, c.paired ? L"/rec/case/proxy2.mp4" : L"");
    if (c.warning) {
      // The log grows over all cases, but each warning text belongs to a single case, so one is
      // the right count.
      EXPECT_EQ(log_->Count(Level::Warn, c.warning), 1);
    }
  }
  // The channel is recognized as a proxy once per case, before its files are compared.
  EXPECT_EQ(log_->Count(Level::Info, L"channel ID 2 is proxy channel of channel ID 1"), 3);
}

// Compares a movie without sections with one that has two, the first given in milliseconds and the
// second in frames.
TEST_F(ContentTracksTest, SectionsBecomeFilesWithTheirRanges) {
  ContentSpec spec;
  spec.channels.resize(2);
  ItemSpec item = Item(L"long.mp4", std::nullopt, 3);
  SectionSpec timed;
  timed.index = 1;
  timed.inOutMs = std::make_pair(1000, 3500);
  SectionSpec framed;
  framed.index = 2;
  framed.inOutFrames = std::make_pair(30, 90);
  item.sections = {timed, framed};
  spec.channels[1].movies = {Movie(4, {item})};
  spec.channels[0].movies = {Movie(9, {Item(L"whole.mp4", std::nullopt, 2)})};
  INT count = 0;
  const COpenFileTracks tracks = Build(spec, nullptr, &count);
  // One whole movie and two sections. An item with sections is not added as a whole file as well.
  EXPECT_EQ(count, 3);
  ASSERT_EQ(tracks.Tracks().size(), 2u);
  const auto& whole = *tracks.Tracks()[0]->files[0];
  EXPECT_EQ(whole.fileTag, ItemFileTag(1, 9, 2));
  EXPECT_FALSE(whole.sectionTime);
  EXPECT_EQ(whole.start, -1);
  const auto& sections = tracks.Tracks()[1]->files;
  ASSERT_EQ(sections.size(), 2u);
  // The tag is built from channel 2, movie 4, section 1 and item 3, so two sections of the same
  // file differ in their tags.
  EXPECT_EQ(sections[0]->fileTag, SectionFileTag(2, 4, 1, 3));
  ASSERT_TRUE(sections[0]->sectionTime);
  // 1000 ms times 27000 ticks; the length below is 3500 less 1000, thus 2500 ms.
  EXPECT_EQ(sections[0]->sectionTime->in, 1000 * 27000);
  EXPECT_EQ(sections[0]->sectionTime->duration, 2500 * 27000);
  EXPECT_FALSE(sections[0]->sectionFrames);
  ASSERT_TRUE(sections[1]->sectionFrames);
  EXPECT_EQ(sections[1]->sectionFrames->first, 30);
  // 90 less 30 gives 60 frames, so the out frame itself is not part of the section.
  EXPECT_EQ(sections[1]->sectionFrames->count, 60);
  EXPECT_EQ(tracks.Tracks()[1]->channelId, 2);
}

// Plain paths come without a content document: they share one track, have no set start and are
// tagged 1, 2, 3 in the order given.
TEST_F(ContentTracksTest, PlainMoviesLieOnOneTrackTaggedByPosition) {
  const std::string first = folder_.File("first.mp4").string();
  // Only the second path exists on disk, which lets the test see that the missing first one is
  // passed over when the file time is read.
  std::ofstream(first) << "x";
  COpenFileTracks tracks(product_.Get(), settings_.Get(), log_.Get(), player_.Get());
  std::vector<std::wstring> names;
  tracks.SetMovieFiles({L"/missing.mp4", platform::Utf8ToWide(first), L"/third.mp4"}, names);
  ASSERT_EQ(tracks.Tracks().size(), 1u);
  const auto& files = tracks.Tracks()[0]->files;
  ASSERT_EQ(files.size(), 3u);
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(files[i]->fileTag, i + 1);
    EXPECT_EQ(files[i]->start, -1);
  }
  // There is one name per file, not per track, so the single track's name appears three times.
  EXPECT_EQ(names, (std::vector<std::wstring>(3, L"CH 1")));
  // The first file that exists gives the recording's last write.
  ASSERT_TRUE(tracks.FirstMovieFileTime());
  // The number is 1 January 1970 counted in steps of 100 ns from 1601. A larger value is a real
  // time and not an empty or unconverted one.
  EXPECT_GT(*tracks.FirstMovieFileTime(), 116444736000000000LL);
  // The one entry is null because plain paths bring no user name or password for a share.
  EXPECT_EQ(tracks.ShareConnections(), std::vector<std::shared_ptr<CNetConnector>>{nullptr});
}

// Gives five tracks to a player that takes four and checks that the job logs what was refused and
// still runs to its end.
TEST_F(ContentTracksTest, TheOpenJobLogsATrackCountAndFilesThePlayerDoesNotTake) {
  ContentSpec spec;
  spec.channels.resize(5);
  for (size_t i = 0; i < spec.channels.size(); ++i)
    spec.channels[i].movies = {Movie(1, {Item(L"/abs/ch" + std::to_wstring(i) + L".mp4")})};
  const auto tracks = std::make_shared<COpenFileTracks>(Build(spec));
  ASSERT_EQ(tracks->Tracks().size(), 5u);
  const auto job =
      std::make_shared<COpenFileJob>(product_.Get(), settings_.Get(), log_.Get(), player_.Get(), tracks, true, nullptr);
  ASSERT_EQ(job->Start(), S_OK);
  // The log lines are written while the job runs, so they may be checked only after it has ended.
  ASSERT_TRUE(job->WaitForEnd(60000));
  EXPECT_EQ(log_->Count(Level::Error, L"track count not taken : 5"), 1);
  // Tracks count from zero, so the fifth channel's file is reported for track 4.
  EXPECT_EQ(log_->Count(Level::Error, L"file not added to track 4 : /abs/ch4.mp4"), 1);
  EXPECT_EQ(log_->Count(Level::Error, L"file not added to track"), 1) << "the player takes the first four tracks";
}

}  // namespace
