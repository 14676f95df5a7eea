// The transport-stream partial copy as its caller drives it: cuts of
// ffmpeg-made 188- and 192-byte transport streams and an audio-only one
// compared byte for byte with dd of the range that ffprobe's packet
// positions give, statuses and states, the searches' fallbacks, splits,
// sources it cannot cut, the server's partial copier, and Stop racing the
// copy.

#include "TeskRemuxer/mptscopy/CMptsFileCopyEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include "EngineRun.h"
#include "MediaProbe.h"
#include "SourceEngineFixture.h"
#include "paxmp4/RemuxedUnits.h"
#include "platform/com/ServerClient.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "support/RecordingTeskLogger.h"
#include "support/RunProgram.h"
#include "support/StressRounds.h"
#include "support/TemporaryFolder.h"

namespace {

using Level = RecordingTeskLogger::Level;
using platform::ComPtr;
using Milestones = std::vector<std::pair<DWORD, INT>>;

// The engine's settings and GetDuration count in 27 MHz ticks, while the pts that ffprobe prints
// count at 90 kHz. Two seconds are 54,000,000 on one side and 180,000 on the other, so a value may
// only meet its own constant.
constexpr INT64 kSecond = 27'000'000;
constexpr std::int64_t k90kHzSecond = 90'000;

// One line of ffprobe's packet list. The position is a byte offset into the source file, so it can
// be compared directly with the range the engine logs and given to dd.
struct SourcePacket {
  std::int64_t pts;  // 90 kHz
  std::int64_t position;
  bool key;
};

// The stream's packets that begin a unit of their own in the file (AAC
// frames after the first of their PES packet have no position), in file
// order, as ffprobe reads them.
std::vector<SourcePacket> PacketsOf(const std::string& path, const std::string& stream) {
  std::vector<SourcePacket> packets;
  // Each line reads pts, position, flags, as in "126000,564,K__". The flags follow the second
  // comma, and a K at their start marks a key unit. A packet with a position must also have a
  // numeric pts, because stoll throws on anything else.
  for (const std::string& line : Lines(Probe(path, stream, "packet=pts,pos,flags"))) {
    const auto first = line.find(',');
    const auto second = line.find(',', first + 1);
    const std::string position = line.substr(first + 1, second - first - 1);
    if (position == "N/A") continue;
    packets.push_back({std::stoll(line.substr(0, first)), std::stoll(position), line[second + 1] == 'K'});
  }
  return packets;
}

// Where a cut at target begins: the last key unit shown at or before it.
std::size_t UnitAt(const std::vector<SourcePacket>& packets, std::int64_t target) {
  // Index 0 also answers for a target ahead of every key unit, so such a cut begins at the first
  // packet. The callers index with the result at once, so the list must not be empty.
  std::size_t found = 0;
  // The scan goes through the whole list instead of stopping at the first later pts, because with
  // B-pictures the pts do not rise steadily in file order. With keys every 54,000 ticks from 0 (15
  // pictures at 25 a second), a target of 180,000 gives the key at 162,000, which is 1.8 s.
  for (std::size_t i = 0; i < packets.size(); ++i)
    if (packets[i].key && packets[i].pts <= target) found = i;
  return found;
}

// The last unit of PID 0 that begins before position.
std::int64_t PatBefore(const std::string& bytes, int packetSize, std::int64_t position) {
  // A 192-byte packet carries four bytes ahead of its sync byte, a 188-byte one none. The offset
  // is used only to look into a packet; the position returned is the start of the whole packet,
  // those four bytes included.
  const std::size_t sync = packetSize == 192 ? 4 : 0;
  // Stepping back by whole packets keeps the alignment, so position must itself be the start of a
  // packet. The packet at position is not examined, only those before it.
  for (std::int64_t unit = position - packetSize; unit >= 0; unit -= packetSize) {
    const auto* packet = reinterpret_cast<const unsigned char*>(bytes.data() + unit + sync);
    // The PID is 13 bits: the low five of the second byte and all of the third. The mask drops the
    // three flag bits above them, which may be set in a table's packet.
    if (packet[0] == 0x47 && ((packet[1] & 0x1F) << 8 | packet[2]) == 0) return unit;
  }
  return -1;
}

// The byte range a cut from IN to OUT (seconds after the stream's start)
// must copy, from ffprobe's view of the source.
std::pair<std::int64_t, std::int64_t> ExpectedRange(const std::string& path, const std::string& stream, int packetSize,
                                                    double in, double out) {
  // IN and OUT count from the start of the probed stream, whose first pts need not be 0, so it is
  // added to both targets before the search.
  const std::int64_t start = std::stoll(Lines(Probe(path, stream + ":0", "stream=start_pts")).front());
  const std::vector<SourcePacket> packets = PacketsOf(path, stream + ":0");
  const std::string bytes = ReadAll(path);
  const SourcePacket& first = packets[UnitAt(packets, start + std::llround(in * k90kHzSecond))];
  std::int64_t begin = PatBefore(bytes, packetSize, first.position);
  // Without a table ahead of the first unit the range begins at the unit itself, the same fallback
  // that the test with blanked tables expects of the engine.
  if (begin < 0) begin = first.position;
  std::int64_t end = static_cast<std::int64_t>(bytes.size());
  const std::size_t last = UnitAt(packets, start + std::llround(out * k90kHzSecond));
  // The range runs up to the first key unit after the one OUT falls in, so the group holding OUT
  // is copied whole. With keys every 0.6 s, a cut from 2 to 4 s takes the keys at 1.8 and 3.6 s
  // and ends where the one at 4.2 s begins. If no key unit follows, the end stays at the file's
  // size.
  for (std::size_t i = last + 1; i < packets.size(); ++i)
    if (packets[i].key) {
      end = packets[i].position;
      break;
    }
  return {begin, end};
}

// dd's copy of the range, the peer of the engine's.
std::string DdRange(const std::string& path, std::int64_t begin, std::int64_t end, const std::string& scratch) {
  // The two iflag values make dd take skip and count in bytes; otherwise it would count them in
  // blocks, and a range seldom falls on a block boundary.
  const ProgramResult result =
      RunProgram({"dd", "if=" + path, "of=" + scratch, "iflag=skip_bytes,count_bytes", "skip=" + std::to_string(begin),
                  "count=" + std::to_string(end - begin), "status=none"});
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  return ReadAll(scratch);
}

// The three sources are made once and shared by the tests, so no test may write to them: the one
// that needs damaged tables works on a copy in a file of its own. Each test makes its own engine
// through Make and reads the outcome from the logger, the recorder and the output files.
class MptsFileCopyEngineTest : public SourceEngineFixture {
 protected:
  static void SetUpTestSuite() {
    MakeSourceFolder();
    // H.264 with a key picture every 15 and AAC, the tables every 100 ms.
    ASSERT_TRUE(RunFfmpegQuietly({"-f",   "lavfi",   "-i",          "testsrc2=duration=6:size=320x240:rate=25",
                                  "-f",   "lavfi",   "-i",          "sine=frequency=440:duration=6:sample_rate=48000",
                                  "-c:v", "libx264", "-preset",     "veryfast",
                                  "-bf",  "2",       "-g",          "15",
                                  "-c:a", "aac",     "-pat_period", "0.1",
                                  "-f",   "mpegts",  TsPath()}));
    // This source is remuxed from the first one, which must therefore exist already. The table
    // period is given again because the muxer writes the tables anew instead of copying them.
    ASSERT_TRUE(RunFfmpegQuietly(
        {"-i", TsPath(), "-c", "copy", "-pat_period", "0.1", "-mpegts_m2ts_mode", "1", "-f", "mpegts", M2tsPath()}));
    ASSERT_TRUE(RunFfmpegQuietly({"-f", "lavfi", "-i", "sine=frequency=660:duration=6:sample_rate=48000", "-c:a", "aac",
                                  "-pat_period", "0.1", "-f", "mpegts", AudioPath()}));
  }
  static std::string TsPath() { return Path("gop15.ts"); }
  static std::string M2tsPath() { return Path("gop15.m2ts"); }
  static std::string AudioPath() { return Path("audio.ts"); }

