/*
 * Runs whole streams through the muxer and checks the files it leaves as MP4, transport stream or
 * program stream. Most tests send generated units through MuxAll, which takes the muxer from
 * TakeParameters to Close; the others drive it by hand to vary the stream records, look at the
 * chosen output kind or set a chapter. Results are judged from outside, by ffprobe's packet counts
 * and by comparing decoded pictures with a file that ffmpeg copied from the same source.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "InstanceFixture.h"
#include "platform/text/Path.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

// Holds the output folder and the common run. The generated streams are shared by the whole
// program, so a test that alters units works on a copy.
class MuxerInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both kinds are required even though a single test uses only one of them.
    if (Generated("bframes").units.empty() || Generated("plain").units.empty()) {
      GTEST_SKIP() << "ffmpeg could not make the streams";
    }
  }

  std::wstring Path(const std::string& name) const { return platform::WideFromPath(folder.File(name)); }

  // Opens, adds video and audio, starts, puts every unit, flushes and closes.
  HRESULT MuxAll(const std::vector<StreamUnit>& units, const std::wstring& path, std::uint32_t flags,
                 StatusRecorder* recorder, std::uint32_t outputType = ZemOutput_Mp4) {
    // Created anew for each call, so no state passes from one output to the next. An early return
    // destroys it without Flush or Close.
    CZemMuxerImpl muxer;
    tagZemSystemStreamInfo info = SystemInfo(path, flags, recorder);
    // Overrides the output type set by SystemInfo; 0 leaves the choice to the muxer.
    info.OutputType = outputType;
    if (const HRESULT taken = muxer.TakeParameters(info); FAILED(taken)) return taken;
    EXPECT_EQ(muxer.AddVideoStream(0, VideoInfo()), S_OK);
    EXPECT_EQ(muxer.AddAudioStream(0, AudioInfo()), S_OK);
    if (const HRESULT started = muxer.Start(); started != S_OK) return started;
    for (const StreamUnit& unit : units) {
      // The first refused unit ends the run, and its code becomes the result, so a caller's check
      // for S_OK covers each put as well.
      const HRESULT put = PutUnit(muxer, unit);
      if (put != S_OK) return put;
    }
    // Flush comes before Close and gives the verdict on the writing; Close's own answer is
    // dropped.
    const HRESULT flushed = muxer.Flush();
    (void)muxer.Close();
    return flushed;
  }

  TemporaryFolder folder;
};

// Checks the fast-start file in three ways: packet counts against the source, the order of the
// statuses, and the decoded pictures against ffmpeg's copy.
TEST_F(MuxerInstance, AFastStartFileHoldsEveryUnitAndReportsItsLifeInOrder) {
  const GeneratedStream& stream = Generated("bframes");
  StatusRecorder recorder;
  // The engines' fast-start flags less start alignment, so that no audio goes.
  ASSERT_EQ(MuxAll(stream.units, Path("out.mp4"), 0x135 & ~ZemMuxerOption_StartAlignment, &recorder), S_OK);
  EXPECT_EQ(PacketCount(folder.File("out.mp4"), "v"), static_cast<int>(CountOf(stream.units, UnitTrack::Video)));
  EXPECT_EQ(PacketCount(folder.File("out.mp4"), "a"), static_cast<int>(CountOf(stream.units, UnitTrack::Audio)));

  // NewFile comes as the output opens, before the writing loop begins.
  std::vector<std::int32_t> statuses = recorder.Statuses();
  // Counted before the removal below: one progress status is expected for each video unit, none
  // for audio. With them gone, the rest can be compared as one exact sequence.
  const auto progress = std::count(statuses.begin(), statuses.end(), MuxStatus_Progress);
  EXPECT_EQ(progress, static_cast<long>(CountOf(stream.units, UnitTrack::Video)));
  statuses.erase(std::remove(statuses.begin(), statuses.end(), MuxStatus_Progress), statuses.end());
  const auto closing = std::find(statuses.begin(), statuses.end(), MuxStatus_ClosingStart);
  ASSERT_NE(closing, statuses.end());
  // Copy progress comes only when the index outgrows the room kept for it.
  statuses.erase(std::remove(statuses.begin(), statuses.end(), MuxStatus_ClosingProgress), statuses.end());
  EXPECT_EQ(statuses,
            (std::vector<std::int32_t>{MuxStatus_NewFile, MuxStatus_Begin, MuxStatus_Done, MuxStatus_End,
                                       MuxStatus_ClosingStart, MuxStatus_Closed, MuxStatus_ClosingCompleted}));
  EXPECT_EQ(recorder.afterCompleted, 0);

  // The pictures are those of the same packets that ffmpeg's own mp4 muxer writes.
  const std::string peer = folder.File("peer.mp4").string();
  ASSERT_TRUE(RunFfmpeg({"-i", stream.path, "-c", "copy", "-f", "mp4", peer}));
  const auto ours = VideoChecksums(folder.File("out.mp4"));
  // Two failed decodes would both give empty lists and compare as equal, so an empty result is
  // ruled out first.
  EXPECT_FALSE(ours.empty());
  EXPECT_EQ(ours, VideoChecksums(peer));
}

// Uses a name with non-ASCII letters, so the wide path given to the muxer must lead to the same
// file that the folder finds.
TEST_F(MuxerInstance, ATsPathGivesATransportStreamWithThePicturesOfFfmpegsOwn) {
  const GeneratedStream& stream = Generated("bframes");
  // Chosen by the extension, as no output type is given.
  ASSERT_EQ(MuxAll(stream.units, Path("Müller 山田.ts"), 0x135 & ~ZemMuxerOption_StartAlignment, nullptr, 0), S_OK);
  const std::filesystem::path ours = folder.File("Müller 山田.ts");
  // Transport stream packets are 188 bytes long, so a remainder would mean a torn packet.
  EXPECT_EQ(std::filesystem::file_size(ours) % 188, 0u);
  EXPECT_EQ(PacketCount(ours, "v"), static_cast<int>(CountOf(stream.units, UnitTrack::Video)));
  EXPECT_EQ(PacketCount(ours, "a"), static_cast<int>(CountOf(stream.units, UnitTrack::Audio)));
  const std::string peer = folder.File("peer.ts").string();
  ASSERT_TRUE(RunFfmpeg({"-i", stream.path, "-c", "copy", "-f", "mpegts", peer}));
  const auto checksums = VideoChecksums(ours);
  EXPECT_FALSE(checksums.empty());
  EXPECT_EQ(checksums, VideoChecksums(peer));
}

// Makes its own MPEG-2 source, because the generated streams cannot go into a program stream. It
// is muxed twice, once with the kind taken from the extension and once with it taken from the
// output type.
TEST_F(MuxerInstance, MpegTwoVideoGivesAProgramStreamWithThePicturesOfFfmpegsOwn) {
  const std::string source = folder.File("source.mpg").string();
  // Four seconds at 25 frames per second, 100 pictures. With B frames, decoding order and display
  // order differ, so mixed-up times would show in the picture comparison.
  ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=duration=4:size=320x240:rate=25", "-f", "lavfi", "-i",
                         "sine=frequency=440:duration=4:sample_rate=48000", "-c:v", "mpeg2video", "-bf", "2", "-c:a",
                         "mp2", "-f", "vob", source}));
  const std::vector<StreamUnit> units = DemuxUnits(source);
  ASSERT_FALSE(units.empty());
  const std::string peer = folder.File("peer.mpg").string();
  ASSERT_TRUE(RunFfmpeg({"-i", source, "-c", "copy", "-f", "vob", peer}));
  // Computed once, as both outputs below come from the same source. As it is known not to be
  // empty, an output that cannot be decoded will not match it.
  const auto peerChecksums = VideoChecksums(peer);
  ASSERT_FALSE(peerChecksums.empty());
  // Chosen by the extension, and asked for by the output type.
  for (const auto& [name, outputType] : {std::pair<const char*, std::uint32_t>{"Müller 山田.mpg", 0},
                                         std::pair<const char*, std::uint32_t>{"forced.ts", 4736}}) {
    CZemMuxerImpl muxer;
    const std::wstring path = Path(name);
    tagZemSystemStreamInfo info = SystemInfo(path, 0x135 & ~ZemMuxerOption_StartAlignment, nullptr);
    info.OutputType = outputType;
    ASSERT_EQ(muxer.TakeParameters(info), S_OK);
    // The fixture's records describe the generated streams, so the fields that differ for this
    // source are changed before the streams are added.
    tagZemVideoStreamInfo video = VideoInfo();
    video.VideoType = 18;
    tagZemAudioStreamInfo audio = AudioInfo();
    audio.AudioType = 0x100;
    audio.Channels = 2;
    EXPECT_EQ(muxer.AddVideoStream(0, video), S_OK);
    EXPECT_EQ(muxer.AddAudioStream(0, audio), S_OK);
    ASSERT_EQ(muxer.Start(), S_OK) << name;
    // Asked only after Start, which needs the added streams to settle the kind.
    EXPECT_EQ(muxer.OutputKind(), ZemOutput_ProgramStream) << name;
    for (const StreamUnit& unit : units) ASSERT_EQ(PutUnit(muxer, unit), S_OK) << name;
    EXPECT_EQ(muxer.Flush(), S_OK) << name;
    (void)muxer.Close();
    const std::filesystem::path ours = folder.File(name);
    // The program stream must consist of whole 2048-byte blocks, the last one included.
    EXPECT_EQ(std::filesystem::file_size(ours) % 2048, 0u) << name;
    EXPECT_EQ(PacketCount(ours, "v"), static_cast<int>(CountOf(units, UnitTrack::Video))) << name;
    EXPECT_EQ(PacketCount(ours, "a"), static_cast<int>(CountOf(units, UnitTrack::Audio))) << name;
    EXPECT_EQ(VideoChecksums(ours), peerChecksums) << name;
  }
}

TEST_F(MuxerInstance, StreamsWithoutBFramesAndMoovAtTheEndAreWrittenWhole) {
  const GeneratedStream& stream = Generated("plain");
  ASSERT_EQ(MuxAll(stream.units, Path("Müller 山田.mp4"), 0x137, nullptr), S_OK);
  EXPECT_EQ(PacketCount(folder.File("Müller 山田.mp4"), "v"),
            static_cast<int>(CountOf(stream.units, UnitTrack::Video)));
  EXPECT_EQ(PacketCount(folder.File("Müller 山田.mp4"), "a"),
            static_cast<int>(CountOf(stream.units, UnitTrack::Audio)));
}

TEST_F(MuxerInstance, WithStartAlignmentAPFirstStreamBeginsAtItsFirstIFrameAndEarlierAudioGoes) {
  const GeneratedStream& stream = Generated("plain");
  // Cut the first I frame away: the stream begins with P frames.
  std::vector<StreamUnit> units = stream.units;
  const auto firstVideo =
      std::find_if(units.begin(), units.end(), [](const StreamUnit& unit) { return unit.track == UnitTrack::Video; });
  units.erase(firstVideo);
  ASSERT_EQ(MuxAll(units, Path("aligned.mp4"), 0x137 | ZemMuxerOption_StartAlignment, nullptr), S_OK);
  const int video = PacketCount(folder.File("aligned.mp4"), "v");
  const int audio = PacketCount(folder.File("aligned.mp4"), "a");
  const auto sourceVideo = static_cast<int>(CountOf(units, UnitTrack::Video));
  const auto sourceAudio = static_cast<int>(CountOf(units, UnitTrack::Audio));
  EXPECT_EQ(video, sourceVideo - 24) << "the 24 P frames of the first second go";
  // About a second of audio (47 frames at 48 kHz) goes with them.
  EXPECT_LT(audio, sourceAudio - 40);
  // An AAC frame holds 1024 samples, so a second at 48 kHz is 48000 / 1024 = 46.9 frames. The two
  // bounds allow 41 to 51 frames to go, since audio and video frames do not begin at the same
  // moments.
  EXPECT_GT(audio, sourceAudio - 52);
  // Reads a single packet and prints its flags; ffprobe marks a key frame with a leading K.
  const ProgramResult first =
      RunProgram({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "packet=flags", "-of", "csv=p=0",
                  "-read_intervals", "%+#1", folder.File("aligned.mp4").string()});
  EXPECT_EQ(first.output.substr(0, 1), "K");
}

// Joins neighbouring audio frames into larger puts with stray bytes between them. The muxer must
// find each header again and write as many audio packets as the source had frames.
TEST_F(MuxerInstance, AdtsWithGarbageBetweenFramesIsResynchronised) {
  const GeneratedStream& stream = Generated("plain");
  std::vector<StreamUnit> units;
  std::size_t audioFrames = 0;
  for (const StreamUnit& unit : stream.units) {
    // A video unit in between ends the joining. The size is tested before adding, so more than two
    // frames can meet: with frames of 300 bytes a unit grows to 605, then 910, and stops once it
    // has reached 2000.
    if (unit.track == UnitTrack::Audio && !units.empty() && units.back().track == UnitTrack::Audio &&
        units.back().data.size() < 2000) {
      // Two frames in one put with bytes between them that are no header.
      units.back().data.insert(units.back().data.end(), {0x00, 0xFF, 0x12, 0x34, 0x00});
      units.back().data.insert(units.back().data.end(), unit.data.begin(), unit.data.end());
    } else {
      units.push_back(unit);
    }
    // Counts source frames, not puts, as several frames may now share one unit.
    audioFrames += unit.track == UnitTrack::Audio ? 1 : 0;
  }
  ASSERT_EQ(MuxAll(units, Path("garbage.mp4"), 0x137, nullptr), S_OK);
  EXPECT_EQ(PacketCount(folder.File("garbage.mp4"), "a"), static_cast<int>(audioFrames));
}

// Shows when the output kind is settled: TakeParameters accepts each of these cases, and only
// Start, knowing the streams, refuses those that cannot work. The upper-case name shows that the
// extension's case does not matter.
TEST_F(MuxerInstance, OutputTypeZeroChoosesByTheFirstVideoAndTheExtension) {
  const struct {
    const char* name;
    std::uint32_t outputType;
    bool withVideo;
    HRESULT start;
    std::uint32_t kind;
  } cases[] = {
      {"upper.MP4", 0, true, S_OK, ZemOutput_Mp4System},
      {"stream.ts", 0, true, S_OK, ZemOutput_TransportStream},
      {"forced.mp4", 4800, true, S_OK, ZemOutput_TransportStream},  // asked for a transport stream
      {"audio.ts", 4800, false, S_OK, ZemOutput_TransportStream},   // any stream will do
      {"program.mpg", 4736, true, E_FAIL, 0},                       // no H.264 in a program stream
      {"audio.mp4", 0, false, E_FAIL, 0},                           // no video to choose by
      {"audioonly.mp4", 16, false, S_OK, ZemOutput_Mp4System},      // MP4 asked: audio alone is fine
  };
  for (const auto& each : cases) {
    CZemMuxerImpl muxer;
    const std::wstring path = Path(each.name);
    tagZemSystemStreamInfo info = SystemInfo(path, 0x137, nullptr);
    info.OutputType = each.outputType;
    ASSERT_EQ(muxer.TakeParameters(info), S_OK);
    if (each.withVideo) {
      EXPECT_EQ(muxer.AddVideoStream(0, VideoInfo()), S_OK);
    }
    EXPECT_EQ(muxer.AddAudioStream(0, AudioInfo()), S_OK);
    EXPECT_EQ(muxer.Start(), each.start) << each.name;
    // After a refused Start no kind is checked; the 0 in those rows is only a filler.
    if (each.start == S_OK) {
      EXPECT_EQ(muxer.OutputKind(), each.kind) << each.name;
    }
    // Close must succeed after a refused Start too.
    EXPECT_EQ(muxer.Close(), S_OK);
  }
}

// Follows SetChapter through the states of an MP4 output, refused before Start and accepted after
// it, and then tries it on a transport stream.
TEST_F(MuxerInstance, ChaptersReachTheFileOnlyFromAnOpenMp4Output) {
  CZemMuxerImpl muxer;
  StatusRecorder recorder;
  const std::wstring path = Path("chapters.mp4");
  ASSERT_EQ(muxer.TakeParameters(SystemInfo(path, 0x137 | ZemMuxerOption_Chapters, &recorder)), S_OK);
  EXPECT_EQ(muxer.AddVideoStream(0, VideoInfo()), S_OK);
  EXPECT_EQ(muxer.AddAudioStream(0, AudioInfo()), S_OK);
  const tagZemChapterInfo chapter{sizeof(tagZemChapterInfo), 0, 90000, L"Einführung 山"};
  EXPECT_EQ(muxer.SetChapter(chapter), E_POINTER) << "no output open yet";
  ASSERT_EQ(muxer.Start(), S_OK);
  // The same record that was just refused is now taken, so the earlier refusal came from the
  // missing output and not from its content.
  EXPECT_EQ(muxer.SetChapter(chapter), S_OK);
  for (const StreamUnit& unit : Generated("plain").units) ASSERT_EQ(PutUnit(muxer, unit), S_OK);
  EXPECT_EQ(muxer.Flush(), S_OK);
  (void)muxer.Close();
  const ProgramResult probe =
      RunProgram({"ffprobe", "-v", "error", "-show_entries", "chapter=start_time:chapter_tags=title", "-of", "csv=p=0",
                  folder.File("chapters.mp4").string()});
  // Looks for the title with its non-ASCII letters, so a wrong conversion from wide text would be
  // noticed too.
  EXPECT_NE(probe.output.find("Einführung 山"), std::string::npos) << probe.output;

  CZemMuxerImpl other;
  const std::wstring otherPath = Path("other.ts");
  tagZemSystemStreamInfo info = SystemInfo(otherPath, 0x137, nullptr);
  info.OutputType = 0;
  ASSERT_EQ(other.TakeParameters(info), S_OK);
  // This muxer has not been started either, yet it answers E_NOTIMPL and not E_POINTER, so a
  // caller can tell an unsuitable output from one that is not open yet.
  EXPECT_EQ(other.SetChapter(chapter), E_NOTIMPL);
}

}  // namespace
