/*
 * Drives the muxer library through the functions it exports and judges the written files with
 * outside tools such as ffprobe and ffmpeg. A handle is opened, given its streams, started, fed
 * with samples, flushed and closed; after the close it is refused. The samples come from units of
 * generated or demuxed streams, which Sample turns into the library's structure without copying
 * their bytes. The tests cover refused handles, trace output, two instances side by side,
 * transport and program streams, and a close that races with puts and a flush.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "MuxerOutput.h"
#include "ZemMuxer.h"
#include "instance/InstanceFixture.h"
#include "platform/text/Path.h"
#include "platform/win/Module.h"
#include "support/MessageCapture.h"
#include "support/TemporaryFolder.h"

namespace {

// The library's exports, loaded from the program folder as its callers load it.
struct Exports {
  // The header's declarations serve only as types inside decltype, so each call goes through the
  // loaded module. If the load fails, the pointers keep their null values.
  Exports() {
    if (FAILED(module.Load(L"ZemMuxer.so"))) return;
    open = module.Export<decltype(&ZemMuxerOpen)>("ZemMuxerOpen");
    addVideo = module.Export<decltype(&ZemMuxerAddVideoStream)>("ZemMuxerAddVideoStream");
    addAudio = module.Export<decltype(&ZemMuxerAddAudioStream)>("ZemMuxerAddAudioStream");
    start = module.Export<decltype(&ZemMuxerStart)>("ZemMuxerStart");
    putVideo = module.Export<decltype(&ZemMuxerPutVideoData)>("ZemMuxerPutVideoData");
    putAudio = module.Export<decltype(&ZemMuxerPutAudioData)>("ZemMuxerPutAudioData");
    chapter = module.Export<decltype(&ZemMuxerSetChapter)>("ZemMuxerSetChapter");
    flush = module.Export<decltype(&ZemMuxerFlush)>("ZemMuxerFlush");
    close = module.Export<decltype(&ZemMuxerClose)>("ZemMuxerClose");
  }
  // The pointer to close is filled last and stays null when the module could not be loaded.
  bool Loaded() const { return close != nullptr; }

  platform::Module module;
  decltype(&ZemMuxerOpen) open = nullptr;
  decltype(&ZemMuxerAddVideoStream) addVideo = nullptr;
  decltype(&ZemMuxerAddAudioStream) addAudio = nullptr;
  decltype(&ZemMuxerStart) start = nullptr;
  decltype(&ZemMuxerPutVideoData) putVideo = nullptr;
  decltype(&ZemMuxerPutAudioData) putAudio = nullptr;
  decltype(&ZemMuxerSetChapter) chapter = nullptr;
  decltype(&ZemMuxerFlush) flush = nullptr;
  decltype(&ZemMuxerClose) close = nullptr;
};

// Times are counted in 90 kHz ticks: 0.04 s becomes 3600. The sample points into the unit's data,
// so the unit must outlive each call that uses it. The values are matched to the structure's
// fields by position alone.
tagZemMediaSample Sample(const StreamUnit& unit) {
  const bool video = unit.track == UnitTrack::Video;
  return {sizeof(tagZemMediaSample),
          video ? 0u : 8u,
          std::llround(unit.presentationTime * 90000),
          -1,
          unit.data.data(),
          static_cast<std::int32_t>(unit.data.size()),
          0};
}

// The packets ffprobe reads of each stream, by codec, and the file's programs.
struct ProbedFile {
  // Keyed by codec and not by stream index, so two files compare equal even if their streams are
  // numbered differently.
  std::map<std::string, int> packets;
  int programs = 0;
};

// The first field of each CSV line names its section. "stream,0,h264" ties index 0 to h264, and
// each "packet,0" line adds one to the count of index 0. The two are joined only after the last
// line, so it doesn't matter which section is printed first.
ProbedFile ProbeFile(const std::string& path) {
  ProbedFile probed;
  std::istringstream lines(
      RunCommand("ffprobe -v error -show_programs -show_streams -show_packets -show_entries "
                 "program=program_id:stream=index,codec_name:packet=stream_index -of csv " +
                 Quoted(path)));
  std::map<std::string, std::string> codecs;
  std::map<std::string, int> counts;
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream split(line);
    for (std::string field; std::getline(split, field, ',');) fields.push_back(field);
    // A program's line lists its streams after it; a packet's its side data.
    if (fields.size() < 2) continue;
    if (fields[0] == "program") ++probed.programs;
    if (fields[0] == "stream" && fields.size() >= 3) codecs[fields[1]] = fields[2];
    if (fields[0] == "packet") ++counts[fields[1]];
  }
  // A stream without packets gets the count 0 here and so still shows up in a comparison.
  for (const auto& [index, codec] : codecs) probed.packets[codec] = counts[index];
  return probed;
}

class MuxerExports : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(exports.Loaded());
    // A library that doesn't load fails the test, while a missing source stream only skips it. The
    // tests rely on this check when they take units by index or by front().
    if (Generated("plain").units.empty()) GTEST_SKIP() << "ffmpeg could not make the stream";
  }
  Exports exports;
  TemporaryFolder folder;
};

TEST_F(MuxerExports, HandlesThatAreNotLiveAreRefused) {
  // Closing null is answered with S_FALSE, apart from the E_POINTER given for a handle that isn't
  // live.
  EXPECT_EQ(exports.close(nullptr), S_FALSE);
  ZemMuxerHandle handle = nullptr;
  EXPECT_EQ(exports.open(&handle, nullptr), E_INVALIDARG);
  EXPECT_EQ(handle, nullptr);
  // A readable, non-null address that open never gave out, so a mere null check in the library
  // would not refuse it.
  int stranger = 0;
  EXPECT_EQ(exports.start(&stranger), E_POINTER);
  EXPECT_EQ(exports.flush(&stranger), E_POINTER);
  EXPECT_EQ(exports.close(&stranger), E_POINTER);

  const std::wstring path = platform::WideFromPath(folder.File("handles.mp4"));
  const tagZemSystemStreamInfo info = SystemInfo(path, 0x137, nullptr);
  ASSERT_EQ(exports.open(&handle, &info), S_OK);
  // The handle is live here, so E_INVALIDARG is about the null argument; a dead handle would give
  // E_POINTER.
  EXPECT_EQ(exports.addVideo(handle, 0, nullptr), E_INVALIDARG);
  EXPECT_EQ(exports.chapter(handle, nullptr), E_INVALIDARG);
  const tagZemVideoStreamInfo video = VideoInfo();
  EXPECT_EQ(exports.addVideo(handle, 0, &video), S_OK);
  EXPECT_EQ(exports.flush(handle), S_OK) << "never started";
  EXPECT_EQ(exports.close(handle), S_OK);
  // A well-formed sample, which leaves the closed handle as the only cause for the refusal.
  const tagZemMediaSample sample = Sample(Generated("plain").units.front());
  EXPECT_EQ(exports.putVideo(handle, 0, &sample), E_POINTER) << "closed";
  EXPECT_EQ(exports.close(handle), E_POINTER);
}

// The lines that tell what the library does are traces: a Release build
// keeps them off the console of the program that loaded it.
TEST_F(MuxerExports, TracesReachStandardErrorOnlyInADebugBuild) {
  // Starts before the open, whose trace has to be caught, but after the fixture has loaded the
  // library.
  MessageCapture capture(folder.File("standard-error.txt"));
  const std::wstring path = platform::WideFromPath(folder.File("traced.mp4"));
  const tagZemSystemStreamInfo info = SystemInfo(path, 0x137, nullptr);
  ZemMuxerHandle handle = nullptr;
  ASSERT_EQ(exports.open(&handle, &info), S_OK);
  EXPECT_EQ(exports.flush(handle), S_OK);
  EXPECT_EQ(exports.close(handle), S_OK);
  capture.Stop();
  // NDEBUG below is that of the test's own build, so the library has to be built in the same
  // configuration for the expectation to fit.
  const std::string written = capture.StandardError();
#ifdef NDEBUG
  EXPECT_EQ(written, "");
#else
  for (const char* trace : {"ZemMuxerOpen", "Drive info for", "ZemMuxerFlush", "ZemMuxerClose"})
    EXPECT_NE(written.find(trace), std::string::npos) << trace << " in " << written;
#endif
}

TEST_F(MuxerExports, TwoInstancesOnTwoThreadsWriteTwoWholeFiles) {
  const auto& units = Generated("plain").units;
  // Each run has its own handle, path and stream descriptions; the two threads share only the
  // units and the export pointers, which they just read. The outcome goes out through result, and
  // the expectations wait until both threads have ended.
  auto run = [&](const std::string& name, HRESULT& result) {
    const std::wstring path = platform::WideFromPath(folder.File(name));
    const tagZemSystemStreamInfo info = SystemInfo(path, 0x137, nullptr);
    const tagZemVideoStreamInfo video = VideoInfo();
    const tagZemAudioStreamInfo audio = AudioInfo();
    ZemMuxerHandle handle = nullptr;
    result = exports.open(&handle, &info);
    if (result != S_OK) return;
    exports.addVideo(handle, 0, &video);
    exports.addAudio(handle, 0, &audio);
    result = exports.start(handle);
    for (const StreamUnit& unit : units) {
      if (result != S_OK) break;
      const tagZemMediaSample sample = Sample(unit);
      result =
          unit.track == UnitTrack::Video ? exports.putVideo(handle, 0, &sample) : exports.putAudio(handle, 0, &sample);
    }
    // The flush is tried only when each put succeeded, but the close follows in either case, so no
    // opened handle is left behind.
    if (result == S_OK) result = exports.flush(handle);
    exports.close(handle);
  };
  HRESULT first = E_FAIL;
  HRESULT second = E_FAIL;
  // std::thread copies its arguments; std::ref is what lets the lambda write to first and second.
  std::thread one(run, "one.mp4", std::ref(first));
  std::thread two(run, "two.mp4", std::ref(second));
  one.join();
  two.join();
  EXPECT_EQ(first, S_OK);
  EXPECT_EQ(second, S_OK);
  for (const char* name : {"one.mp4", "two.mp4"}) {
    // Both files get the same units, so a sample lost, or written to the other instance's file,
    // would change a count.
    EXPECT_EQ(PacketCount(folder.File(name), "v"), static_cast<int>(CountOf(units, UnitTrack::Video))) << name;
    EXPECT_EQ(PacketCount(folder.File(name), "a"), static_cast<int>(CountOf(units, UnitTrack::Audio))) << name;
  }
}

// Transport and program streams asked for by the output type or chosen by
// the extension, written through the exports: ffprobe reads the source's
// streams and packets, ffmpeg decodes them without a warning, and the
// pictures are those of ffmpeg's own muxer over the same packets.
TEST_F(MuxerExports, TransportAndProgramStreamsHoldTheSourcesPacketsWhole) {
  const std::string program = folder.File("source.mpg").string();
  // Six seconds at 25 pictures per second, with up to two B-pictures in a row, so pictures are
  // stored in another order than they are shown.
  ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=duration=6:size=320x240:rate=25", "-f", "lavfi", "-i",
                         "sine=frequency=440:duration=6:sample_rate=48000", "-ac", "2", "-c:v", "mpeg2video", "-bf",
                         "2", "-c:a", "mp2", "-f", "vob", program}));
  const std::vector<StreamUnit> programUnits = DemuxUnits(program);
  ASSERT_FALSE(programUnits.empty());
  const GeneratedStream& transport = Generated("bframes");
  ASSERT_FALSE(transport.units.empty());
  // An output type of 0 leaves the choice to the extension. The two "asked for" names carry an
  // extension of another format, which shows that a stated type wins over the name.
  const struct {
    const char* name;
    std::uint32_t outputType;
    bool mpeg2;
  } cases[] = {
      {"by extension.ts", 0, false},
      {"asked for.mp4", ZemOutput_TransportStream, false},
      {"by extension.mpg", 0, true},
      {"asked for.ts", ZemOutput_ProgramStream, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = c.mpeg2 ? program : transport.path;
    const std::vector<StreamUnit>& units = c.mpeg2 ? programUnits : transport.units;
    const std::wstring path = platform::WideFromPath(folder.File(c.name));
    tagZemSystemStreamInfo info = SystemInfo(path, 0x135 & ~ZemMuxerOption_StartAlignment, nullptr);
    info.OutputType = c.outputType;
    tagZemVideoStreamInfo video = VideoInfo();
    tagZemAudioStreamInfo audio = AudioInfo();
    // The program stream's source holds MPEG-2 video and two-channel MP2 audio, so the default
    // descriptions would not fit it.
    if (c.mpeg2) {
      video.VideoType = 18;
      audio.AudioType = 0x100;
      audio.Channels = 2;
    }
    ZemMuxerHandle handle = nullptr;
    ASSERT_EQ(exports.open(&handle, &info), S_OK);
    ASSERT_EQ(exports.addVideo(handle, 0, &video), S_OK);
    ASSERT_EQ(exports.addAudio(handle, 0, &audio), S_OK);
    ASSERT_EQ(exports.start(handle), S_OK);
    for (const StreamUnit& unit : units) {
      tagZemMediaSample sample = Sample(unit);
      // With B-pictures the decoding time can't be told from the presentation time alone, so it is
      // passed on where the source has one. A negative decodingTime means that it has none.
      if (unit.track == UnitTrack::Video && unit.decodingTime >= 0)
        sample.Dts = std::llround(unit.decodingTime * 90000);
      // Starts as E_OUTOFMEMORY so that the loop is entered. That result is tried again up to
      // 10000 times, 1 ms or more apart, so a queue that never drains fails after some ten
      // seconds; any other result ends the loop at once.
      HRESULT put = E_OUTOFMEMORY;
      // A full queue is retried as the engines retry it.
      for (int wait = 0; put == E_OUTOFMEMORY && wait < 10000; ++wait) {
        put = unit.track == UnitTrack::Video ? exports.putVideo(handle, 0, &sample)
                                             : exports.putAudio(handle, 0, &sample);
        if (put == E_OUTOFMEMORY) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      ASSERT_EQ(put, S_OK);
    }
    EXPECT_EQ(exports.flush(handle), S_OK);
    EXPECT_EQ(exports.close(handle), S_OK);

    const std::string written = folder.File(c.name).string();
    const ProbedFile ours = ProbeFile(written);
    const ProbedFile theirs = ProbeFile(source);
    EXPECT_EQ(ours.packets, theirs.packets);
    // At this log level ffmpeg prints only warnings and errors, so empty output means that the
    // whole file was decoded without complaint.
    EXPECT_EQ(RunCommand("ffmpeg -nostdin -v warning -threads 1 -i " + Quoted(written) + " -f null -"), "");
    // The peer is made by copying the source's packets without encoding them again. Container
    // bytes may differ between the two muxers, but the decoded pictures must not.
    const std::string peer = folder.File(std::string("peer-") + (c.mpeg2 ? "program.mpg" : "transport.ts")).string();
    ASSERT_TRUE(RunFfmpeg({"-i", source, "-c", "copy", "-f", c.mpeg2 ? "vob" : "mpegts", peer}));
    const std::vector<std::string> pictures = VideoChecksums(written);
    // Checked first, since two empty lists would also be equal.
    EXPECT_FALSE(pictures.empty());
    EXPECT_EQ(pictures, VideoChecksums(peer));

    if (c.mpeg2) {
      // Whole packs of 2048 bytes, each beginning with its pack header.
      std::ifstream in(written, std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      // Must hold before the loop: with a remainder, the last step would look at a partial pack. A
      // file of 4096 bytes is checked at 0 and 2048.
      ASSERT_EQ(bytes.size() % 2048, 0u);
      for (std::size_t at = 0; at < bytes.size(); at += 2048)
        ASSERT_EQ(bytes.substr(at, 4), std::string("\0\0\1\xBA", 4)) << at;
      EXPECT_NE(RunCommand("mediainfo --Output='General;%Format%' " + Quoted(written)).find("MPEG-PS"),
                std::string::npos);
    } else {
      EXPECT_EQ(ours.programs, 1);
      const std::string tables = RunCommand("tsinfo -v " + Quoted(written));
      // The map table's PID and the clock's PID are fixed values here; the loop below looks up the
      // same 256 and 224.
      EXPECT_NE(tables.find("Program 1 -> PID 0100 (256)"), std::string::npos) << tables;
      EXPECT_NE(tables.find("PCR PID 00e0 (224)"), std::string::npos) << tables;
      for (const char* pid : {"0", "256", "224", "192"}) {
        // tsreport leaves its counter list in the working folder.
        const std::string report = RunCommand("cd " + Quoted(folder.Path().string()) + " && tsreport -cnt " +
                                              std::string(pid) + " " + Quoted(written));
        // Each PID has a counter that runs from 0 to 15 and wraps, so a lost transport packet
        // shows up as a discontinuity.
        EXPECT_EQ(report.find("discontinuity"), std::string::npos) << report;
        EXPECT_NE(report.find("Bad (>.1s) gaps: 0,"), std::string::npos) << report;
      }
    }
  }
}

// Each round closes the handle while another thread may be in a put or the flush. The thousand
// rounds vary the moment at which the close strikes.
TEST_F(MuxerExports, CloseRacingPutsAndFlushNeverCrashesOrCallsBackAfterwards) {
  const auto& units = Generated("plain").units;
  const std::wstring path = platform::WideFromPath(folder.File("race.mp4"));
  for (int round = 0; round < 1000; ++round) {
    // Declared before the open and alive past the close, because the library reports to it through
    // the pointer in info.
    StatusRecorder recorder;
    const tagZemSystemStreamInfo info = SystemInfo(path, 0x137, &recorder);
    const tagZemVideoStreamInfo video = VideoInfo();
    ZemMuxerHandle handle = nullptr;
    ASSERT_EQ(exports.open(&handle, &info), S_OK);
    exports.addVideo(handle, 0, &video);
    // The assertions that can leave the body stand before the thread is started: destroying a
    // std::thread that is still joinable ends the program.
    ASSERT_EQ(exports.start(handle), S_OK);
    std::atomic<int> unexpected{0};
    std::thread caller([&] {
      // Twelve units keep a round short. Audio is passed over because only a video stream was
      // added.
      for (std::size_t index = 0; index < 12; ++index) {
        if (units[index].track != UnitTrack::Video) continue;
        const tagZemMediaSample sample = Sample(units[index]);
        const HRESULT put = exports.putVideo(handle, 0, &sample);
        // S_OK is a put that came before the close, E_POINTER one that found the handle gone;
        // E_FAIL is accepted too, but only for puts. The results are counted here and judged after
        // the join.
        if (put != S_OK && put != E_POINTER && put != E_FAIL) ++unexpected;
      }
      const HRESULT flushed = exports.flush(handle);
      if (flushed != S_OK && flushed != E_POINTER) ++unexpected;
    });
    // Even rounds give the caller a chance to run first, odd rounds go straight to the close.
    if (round % 2 == 0) std::this_thread::yield();
    EXPECT_EQ(exports.close(handle), S_OK);
    caller.join();
    // Taken once the close has returned and the caller has ended, so any status that arrives later
    // raises the second count.
    const std::size_t seen = recorder.Values().size();
    std::this_thread::yield();
    EXPECT_EQ(recorder.Values().size(), seen) << "no callback after the close";
    EXPECT_EQ(unexpected, 0) << "round " << round;
    // Stops at the first bad round instead of repeating its messages up to a thousand times.
    if (HasFailure()) break;
  }
}

}  // namespace