  RemuxEngineSettings Settings(const std::string& source, const std::string& output = "cut.ts") {
    return BaseSettings(source, output);
  }

  ComPtr<ITeskFileRemuxerEngine> Make(const RemuxEngineSettings& settings) {
    return MakeWith([&](ITeskFileRemuxerEngine** out) { return CreateMptsFileCopyEngine(settings, out); });
  }

  // A failed ASSERT in here leaves only this helper, not the test that called it, so the tests
  // check the engine's state themselves after it returns.
  void Run(ITeskFileRemuxerEngine* engine) {
    ASSERT_EQ(engine->Start(), S_OK);
    ASSERT_TRUE(WaitForEnd(engine));
  }

  // The range the engine logged.
  std::pair<std::int64_t, std::int64_t> LoggedRange() const {
    // The first matching line wins, so a logger that served two runs would give the range of the
    // earlier one. Both numbers must parse for a line to count, and the wording here has to stay
    // in step with the engine's log text.
    for (const std::wstring& line : logger_->Texts(Level::Info)) {
      long long begin = 0;
      long long end = 0;
      if (std::swscanf(line.c_str(), L"parse in/out file pos done - begin : %lld, end : %lld", &begin, &end) == 2)
        return {begin, end};
    }
    ADD_FAILURE() << "no range logged";
    // No real range can equal this pair, so the caller's comparison fails as well.
    return {-1, -1};
  }

