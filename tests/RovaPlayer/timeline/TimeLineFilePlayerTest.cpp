/*
 * Runs the timeline player through the factory exported by RovaPlayer.dll, on small clips that the
 * ffmpeg tool makes on demand and that later tests reuse. The fixture loads the library, then
 * makes a logger over a fake sink and a player on that logger. A typical test adds files, opens
 * them while a callback records the status reports, and then reads back tracks, placements, rates,
 * pictures or log lines. Adding only queues a file: tracks exist after a successful open, so the
 * order of calls matters in each test. The last two tests stand apart, one cancelling opens from a
 * second thread and one checking that the library stays in the process.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "../FramePixels.h"
#include "RovaTimeLineFilePlayer.h"
#include "RovaVideoFrame.h"
#include "common/log/RovaLoggerHelper.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Utf.h"
#include "platform/win/Module.h"
#include "support/FakeLogSink.h"
#include "support/FfmpegReference.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

constexpr UINT kNV12 = RovaFourCC("NV12");
constexpr UINT kP010 = RovaFourCC("P010");

// Files made once for the whole suite with the ffmpeg tool, each frame a
// different picture.
class PlayerFiles {
 public:
  // The name alone is the key: a second call with a known name returns the first file, whatever
  // frames, rate or encoding it asks for. Tests that share a name such as short.mp4 must therefore
  // agree on 10 frames at 30. A file that could not be made is remembered too, so the failure is
  // reported only in the test that asked first.
  std::string Make(const std::string& name, int frames, const std::string& rate,
                   const std::vector<std::string>& encoding = {"-c:v", "mpeg4", "-q:v", "2", "-g", "12"}) {
    const auto found = made_.find(name);
    if (found != made_.end()) return found->second;
    const std::string path = folder_.File(name).string();
    std::vector<std::string> arguments{
        "-f", "lavfi", "-i", "testsrc2=size=64x48:rate=" + rate, "-frames:v", std::to_string(frames)};
    // The encoding goes after the input and before the path, because ffmpeg applies options to the
    // next file named on its command line; placed before -i they would describe the input.
    arguments.insert(arguments.end(), encoding.begin(), encoding.end());
    arguments.push_back(path);
    EXPECT_TRUE(MakeWithFfmpeg(arguments)) << name;
    made_[name] = path;
    return path;
  }
  // Gives a path that does not exist, as long as no test passes this same name to Make.
  std::string Missing() const { return folder_.File("missing.mp4").string(); }

 private:
  TemporaryFolder folder_;
  std::map<std::string, std::string> made_;
};

// A function-local static is built on first use and lives until the process ends, so the clips
// outlast the single test that made them.
PlayerFiles& Files() {
  static PlayerFiles files;
  return files;
}

std::wstring Wide(const std::string& path) { return platform::Utf8ToWide(path); }

// One status report of an open.
struct Report {
  INT status;
  INT fileIndex;
  std::wstring path;
  friend bool operator==(const Report&, const Report&) = default;
};

// Records every report; answers -1 to the report named by refuse.
struct Reports {
  // Grows over all opens that use the same object; a test that opens twice sees both sets of
  // reports in one list unless it assigns a new Reports in between.
  std::vector<Report> seen;
  INT refuseStatus = 0;
  INT refuseFile = -1;
  // When set, the named report sets this event and is answered with 0 instead of -1, so an abort
  // that follows comes from the event and not from a refusal.
  platform::Event* cancelAt = nullptr;

  // The context is the address of a Reports object carried as an integer, so that object has to
  // outlive the open it is passed to.
  static INT Callback(RovaFileOpenStatusInfo* info, UINT64 context) {
    auto* self = reinterpret_cast<Reports*>(context);
    // A null path is stored as an empty string, since building a std::wstring from a null pointer
    // is undefined.
    self->seen.push_back(Report{info->status, info->fileIndex, info->path ? info->path : L""});
    if (info->status == self->refuseStatus && info->fileIndex == self->refuseFile) {
      if (self->cancelAt) {
        self->cancelAt->Set();
        return 0;
      }
      return -1;
    }
    return 0;
  }
  INT Count(INT status) const {
    INT n = 0;
    for (const Report& report : seen) n += report.status == status ? 1 : 0;
    return n;
  }
};

class TimeLineFilePlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps googletest from running the test body, which is why the tests
    // use the player without checking it for null.
    ASSERT_EQ(library_.Load(L"RovaPlayer.dll"), S_OK);
    create_ = library_.Export<decltype(&CreateRovaTimeLineFilePlayer)>("CreateRovaTimeLineFilePlayer");
    ASSERT_TRUE(create_);
    // The logger has to exist before the first Create, which hands it to the player.
    ASSERT_EQ(CreateRovaLoggerHelper(writer.Get(), logger.ReleaseAndGetAddressOf()), S_OK);
    player = Create();
    ASSERT_TRUE(player);
  }

  // Lines of the log that contain text.
  int Logged(const std::wstring& text) {
    int count = 0;
    // Counts lines, not occurrences: a line holding the text twice adds one.
    for (const SinkLine& line : writer->Lines()) count += line.text.find(text) != std::wstring::npos ? 1 : 0;
    return count;
  }

  // Players made in one test share the logger, so Logged counts the lines of all of them together.
  // The check is an EXPECT because ASSERT cannot be used in a function that returns a value.
  ComPtr<IRovaTimeLineFilePlayer> Create() {
    ComPtr<IRovaTimeLineFilePlayer> made;
    EXPECT_EQ(create_(made.ReleaseAndGetAddressOf(), logger.Get()), S_OK);
    return made;
  }

  HRESULT Open(UINT flags = 0, platform::Event* cancel = nullptr) {
    return player->OpenFiles(&Reports::Callback, reinterpret_cast<UINT64>(&reports), flags, cancel);
  }

  UINT64 OutputRate() {
    ComPtr<IRovaVideoInfo> format;
    EXPECT_EQ(player->GetOutputVideoInfo(format.ReleaseAndGetAddressOf()), S_OK);
    // Answers 0 when no format came back, so a failed call shows up as a wrong rate instead of a
    // null dereference.
    return format ? format->GetFrameRate() : 0;
  }

  INT Tracks() {
    // Starts at a value no real count has, so a call that answers S_OK without writing the count
    // is noticed.
    INT count = -1;
    EXPECT_EQ(player->GetTrackCount(&count), S_OK);
    return count;
  }

  // The end is exclusive: a file of 20 frames placed at 0 gives {0, 20}. The two null arguments
  // leave out the reader and the user value.
  std::pair<INT, INT> Placed(INT track, INT file) {
    INT start = -1;
    INT end = -1;
    EXPECT_EQ(player->GetFileInfo(track, file, &start, &end, nullptr, nullptr), S_OK);
    return {start, end};
  }

  ComPtr<FakeLogWriter> writer = FakeLogWriter::Create();
  ComPtr<IRovaLogger> logger;
  ComPtr<IRovaTimeLineFilePlayer> player;
  Reports reports;

 private:
  platform::Module library_;
  decltype(&CreateRovaTimeLineFilePlayer) create_ = nullptr;
};

TEST_F(TimeLineFilePlayerTest, OneObjectAnswersItsElevenInterfacesWithOneCount) {
  // IUnknown and the eleven interfaces of the test's name, twelve IDs in all.
  const std::vector<IID> answered = {
      platform::IidOf<IUnknown>(),
      platform::IidOf<IRovaTimeLineFilePlayer>(),
      platform::IidOf<IRovaTimeLineFilePlayer2>(),
      platform::IidOf<IRovaTimeLineFilePlayer3>(),
      platform::IidOf<IRovaTimeLineFilePlayer4>(),
      platform::IidOf<IRovaTimeLineFilePlayer5>(),
      platform::IidOf<IRovaPlayerTrackSelection>(),
      platform::IidOf<IRovaTimeLineProxyFilePlayer>(),
      platform::IidOf<IRovaPlayerPreviewControl>(),
      platform::IidOf<IRovaPlayerPreviewControl2>(),
      platform::IidOf<IRovaPlayerInOutSelect>(),
      platform::IidOf<IRovaPlayerAudioControl>(),
  };
  for (const IID& iid : answered) {
    void* face = nullptr;
    ASSERT_EQ(player->QueryInterface(iid, &face), S_OK);
    // Each successful query adds a reference that must be given back, or the object would outlive
    // the test. The cast works for all of them because a COM interface begins with the IUnknown
    // methods.
    static_cast<IUnknown*>(face)->Release();
  }
  void* face = nullptr;
  EXPECT_EQ(player->QueryInterface(platform::IidOf<IRovaVideoInfo>(), &face), E_NOINTERFACE);
  // IUnknown is the player's own table.
  void* unknown = nullptr;
  ASSERT_EQ(player->QueryInterface(platform::IidOf<IUnknown>(), &unknown), S_OK);
  EXPECT_EQ(unknown, static_cast<void*>(player.Get()));
  static_cast<IUnknown*>(unknown)->Release();
  // The in/out list is the same object: one count for all faces.
  auto inOut = platform::QueryAs<IRovaPlayerInOutSelect>(player.Get());
  ASSERT_TRUE(inOut);
  // Drops the fixture's own reference, so the object now lives only through inOut. The calls below
  // work only if that face holds the same count as the player's.
  player = nullptr;
  EXPECT_EQ(inOut->AddInOut(10, 20), S_OK);
  EXPECT_EQ(inOut->GetInOutCount(), 1);
}

TEST_F(TimeLineFilePlayerTest, CallsOutsideTheirRangeOrBeforeTheirStateAreRefused) {
  const std::wstring path = Wide(Files().Make("short.mp4", 10, "30"));
  // Tracks run from 0 to 3. AddFile refuses an index on either side of that, while SetTrackCount
  // takes a count and so accepts 4 and refuses 5.
  for (const INT track : {4, -1}) EXPECT_EQ(player->AddFile(track, 0, path.c_str(), nullptr, 0), E_INVALIDARG);
  EXPECT_EQ(player->SetTrackCount(5), E_INVALIDARG);
  EXPECT_EQ(player->SetTrackCount(4), S_OK);
  // Takes back the four tracks asked for above, since the checks after the open expect track 1 not
  // to exist.
  EXPECT_EQ(player->SetTrackCount(0), S_OK);
  ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(player->GetOutputVideoInfo(format.ReleaseAndGetAddressOf()), E_FAIL);
  EXPECT_EQ(player->CreatePreview(), E_FAIL);
  ComPtr<IRovaVideoFrame> frame;
  // With nothing open the answer is E_INVALIDARG; the same call after the open, still without a
  // preview, gives E_FAIL. The two codes tell the states apart.
  EXPECT_EQ(player->GetComposedFrame(0, kNV12, frame.ReleaseAndGetAddressOf()), E_INVALIDARG);
  EXPECT_EQ(player->Get3DMode(0), -1);
  EXPECT_EQ(platform::QueryAs<IRovaPlayerPreviewControl2>(player.Get())->GetTrackRotation(0), 0);
  EXPECT_EQ(player->GetFirstSelectedTrack(), -1);
  EXPECT_EQ(player->IsFrameAvailable(0, 0), 0);
  RECT rect{};
  EXPECT_EQ(player->GetPreviewWindowRect(&rect), E_FAIL);
  EXPECT_EQ(player->SetPreviewPosition(0, 0, 10, 10), E_INVALIDARG);
  // Settings for tracks that are not built yet are kept.
  auto control = platform::QueryAs<IRovaPlayerPreviewControl>(player.Get());
  EXPECT_EQ(control->SetTrackAspect(3, 1), S_OK);
  EXPECT_EQ(control->SetTrackAspect(4, 1), E_INVALIDARG);

  // The last argument is a value of the caller's that the player carries along; GetFileInfo
  // returns the 7 below.
  ASSERT_EQ(player->AddFile(0, 0, path.c_str(), nullptr, 7), S_OK);
  ASSERT_EQ(Open(), S_OK);
  EXPECT_EQ(player->GetFirstSelectedTrack(), 0);
  // The composed picture needs the preview's rectangles.
  EXPECT_EQ(player->GetComposedFrame(0, kNV12, frame.ReleaseAndGetAddressOf()), E_FAIL);
  for (const INT track : {1, -1}) {
    EXPECT_EQ(player->IsFrameAvailable(track, 0), 0);
    INT count = 0;
    EXPECT_EQ(player->GetFileCount(track, &count), E_INVALIDARG);
    EXPECT_EQ(player->GetTrackFrame(track, 0, 0, frame.ReleaseAndGetAddressOf()), E_INVALIDARG);
  }
  // The clip has 10 frames, so 9 is the last available one and 10 the first past the end.
  EXPECT_EQ(player->IsFrameAvailable(0, 9), 1);
  EXPECT_EQ(player->IsFrameAvailable(0, 10), 0);
  UINT64 value = 0;
  EXPECT_EQ(player->GetFileInfo(0, 0, nullptr, nullptr, nullptr, &value), S_OK);
  EXPECT_EQ(value, 7u);
  EXPECT_EQ(player->GetFileInfo(0, 1, nullptr, nullptr, nullptr, &value), E_INVALIDARG);

  auto selection = platform::QueryAs<IRovaPlayerTrackSelection>(player.Get());
  // The only selected track cannot be deselected: the call changes nothing and says so with
  // S_FALSE, as does selecting a track that is selected already. S_FALSE counts as success for
  // SUCCEEDED, hence the comparison with the exact code.
  EXPECT_EQ(selection->DeselectTrack(0), S_FALSE);
  EXPECT_EQ(selection->GetSelectedTrackCount(), 1);
  EXPECT_EQ(selection->SelectTrack(0), S_FALSE);
  EXPECT_EQ(selection->SelectTrack(1), E_INVALIDARG);

  const INT allowed[] = {1, 2};
  auto formats = platform::QueryAs<IRovaTimeLineFilePlayer5>(player.Get());
  EXPECT_EQ(formats->AddAllowedVideoFormats(allowed, 2), S_OK);
  EXPECT_EQ(player->Close(), S_OK);
  EXPECT_EQ(Tracks(), 0);
  EXPECT_EQ(player->GetFirstSelectedTrack(), -1);
  // The output format stays after Close.
  EXPECT_EQ(OutputRate(), RovaMakePair(30, 1));
}

TEST_F(TimeLineFilePlayerTest, NoFileFailsOrFallsBackOnTheDummy) {
  EXPECT_EQ(Open(), E_FAIL);
  EXPECT_EQ(Tracks(), 0);
  ASSERT_EQ(player->AddFile(0, 0, Wide(Files().Missing()).c_str(), nullptr, 0), S_OK);
  EXPECT_EQ(Open(), E_FAIL);
  // The list holds both opens of this player, so these two entries also show that the first open,
  // with no file added, sent no report.
  EXPECT_EQ(reports.seen,
            (std::vector<Report>{{ParseStart, 0, Wide(Files().Missing())}, {ParseError, 0, Wide(Files().Missing())}}));

  ComPtr<IRovaTimeLineFilePlayer> fallback = Create();
  ASSERT_EQ(fallback->AddFile(0, 0, Wide(Files().Missing()).c_str(), nullptr, 0), S_OK);
  // Opens without a callback, with null and a context of 0, and expects success although the only
  // file is missing.
  ASSERT_EQ(fallback->OpenFiles(nullptr, 0, RovaPlayerOpen_DummyOnFailure, nullptr), S_OK);
  INT count = 0;
  ASSERT_EQ(fallback->GetTrackCount(&count), S_OK);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(fallback->GetFileCount(0, &count), S_OK);
  EXPECT_EQ(count, 1);
  // The first player wrote to the same log, so a count of one also shows that it did not try the
  // dummy without the flag.
  EXPECT_EQ(Logged(L"open dummy file"), 1);
}

TEST_F(TimeLineFilePlayerTest, ARefusedFirstReportAbortsEvenWithTheDummyFallBack) {
  ASSERT_EQ(player->AddFile(0, 0, Wide(Files().Make("short.mp4", 10, "30")).c_str(), nullptr, 0), S_OK);
  reports.refuseStatus = ParseStart;
  reports.refuseFile = 0;
  // The file itself is good, so the abort can only come from the refused report. The flag covers
  // files that fail, not a caller that says stop, and the aborted open leaves no output format
  // either.
  EXPECT_EQ(Open(RovaPlayerOpen_DummyOnFailure), E_ABORT);
  EXPECT_EQ(Tracks(), 0);
  ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(player->GetOutputVideoInfo(format.ReleaseAndGetAddressOf()), E_FAIL);
}

TEST_F(TimeLineFilePlayerTest, ACancelAtAnyPointLeavesNothingOpen) {
  const std::wstring a = Wide(Files().Make("short.mp4", 10, "30"));
  const std::wstring b = Wide(Files().Make("ntsc.mp4", 10, "30000/1001"));
  // Cancelled at each report of the second file, and before the start.
  for (const INT status : {0, INT{ParseStart}, INT{ParseDone}, INT{FormatCheck}, INT{FormatMatch}}) {
    ComPtr<IRovaTimeLineFilePlayer> opened = Create();
    for (const INT track : {0, 1}) ASSERT_EQ(opened->AddFile(track, 0, (track ? b : a).c_str(), nullptr, 0), S_OK);
    // Manual reset keeps the event set once it is set, so each later look at it during the open
    // still sees the cancel. An automatic one would be cleared by the first wait that succeeds.
    platform::Event cancel(platform::Event::ResetMode::Manual);
    Reports seen;
    seen.refuseStatus = status;
    seen.refuseFile = 1;
    seen.cancelAt = &cancel;
    // Status 0 stands for the cancel before the start: the event is set here, before OpenFiles is
    // called, and not from the callback.
    if (status == 0) cancel.Set();
    EXPECT_EQ(opened->OpenFiles(&Reports::Callback, reinterpret_cast<UINT64>(&seen), 0, &cancel), E_ABORT) << status;
    INT count = -1;
    ASSERT_EQ(opened->GetTrackCount(&count), S_OK);
    // Not even the first file's track may remain, although the cancel is raised at a report of the
    // second file.
    EXPECT_EQ(count, 0) << status;
  }
}

TEST_F(TimeLineFilePlayerTest, TheOutputRateFollowsTheFamilyAndTheRatePreference) {
  const std::wstring fast = Wide(Files().Make("fast.mp4", 20, "60000/1001"));
  const std::wstring ntsc = Wide(Files().Make("ntsc.mp4", 10, "30000/1001"));
  const std::wstring pal = Wide(Files().Make("pal.mp4", 10, "25"));
  struct Case {
    std::wstring first;
    std::wstring second;
    UINT flags;
    UINT64 rate;
    INT secondStatus;
  };
  // 60000/1001 is twice 30000/1001, so those two files match and the flag decides which rate wins.
  // 25 and 30000/1001 do not fit together: the first file sets the rate and the second is reported
  // as FormatNotMatch.
  const Case cases[] = {
      {fast, ntsc, 0, RovaMakePair(60000, 1001), FormatMatch},
      {fast, ntsc, RovaPlayerOpen_PreferLowestRate, RovaMakePair(30000, 1001), FormatMatch},
      {pal, ntsc, 0, RovaMakePair(25, 1), FormatNotMatch},
      {ntsc, pal, 0, RovaMakePair(30000, 1001), FormatNotMatch},
  };
  for (const Case& c : cases) {
    player = Create();
    // Without a fresh list the reports of earlier cases would stay in front of this one's.
    reports = Reports{};
    ASSERT_EQ(player->AddFile(0, 0, c.first.c_str(), nullptr, 0), S_OK);
    ASSERT_EQ(player->AddFile(1, 0, c.second.c_str(), nullptr, 0), S_OK);
    ASSERT_EQ(Open(c.flags), S_OK);
    EXPECT_EQ(OutputRate(), c.rate);
    // The file index in a report runs across tracks: the second file is file 0 of track 1 but is
    // reported as 1. Its format verdict is the last report of the open.
    EXPECT_EQ(reports.seen.back(), (Report{c.secondStatus, 1, c.second}));
    INT count = -1;
    ASSERT_EQ(player->GetFileCount(1, &count), S_OK);
    // A file that does not match is left out without failing the open; its track stays, with no
    // file in it.
    EXPECT_EQ(count, c.secondStatus == FormatMatch ? 1 : 0);
  }
}

TEST_F(TimeLineFilePlayerTest, FilesArePlacedByTicksOrEndToEnd) {
  const std::wstring thirty = Wide(Files().Make("thirty.mp4", 20, "30"));
  // Positions are in ticks of 27000000 a second, so 270000000 is 10 seconds, or frame 300 at 30
  // frames a second. This file is added first but comes second on the track, because files are
  // ordered by position.
  ASSERT_EQ(player->AddFile(0, 270000000, thirty.c_str(), nullptr, 0), S_OK);
  ASSERT_EQ(player->AddFile(0, 0, thirty.c_str(), nullptr, 0), S_OK);
  // Only track 0 has files; the other two exist because they are asked for here.
  ASSERT_EQ(player->SetTrackCount(3), S_OK);
  ASSERT_EQ(Open(), S_OK);
  EXPECT_EQ(Tracks(), 3);
  EXPECT_EQ(Placed(0, 0), std::make_pair(0, 20));
  EXPECT_EQ(Placed(0, 1), std::make_pair(300, 320));
  INT total = 0;
  ASSERT_EQ(player->GetTotalFrameCount(&total), S_OK);
  // The total is the end of the last file, gap included: 300 + 20.
  EXPECT_EQ(total, 320);

  player = Create();
  ASSERT_EQ(player->AddFile(0, 270000000, thirty.c_str(), nullptr, 0), S_OK);
  // One position of -1 puts the whole track end to end in the order of adding. The 10 seconds
  // given to the first file are then ignored, and the files land on 0 to 20 and 20 to 40.
  ASSERT_EQ(player->AddFile(0, -1, thirty.c_str(), nullptr, 0), S_OK);
  // 60 seconds at 30 frames a second are 1800 frames, which outweighs the 40 frames of the files.
  ASSERT_EQ(platform::QueryAs<IRovaTimeLineFilePlayer3>(player.Get())->SetMinimumDuration(INT64{27000000} * 60), S_OK);
  ASSERT_EQ(Open(), S_OK);
  EXPECT_EQ(Tracks(), 1);
  EXPECT_EQ(Placed(0, 0), std::make_pair(0, 20));
  EXPECT_EQ(Placed(0, 1), std::make_pair(20, 40));
  ASSERT_EQ(player->GetTotalFrameCount(&total), S_OK);
  EXPECT_EQ(total, 1800);
}

TEST_F(TimeLineFilePlayerTest, OnePathOfOneTrackSharesItsReaderAndCaseMakesTwoFiles) {
  const std::string path = Files().Make("shared.mp4", 10, "30");
  // Needs a file system that tells upper from lower case; elsewhere both names would mean one
  // file.
  const std::string upper = (std::filesystem::path(path).parent_path() / "SHARED.mp4").string();
  // Overwriting lets the test run again in the same process, when the copy from the earlier run is
  // still there.
  std::filesystem::copy_file(path, upper, std::filesystem::copy_options::overwrite_existing);
  ASSERT_EQ(player->AddFile(0, -1, Wide(path).c_str(), nullptr, 1), S_OK);
  ASSERT_EQ(player->AddFile(0, -1, Wide(path).c_str(), nullptr, 2), S_OK);
  ASSERT_EQ(player->AddFile(0, -1, Wide(upper).c_str(), nullptr, 3), S_OK);
  ASSERT_EQ(player->AddFile(1, 0, Wide(path).c_str(), nullptr, 4), S_OK);
  ASSERT_EQ(Open(), S_OK);
  // Four files are added and one is shared: the second on track 0. The name in other case and the
  // same path on track 1 each get their own reader.
  EXPECT_EQ(Logged(L"found already parsed file. so share file reader"), 1);
  std::vector<ComPtr<IRovaFileReader>> readers;
  std::vector<UINT64> values;
  for (const auto& [track, file] : {std::pair{0, 0}, {0, 1}, {0, 2}, {1, 0}}) {
    ComPtr<IRovaFileReader> reader;
    UINT64 value = 0;
    ASSERT_EQ(player->GetFileInfo(track, file, nullptr, nullptr, reader.ReleaseAndGetAddressOf(), &value), S_OK);
    // Keeping a reference to each reader means the addresses compared below belong to live objects
    // and cannot be reused ones.
    readers.push_back(reader);
    values.push_back(value);
  }
  EXPECT_EQ(readers[0], readers[1]);
  EXPECT_NE(readers[0], readers[2]);
  EXPECT_NE(readers[0], readers[3]);
  // One reader holds one value: the later user's.
  EXPECT_EQ(values, (std::vector<UINT64>{2, 2, 3, 4}));
}

TEST_F(TimeLineFilePlayerTest, ABadFileIsReportedAndLeftOutWhileTheOthersPlay) {
  const std::wstring good = Wide(Files().Make("short.mp4", 10, "30"));
  const std::wstring missing = Wide(Files().Missing());
  ASSERT_EQ(player->AddFile(0, -1, missing.c_str(), nullptr, 0), S_OK);
  ASSERT_EQ(player->AddFile(0, -1, good.c_str(), nullptr, 0), S_OK);
  ASSERT_EQ(Open(), S_OK);
  EXPECT_EQ(reports.Count(ParseError), 1);
  // Entry 0 is the ParseStart of the missing file and entry 1 its failure; at() throws if the list
  // is shorter.
  EXPECT_EQ(reports.seen.at(1), (Report{ParseError, 0, missing}));
  INT count = 0;
  ASSERT_EQ(player->GetFileCount(0, &count), S_OK);
  EXPECT_EQ(count, 1);
  // The missing file takes neither an index nor room: the good one moves up to file 0 and starts
  // at frame 0.
  EXPECT_EQ(Placed(0, 0), std::make_pair(0, 10));
}

TEST_F(TimeLineFilePlayerTest, TrackFramesAreTheFilesPicturesThroughProxiesAndSections) {
  const std::string mp4 = Files().Make("frames.mp4", 30, "30");
  const std::string ts = Files().Make("frames.ts", 30, "30", {"-c:v", "mpeg2video", "-q:v", "2", "-f", "mpegts"});
  // The proxy is the negative of the same pattern, so a picture taken from the original by mistake
  // cannot pass for the proxy's.
  const std::string proxy = Files().Make("proxy.mp4", 30, "30", {"-vf", "negate", "-c:v", "mpeg4", "-q:v", "2"});
  ASSERT_EQ(player->AddFile(0, 0, Wide(mp4).c_str(), nullptr, 0), S_OK);
  ASSERT_EQ(player->AddFile(1, 0, Wide(ts).c_str(), nullptr, 0), S_OK);
  ASSERT_EQ(platform::QueryAs<IRovaTimeLineProxyFilePlayer>(player.Get())
                ->AddFileWithProxy(2, 0, Wide(mp4).c_str(), nullptr, 0, Wide(proxy).c_str()),
            S_OK);
  // Plays 10 frames of the file from its frame 5, so frame 4 of the track is frame 9 of the file,
  // the last row of the table below.
  ASSERT_EQ(platform::QueryAs<IRovaTimeLineFilePlayer4>(player.Get())
                ->AddFileSection32(3, 0, 5, 10, Wide(mp4).c_str(), nullptr, 0),
            S_OK);
  ASSERT_EQ(Open(), S_OK);
  ASSERT_EQ(Tracks(), 4);
  EXPECT_EQ(Placed(3, 0), std::make_pair(0, 10));
  // Each row holds the track, the frame on it, the file whose picture is expected and that
  // picture's number in the file.
  for (const auto& [track, frame, path, n] :
       {std::tuple{0, 0, mp4, 0}, std::tuple{0, 17, mp4, 17}, std::tuple{1, 3, ts, 3}, std::tuple{1, 29, ts, 29},
        std::tuple{2, 11, proxy, 11}, std::tuple{3, 4, mp4, 9}}) {
    ComPtr<IRovaVideoFrame> picture;
    ASSERT_EQ(player->GetTrackFrame(track, frame, 0, picture.ReleaseAndGetAddressOf()), S_OK) << track;
    ComPtr<IRovaVideoInfo> format;
    ASSERT_EQ(picture->GetVideoInfo(format.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(format->GetFourCC(), kNV12);
    // Compares the pixels for equality, so the player has to decode exactly as the ffmpeg tool
    // does.
    EXPECT_EQ(Pixels(picture.Get()), FramePicture(path, n, "nv12")) << track << " " << frame;
  }
  // Past the file's end the picture is black and the failure answered.
  ComPtr<IRovaVideoFrame> picture;
  // Frame 10 lies past the section, though the file itself goes on to 30 frames: the section's end
  // counts, not the file's.
  EXPECT_EQ(player->GetTrackFrame(3, 10, 0, picture.ReleaseAndGetAddressOf()), E_FAIL);
}

TEST_F(TimeLineFilePlayerTest, HighBitDepthGivesP010WhenForced) {
  const std::wstring deep = Wide(Files().Make(
      "deep.mkv", 5, "30", {"-c:v", "libx265", "-pix_fmt", "yuv420p10le", "-x265-params", "log-level=error"}));
  ASSERT_EQ(player->AddFile(0, 0, deep.c_str(), nullptr, 0), S_OK);
  ASSERT_EQ(Open(RovaPlayerOpen_ForceP010), S_OK);
  ComPtr<IRovaVideoInfo> format;
  ASSERT_EQ(player->GetOutputVideoInfo(format.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(format->GetFourCC(), kP010);
  // Checked before the second player is made, because both write to the same log.
  EXPECT_EQ(Logged(L"10bit color is not available"), 1);

  player = Create();
  ASSERT_EQ(player->AddFile(0, 0, deep.c_str(), nullptr, 0), S_OK);
  ASSERT_EQ(Open(), S_OK);
  ASSERT_EQ(player->GetOutputVideoInfo(format.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(format->GetFourCC(), kNV12);
}

// The windows read a track's tag as the channel ID the open flow stored in
// it, negative IDs included.
TEST_F(TimeLineFilePlayerTest, AFileTagIsTheTrackTagAsA32BitID) {
  const std::wstring path = Wide(Files().Make("short.mp4", 10, "30"));
  for (const INT track : {0, 1}) ASSERT_EQ(player->AddFile(track, 0, path.c_str(), nullptr, 0), S_OK);
  INT tag = 99;
  EXPECT_EQ(player->GetFileTag(0, &tag), E_INVALIDARG) << "no track before the open";
  ASSERT_EQ(Open(), S_OK);
  // The tag is stored with 64 bits and read as the signed low 32. The -5 goes in with its upper
  // half zero and still reads as -5; the last value has bits set in the upper half, which are
  // dropped, leaving 7.
  for (const auto& [stored, read] :
       {std::pair<UINT64, INT>{0, 0}, {42, 42}, {static_cast<ULONG>(-5), -5}, {0x0003000200000007ull, 7}}) {
    ASSERT_EQ(player->SetTrackTag(1, stored), S_OK);
    // Reset before each read so that the value of the round before cannot pass for this one's.
    tag = 99;
    EXPECT_EQ(player->GetFileTag(1, &tag), S_OK);
    EXPECT_EQ(tag, read) << stored;
  }
  for (const INT track : {2, -1}) {
    tag = 99;
    EXPECT_EQ(player->GetFileTag(track, &tag), E_INVALIDARG) << track;
    EXPECT_EQ(tag, 99) << "left alone on failure";
  }
  EXPECT_EQ(player->GetFileTag(0, nullptr), E_POINTER);
}

TEST_F(TimeLineFilePlayerTest, LayoutCodesOutsideTheTracksAreNormalised) {
  const std::wstring path = Wide(Files().Make("short.mp4", 10, "30"));
  for (const INT track : {0, 1}) ASSERT_EQ(player->AddFile(track, 0, path.c_str(), nullptr, 0), S_OK);
  ASSERT_EQ(Open(), S_OK);
  // With two tracks the highest index is 1. 18 is 16 + 2 and falls back to 16, and 34 likewise to
  // 32, while 17, 33 and 1 stay. 7, 3 and -1 become 0. SetLayout answers S_OK even when it changes
  // the code, so only GetLayout shows what was kept.
  for (const auto& [code, stored] :
       {std::pair{18, 16}, {17, 17}, {7, 0}, {34, 32}, {33, 33}, {1, 1}, {3, 0}, {0x10000000, 0x10000000}, {-1, 0}}) {
    ASSERT_EQ(player->SetLayout(code), S_OK);
    EXPECT_EQ(player->GetLayout(), stored) << code;
  }
}

}  // namespace

namespace {

// Each open parses four files, which the race detector makes far slower; a
// tenth of the opens still cancels at points all over an open.
#if defined(__SANITIZE_THREAD__)
constexpr int kCancelledOpens = 50;
#else
constexpr int kCancelledOpens = 500;
#endif

// Cancelled from another thread at random points: every open either
// finishes whole or leaves no track behind, and nothing leaks.
TEST_F(TimeLineFilePlayerTest, OpensCancelledFromAnotherThreadLeaveNothingHalfOpen) {
  std::vector<std::wstring> paths;
  for (const char* name : {"a.mp4", "b.mp4", "c.mp4", "d.mp4"}) paths.push_back(Wide(Files().Make(name, 5, "30")));
  // Cancels fall anywhere from before the start to past the end of an open,
  // timed once the libraries are warm.
  std::chrono::microseconds span{};
  for (int warm = 0; warm < 2; ++warm) {
    ComPtr<IRovaTimeLineFilePlayer> opened = Create();
    for (INT track = 0; track < 4; ++track)
      ASSERT_EQ(opened->AddFile(track, 0, paths[static_cast<size_t>(track)].c_str(), nullptr, 0), S_OK);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(opened->OpenFiles(nullptr, 0, 0, nullptr), S_OK);
    // The second round overwrites the first, so only the warm time is kept.
    span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  }
  // A fixed seed repeats the same sequence of draws, but the delays also scale with the measured
  // span and the threads' timing varies, so a failing run need not fail again at the same number.
  std::mt19937 random(73);
  int finished = 0;
  int aborted = 0;
  for (int run = 0; run < kCancelledOpens; ++run) {
    ComPtr<IRovaTimeLineFilePlayer> opened = Create();
    for (INT track = 0; track < 4; ++track)
      ASSERT_EQ(opened->AddFile(track, 0, paths[static_cast<size_t>(track)].c_str(), nullptr, 0), S_OK);
    platform::Event cancel(platform::Event::ResetMode::Manual);
    // One run in ten is never cancelled, so that an open finishing whole is
    // seen however much slower than the warm ones the machine makes them.
    const auto delay = run % 10 == 9 ? std::chrono::microseconds(std::chrono::hours(1))
                                     : std::chrono::microseconds(std::uniform_int_distribution<int>(
                                           0, static_cast<int>(span.count() * 3 / 2))(random));
    // A cancel that would fall after the open has returned cannot change it:
    // the canceller stops waiting then, and the next round begins.
    std::mutex returnLock;
    // Lets the main thread wake the canceller early. Without it the runs with a delay of one hour
    // would hold up the join for that hour.
    std::condition_variable returnedSignal;
    bool returned = false;
    std::thread canceller([&] {
      std::unique_lock hold(returnLock);
      // Waiting gives up the lock, so the main thread can set the flag. The condition is also
      // tested before the first wait, so an open that has already returned is not waited for.
      returnedSignal.wait_for(hold, delay, [&] { return returned; });
      cancel.Set();
    });
    const HRESULT hr = opened->OpenFiles(nullptr, 0, 0, &cancel);
    {
      // The flag changes under the lock so that the canceller cannot test it, find it false and
      // then miss the notification before it starts to wait.
      std::lock_guard hold(returnLock);
      returned = true;
    }
    returnedSignal.notify_one();
    // Must come before the ASSERTs, which may leave the function: destroying a thread that has not
    // been joined ends the process, and the thread uses locals of this round.
    canceller.join();
    INT count = -1;
    ASSERT_EQ(opened->GetTrackCount(&count), S_OK);
    if (hr == S_OK) {
      EXPECT_EQ(count, 4) << run;
      ++finished;
    } else {
      // The four files are good, so any failure other than the cancel's own code is an error of
      // the open.
      ASSERT_EQ(hr, E_ABORT) << run;
      EXPECT_EQ(count, 0) << run;
      ++aborted;
    }
  }
  // Both ends were reached.
  EXPECT_GT(aborted, 0);
  // The uncancelled runs, one in ten, provide for this even on a slow machine.
  EXPECT_GT(finished, 0);
}

}  // namespace

namespace {

// Once loaded the player stays, as the reader library does: the FFmpeg
// state it brings must never be unloaded under a running reader.
TEST(TimeLinePlayerLibraryTest, StaysLoadedAfterItsLastUnload) {
  const std::string path = platform::ModulePath(L"RovaPlayer.dll").string();
  // RTLD_NOLOAD loads nothing and returns a handle only if the library is already present. That
  // handle counts as a reference, so it has to be closed again.
  if (void* loaded = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
    ::dlclose(loaded);
    GTEST_SKIP() << "an earlier test of this process loaded the library";
  }
  {
    // The inner block ends the Module's life before the check below, so no handle of this test is
    // left when it looks.
    platform::Module library;
    ASSERT_EQ(library.Load(L"RovaPlayer.dll"), S_OK);
  }
  void* still = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(still, nullptr);
  if (still) ::dlclose(still);
}

}  // namespace