  // The whole text has to match, not just a part of it.
  bool Warned(const std::wstring& text) const {
    const auto warnings = logger_->Texts(Level::Warn);
    return std::find(warnings.begin(), warnings.end(), text) != warnings.end();
  }
};

TEST_F(MptsFileCopyEngineTest, CutsBeginAtATableAndEqualDdOfTheRangeInEveryPacketSize) {
  struct Case {
    const char* name;
    std::string source;
    std::string stream;
    int packetSize;
  };
  const Case cases[] = {
      {"188-byte packets", TsPath(), "v", 188},
      {"192-byte packets", M2tsPath(), "v", 192},
      {"audio only", AudioPath(), "a", 188},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorder_.Clear();
    // A new logger for each case keeps LoggedRange from finding the range of the case before. The
    // output is named after the case too, so the cases do not share a file.
    logger_ = RecordingTeskLogger::Create();
    RemuxEngineSettings settings = Settings(c.source, std::string(c.name) + ".ts");
    settings.in = 2 * kSecond;
    settings.out = 4 * kSecond;
    auto engine = Make(settings);
    ASSERT_TRUE(engine);
    Run(engine.Get());
    ASSERT_EQ(engine->GetState(), TeskRemuxerEngineState_Done);

    const auto [begin, end] = LoggedRange();
    EXPECT_EQ(std::make_pair(begin, end), ExpectedRange(c.source, c.stream, c.packetSize, 2.0, 4.0));
    const auto files = OutputFiles(engine.Get());
    ASSERT_EQ(files.size(), 1u);
    const std::string output = platform::WideToUtf8(files[0]);
    const std::string bytes = ReadAll(output);
    ASSERT_EQ(bytes, DdRange(c.source, begin, end, folder_.File("dd.ts").string()));
    ASSERT_EQ(bytes.size() % c.packetSize, 0u);
    const std::size_t sync = c.packetSize == 192 ? 4 : 0;
    EXPECT_EQ(bytes[sync], '\x47');
    // The low byte is cast because char may be signed, and a byte of 0x80 or more would otherwise
    // spread its sign over the upper bits.
    EXPECT_EQ((bytes[sync + 1] & 0x1F) << 8 | static_cast<unsigned char>(bytes[sync + 2]), 0)
        << "the first packet is a PAT";
    const ProgramResult decoded = RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-i", output, "-f", "null", "-"});
    EXPECT_EQ(decoded.exitCode, 0);
    EXPECT_EQ(decoded.errors, "") << "the cut decodes";
    // The cut is widened to whole groups at both ends, so it is seldom exactly 2 s long. With keys
    // every 0.6 s the video runs from 1.8 to 4.2 s, or 2.4 s, which the tolerance allows.
    EXPECT_NEAR(std::stod(Probe(output, c.stream + ":0", "stream=duration")), 2.0, 0.7);

    const Milestones milestones = recorder_.Milestones();
    // Eight is the shortest run the checks below accept: the five opening milestones, one progress
    // value of 1000, the closing 1000 and the final status 8.
    ASSERT_GE(milestones.size(), 8u);
    EXPECT_EQ(Milestones(milestones.begin(), milestones.begin() + 5),
              (Milestones{{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}));
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(recorder_.Statuses()[i].stateDuring, 0) << "sent by Start";
    // Starting at -1 lets the first progress value be 0. The loop leaves out the last two
    // milestones because 1000 is sent a second time at the end, which would break the strict rise.
    INT last = -1;
    for (std::size_t i = 5; i + 2 < milestones.size(); ++i) {
      EXPECT_EQ(milestones[i].first, 6u);
      EXPECT_GT(milestones[i].second, last) << "progress only rises";
      last = milestones[i].second;
    }
    EXPECT_EQ(last, 1000);
    EXPECT_EQ(milestones[milestones.size() - 2], (std::pair<DWORD, INT>{6, 1000}));
    EXPECT_EQ(milestones.back(), (std::pair<DWORD, INT>{8, 0}));
  }
}

TEST_F(MptsFileCopyEngineTest, WithoutInAndOutTheCopyRunsFromTheFirstTableToTheEnd) {
  auto engine = Make(Settings(TsPath()));
  ASSERT_TRUE(engine);
  INT64 duration = 0;
  EXPECT_EQ(engine->GetDuration(&duration), S_OK);
  EXPECT_NEAR(static_cast<double>(duration) / kSecond, 6.0, 0.2);
  Run(engine.Get());
  ASSERT_EQ(engine->GetState(), TeskRemuxerEngineState_Done);
  const std::string source = ReadAll(TsPath());
  const std::vector<SourcePacket> video = PacketsOf(TsPath(), "v:0");
  // The copy begins at the last table ahead of the first video unit, not necessarily at byte 0, so
  // the output is compared with the tail of the source from there.
  const std::int64_t begin = PatBefore(source, 188, video.front().position);
  EXPECT_EQ(LoggedRange(), std::make_pair(begin, static_cast<std::int64_t>(source.size())));
  EXPECT_EQ(ReadAll(platform::WideToUtf8(OutputFiles(engine.Get())[0])),
            source.substr(static_cast<std::size_t>(begin)));
}

TEST_F(MptsFileCopyEngineTest, OutBeforeInCopiesTheWholeStreamWithAWarning) {
  RemuxEngineSettings settings = Settings(TsPath());
  settings.in = 4 * kSecond;
  settings.out = 2 * kSecond;
  auto engine = Make(settings);
  ASSERT_TRUE(engine);
  Run(engine.Get());
  ASSERT_EQ(engine->GetState(), TeskRemuxerEngineState_Done);
  bool warned = false;
  // Only the opening of the warning is compared, so whatever follows it may vary.
  for (const auto& line : logger_->Texts(Level::Warn)) warned |= line.starts_with(L"IN PTS is greater than OUT PTS");
  EXPECT_TRUE(warned);
  const std::string source = ReadAll(TsPath());
  EXPECT_EQ(LoggedRange().second, static_cast<std::int64_t>(source.size()));
  // The start of the copy is not pinned here, only its end. Nine tenths of the source is enough to
  // tell a whole copy from one that obeyed either time.
  EXPECT_GT(ReadAll(platform::WideToUtf8(OutputFiles(engine.Get())[0])).size(), source.size() * 9 / 10);
}

// A stream whose tables were blanked (made null packets) up to its fourth
// second: a cut at 2 s finds no table before its first unit and begins at
// that unit.
TEST_F(MptsFileCopyEngineTest, WithoutATableBeforeInTheCutBeginsAtTheInUnit) {
  std::string bytes = ReadAll(TsPath());
  const std::vector<SourcePacket> video = PacketsOf(TsPath(), "v:0");
  // This is the key unit at or before 4 s, well past the one a cut at 2 s begins with, so every
  // table ahead of that cut is blanked while later ones remain for the demuxer.
  const std::int64_t blankedUpTo = video[UnitAt(video, video.front().pts + 4 * k90kHzSecond)].position;
  for (std::int64_t unit = 0; unit < blankedUpTo; unit += 188) {
    auto* packet = reinterpret_cast<unsigned char*>(bytes.data() + unit);
    // PID 0x1FFF marks a null packet, which demuxers drop. The three flag bits are kept and no
    // byte is added or removed, so every later unit stays at its position.
    if (((packet[1] & 0x1F) << 8 | packet[2]) == 0) packet[1] = (packet[1] & 0xE0) | 0x1F, packet[2] = 0xFF;
  }
  const std::string source = folder_.File("late-tables.ts").string();
  std::ofstream(source, std::ios::binary) << bytes;

  RemuxEngineSettings settings = Settings(source);
  settings.in = 2 * kSecond;
  auto engine = Make(settings);
  ASSERT_TRUE(engine);
  Run(engine.Get());
  ASSERT_EQ(engine->GetState(), TeskRemuxerEngineState_Done);
  EXPECT_TRUE(Warned(L"SearchNearestPatFilePos() failed. instead of PAT pos, IN cut pos is used"));
  // The units are probed again from the blanked file, so the expected position rests on what a
  // reader finds in the very file the engine was given.
  const std::vector<SourcePacket> found = PacketsOf(source, "v:0");
  const std::int64_t inUnit = found[UnitAt(found, found.front().pts + 2 * k90kHzSecond)].position;
  EXPECT_EQ(LoggedRange(), std::make_pair(inUnit, static_cast<std::int64_t>(bytes.size())));
  EXPECT_EQ(ReadAll(platform::WideToUtf8(OutputFiles(engine.Get())[0])),
            bytes.substr(static_cast<std::size_t>(inUnit)));
}

// 2 MiB splits hold 30 whole reads of 65,424 bytes each.
TEST_F(MptsFileCopyEngineTest, SplitsFallOnWholeReads) {
  const std::string source = folder_.File("large.ts").string();
  ASSERT_TRUE(RunFfmpegQuietly({"-f", "lavfi", "-i", "testsrc2=duration=6:size=640x360:rate=25", "-c:v", "libx264",
                                "-preset", "ultrafast", "-b:v", "8M", "-g", "15", "-f", "mpegts", source}));
  RemuxEngineSettings settings = Settings(source);
  settings.in = 1 * kSecond;
  auto engine = Make(settings);
  ASSERT_TRUE(engine);
  ASSERT_EQ(engine->SetSplitSize(2 * 1024 * 1024), S_OK);
  Run(engine.Get());
  ASSERT_EQ(engine->GetState(), TeskRemuxerEngineState_Done);
  const auto [begin, end] = LoggedRange();
  const auto files = OutputFiles(engine.Get());
  // A read of 65,424 bytes is 348 packets of 188, so each full part of 1,962,720 bytes ends on a
  // packet boundary.
  const std::int64_t perFile = 30 * 65424;
  // The division rounds up, so a remainder gets a part of its own and an exact multiple adds no
  // empty one. A range of 4,000,000 bytes would give two full parts and a third of 74,560.
  ASSERT_EQ(files.size(), static_cast<std::size_t>((end - begin + perFile - 1) / perFile));
  std::string joined;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string part = ReadAll(platform::WideToUtf8(files[i]));
    if (i + 1 < files.size()) {
      EXPECT_EQ(static_cast<std::int64_t>(part.size()), perFile) << i;
    }
    joined += part;
  }
  // The size of the last part is not checked above; joining the parts and comparing them with dd's
  // copy covers it, along with any byte lost or repeated at a split.
  EXPECT_EQ(joined, DdRange(source, begin, end, folder_.File("dd.ts").string()));
}

TEST_F(MptsFileCopyEngineTest, SourcesThatAreNoTransportStreamFailAtCreation) {
  const std::string programStream = folder_.File("program.mpg").string();
  ASSERT_TRUE(RunFfmpegQuietly({"-f", "lavfi", "-i", "testsrc2=duration=1:size=160x120:rate=25", "-c:v", "mpeg2video",
                                "-f", "mpeg", programStream}));
  struct Case {
    std::string source;
    const wchar_t* line;
  };
  const Case cases[] = {
      {programStream, L"file_info.ts_packet_size == 0. not TS stream"},
      {folder_.File("missing.ts").string(), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    logger_ = RecordingTeskLogger::Create();
    ComPtr<ITeskFileRemuxerEngine> engine;
    // The factory is called directly so that its result code can be compared.
    EXPECT_EQ(CreateMptsFileCopyEngine(Settings(c.source), engine.ReleaseAndGetAddressOf()), E_FAIL);
    EXPECT_FALSE(engine);
    if (c.line) {
      EXPECT_TRUE(logger_->Contains(Level::Error, c.line));
    }
  }
}

// A stream the demuxer names but whose kind is neither video nor audio
// passes creation and fails Start: status 9 and state 4, no run.
TEST_F(MptsFileCopyEngineTest, AnAnalysisThatFailsEndsInTheErrorState) {
  const std::string source = folder_.File("opus.ts").string();
  ASSERT_TRUE(RunFfmpegQuietly({"-f", "lavfi", "-i", "sine=duration=2", "-c:a", "libopus", "-f", "mpegts", source}));
  auto engine = Make(Settings(source));
  ASSERT_TRUE(engine);
  EXPECT_EQ(engine->Start(), E_FAIL);
  EXPECT_EQ(engine->GetState(), TeskRemuxerEngineState_Error);
  // The second number of status 9 carries the failure code, the same one Start returns.
  EXPECT_EQ(recorder_.Milestones(), (Milestones{{1, 0}, {9, static_cast<INT>(E_FAIL)}}));
  EXPECT_TRUE(logger_->Contains(Level::Error, L"video and audio stream nou found"));
  EXPECT_EQ(OutputFiles(engine.Get()).size(), 0u);
}

// The whole way a caller goes: the server by file name, its partial
// copier with IN, OUT and margins, the engine it prepares.
TEST_F(MptsFileCopyEngineTest, TheServersPartialCopierCutsWithItsMargins) {
  platform::ServerClient server(L"TeskRemuxer.dll", CLSID_TeskRemuxer);
  ASSERT_EQ(server.Load(), S_OK);
  ComPtr<ITeskMptsFilePartialCopier> copier;
  ASSERT_EQ(server.CreateInstance(copier.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(copier->SetLogger(logger_.Get()), S_OK);
  ASSERT_EQ(copier->SetSourceFile(platform::Utf8ToWide(M2tsPath()).c_str(), 3 * kSecond, 4 * kSecond), S_OK);
  // The margins widen the cut: IN moves from 3 s back to 2 s and OUT from 4 s on to 4.5 s, the
  // times ExpectedRange is given below.
  ASSERT_EQ(copier->SetInOutMargin(kSecond, kSecond / 2), S_OK);
  const std::wstring output = platform::WideFromPath(folder_.File("server.m2ts"));
  ASSERT_EQ(copier->SetOutputParam(output.c_str(), 0, nullptr), S_OK);
  ComPtr<ITeskFileRemuxerEngine> engine;
  ASSERT_EQ(copier->PrepareFileCopy(engine.ReleaseAndGetAddressOf()), S_OK);
  // The copier is let go before the run, so the engine has to work without its caller holding the
  // copier.
  copier = nullptr;
  recorder_.Attach(engine.Get());
  Run(engine.Get());
  ASSERT_EQ(engine->GetState(), TeskRemuxerEngineState_Done);
  const auto [begin, end] = LoggedRange();
  EXPECT_EQ(std::make_pair(begin, end), ExpectedRange(M2tsPath(), "v", 192, 2.0, 4.5));
  EXPECT_EQ(OutputFiles(engine.Get()), std::vector<std::wstring>{output});
  EXPECT_EQ(ReadAll(platform::WideToUtf8(output)), DdRange(M2tsPath(), begin, end, folder_.File("dd.ts").string()));
  engine = nullptr;
}

// Stop racing the copy thread: every round ends aborted or done, its last
// status the final one, no status after the final state. One engine runs
// every round, so each Start examines the source again. A stopped round
// leaves nothing beside the output, and the output, if any, is the whole
// copy of an earlier round.
TEST_F(MptsFileCopyEngineTest, StopRacesTheCopyThread) {
  RemuxEngineSettings settings = Settings(TsPath(), "race.ts");
  // Every round writes to the same name, so a finished copy must not keep the next round from
  // starting.
  settings.overwrite = 1;
  settings.in = kSecond;
  auto engine = Make(settings);
  ASSERT_TRUE(engine);
  const std::filesystem::path output = folder_.File("race.ts");
  // Zero stands for no round having finished yet, and until then the output must not exist.
  std::uintmax_t copySize = 0;
  const int rounds = StressRounds(500);
  for (int round = 0; round < rounds; ++round) {
    recorder_.Clear();
    recorder_.Attach(engine.Get());
    // The delay before Stop goes from 0 to 960 microseconds in steps of 40 and starts over every
    // 25 rounds, so Stop lands at different points of the run.
    ExpectStopEndsTheRun(engine.Get(), std::chrono::microseconds((round % 25) * 40));
    const INT state = engine->GetState();
    if (state == TeskRemuxerEngineState_Done) copySize = std::filesystem::file_size(output);
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path()))
      ASSERT_NE(entry.path().filename().string().rfind(".race.ts.part-", 0), 0u) << "round " << round;
    if (copySize == 0) {
      ASSERT_FALSE(std::filesystem::exists(output)) << "round " << round;
    } else {
      // After a round has finished, a stopped one must leave that earlier copy in place, neither
      // removed nor cut short, even though overwriting is allowed.
      ASSERT_EQ(std::filesystem::file_size(output), copySize) << "round " << round;
    }
  }
}

}  // namespace
