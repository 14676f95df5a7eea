// Access units of a generated H.264 and AAC transport stream through the
// stream objects into MP4 files written by the multiplexer library, read
// back by ffprobe and ffmpeg.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "MediaProbe.h"
#include "RemuxedUnits.h"
#include "TeskRemuxer/paxmp4/CPaxMp4Multiplexer.h"
#include "TeskRemuxer/streams/CAudioStream.h"
#include "TeskRemuxer/streams/CVideoStream.h"
#include "platform/text/Path.h"
#include "support/RecordingTeskLogger.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// Presentation times in seconds of the video packets.
std::vector<double> VideoPacketTimes(const std::string& path) {
  // csv=p=0 leaves a bare number on each line, which std::stod can read.
  const ProgramResult result = RunProgram(
      {"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries", "packet=pts_time", "-of", "csv=p=0", path});
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  std::vector<double> times;
  for (const std::string& line : Lines(result.output)) times.push_back(std::stod(line));
  // With B pictures, packets are stored in decoding order, so their presentation times don't rise
  // steadily until sorted.
  std::sort(times.begin(), times.end());
  return times;
}

// Hands over one unit as its bytes followed by the records that describe them. Video units also
// get a chunk record, which carries the random access flag of key pictures.
void Feed(CEsStream& stream, const RemuxedUnit& unit) {
  platform::codecsdk::BufferStream* face = stream.WriteFace();
  std::vector<std::uint8_t> bytes = unit.data;
  face->copy(face, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
  if (unit.video) {
    DMUX_CHUNK_INFO chunk{};
    chunk.length = static_cast<std::uint32_t>(bytes.size());
    chunk.flags = unit.key ? DMUX_CHUNK_RANDOM_ACCESS : 0;
    face->auxInfo(face, 0, AUX_DMUX_CHUNK_INFO, &chunk, sizeof chunk);
  }
  SAMPLE_INFO sample{};
  sample.rtStart = unit.start;
  sample.rtStop = unit.stop;
  // A negative start marks a unit without a time of its own.
  sample.bTimeValid = unit.start >= 0 ? 1 : 0;
  sample.cbSize = static_cast<std::uint32_t>(bytes.size());
  face->auxInfo(face, 0, AUX_SAMPLE_INFO, &sample, sizeof sample);
}

class PaxMp4RemuxFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source = folder.File("source.ts").string();
    // Two seconds at 25 pictures per second make 50 pictures, with a key picture at least every
    // 25, so a split at 25 is possible. The B pictures make decoding and presentation order
    // differ.
    ASSERT_TRUE(RunFfmpegQuietly({"-f",      "lavfi",   "-i",      "testsrc2=duration=2:size=320x240:rate=25",
                                  "-f",      "lavfi",   "-i",      "sine=frequency=440:duration=2:sample_rate=48000",
                                  "-c:v",    "libx264", "-preset", "veryfast",
                                  "-bf",     "2",       "-g",      "25",
                                  "-aspect", "16:9",    "-c:a",    "aac",
                                  "-f",      "mpegts",  source}));
    units = DemuxRemuxedUnits(source);
    ASSERT_FALSE(units.empty());
  }

  // Runs every unit into MP4 files, split every splitEvery video units.
  ComPtr<ITeskRemuxMultiplexer> Remux(int splitEvery) {
    ComPtr<ITeskRemuxMultiplexer> mux;
    EXPECT_EQ(CPaxMp4Multiplexer::Create(mux.ReleaseAndGetAddressOf(), &stop, logger.Get()), S_OK);
    // ASSERT can't be used in a function that returns a value, so the empty pointer goes back and
    // the tests assert on it.
    if (!mux) return mux;
    TeskMp4ContainerParam container{};
    EXPECT_EQ(mux->Open(platform::WideFromPath(folder.File("out.mp4")).c_str(), 0, 0, &container), S_OK);
    RemuxVideoInfo video{};
    video.width = 320;
    video.height = 240;
    video.aspectX = 16;
    video.aspectY = 9;
    // 400000 units of 100 ns are 40 ms, or 25 pictures per second.
    video.avgFrameDuration = 400000;
    RemuxAudioInfo audio{};
    audio.channels = 1;
    audio.samplesPerSec = 48000;
    audio.bitsPerSample = 16;
    audio.avgBytesPerSec = 16000;
    CVideoStream videoStream(logger.Get());
    CAudioStream audioStream(logger.Get());
    EXPECT_EQ(videoStream.Init(10, &video, mux.Get()), S_OK);
    EXPECT_EQ(audioStream.Init(143, &audio, mux.Get()), S_OK);
    EXPECT_EQ(mux->Start(), S_OK);
    // The earliest start of either stream. Units without a time rank behind those with one: of -1,
    // 900 and 600, it picks 600.
    const std::int64_t first = std::min_element(units.begin(), units.end(), [](const auto& a, const auto& b) {
                                 return a.start >= 0 && (b.start < 0 || a.start < b.start);
                               })->start;
    // Both streams get the same offset, which keeps sound and picture in step.
    videoStream.SetTimeOffset(first);
    audioStream.SetTimeOffset(first);
    // Counts the pictures already fed, so with splitEvery 25 the 26th picture is the first that
    // can begin a new file. The next split needs 50 before it, which 50 pictures never reach. Zero
    // means no split.
    int videoCount = 0;
    int splits = 0;
    for (const RemuxedUnit& unit : units) {
      // A new file begins at the first key picture after every splitEvery pictures.
      if (unit.video && unit.key && splitEvery && videoCount >= splitEvery * (splits + 1)) {
        // Splitting before the unit is fed makes the key picture the first one of the new file.
        EXPECT_EQ(mux->ResetForSplit(), S_OK);
        ++splits;
      }
      Feed(unit.video ? static_cast<CEsStream&>(videoStream) : audioStream, unit);
      if (unit.video) ++videoCount;
    }
    // Feed returns nothing, so a unit refused along the way has to be found here.
    EXPECT_EQ(videoStream.ErrorStatus(), S_OK);
    EXPECT_EQ(audioStream.ErrorStatus(), S_OK);
    // Files are written under a temporary name until finished, so the tests can read them only
    // after this.
    EXPECT_EQ(mux->Close(), S_OK);
    return mux;
  }

  TemporaryFolder folder;
  std::string source;
  std::vector<RemuxedUnit> units;
  ComPtr<RecordingTeskLogger> logger = RecordingTeskLogger::Create();
  platform::Event stop{platform::Event::ResetMode::Manual};
};

TEST_F(PaxMp4RemuxFileTest, EveryVideoPacketKeepsItsTimeAndPicture) {
  const auto mux = Remux(0);
  ASSERT_TRUE(mux);
  ASSERT_EQ(mux->GetResultOutputFileCount(), 1);
  const std::string output = folder.File("out.mp4").string();

  // Starts are in 27 MHz units and are cut down to whole 90 kHz ticks: 1080000 / 300 = 3600 ticks,
  // or 0.04 s. Both lists are then counted from their own first time, so a shift of the whole file
  // doesn't matter.
  std::vector<double> expected;
  for (const RemuxedUnit& unit : units)
    if (unit.video) expected.push_back(static_cast<double>(unit.start / 300) / 90000.0);
  std::sort(expected.begin(), expected.end());
  const double expectedFirst = expected.front();
  for (double& time : expected) time -= expectedFirst;
  std::vector<double> written = VideoPacketTimes(output);
  ASSERT_EQ(written.size(), expected.size());
  const double writtenFirst = written.front();
  for (double& time : written) time -= writtenFirst;
  // One 90 kHz tick of tolerance covers the rounding in the printed times.
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(written[i], expected[i], 1.0 / 90000) << i;

  // Comparing the lists checks the order of the packets as well as their content.
  EXPECT_EQ(VideoPacketHashes(output), VideoPacketHashes(source));
  // A 16:9 picture of 320x240 samples has samples of (16/9) / (320/240) = 4:3.
  EXPECT_EQ(Probe(output, "v", "stream=sample_aspect_ratio,r_frame_rate"), "4:3,25/1\n");
  EXPECT_EQ(Probe(output, "a", "stream=codec_name"), "aac\n");
}

TEST_F(PaxMp4RemuxFileTest, SplitsGiveNumberedFilesThatTogetherHoldEveryPicture) {
  const auto mux = Remux(25);
  ASSERT_TRUE(mux);
  ASSERT_EQ(mux->GetResultOutputFileCount(), 2);
  std::vector<std::string> hashes;
  for (INT i = 0; i < 2; ++i) {
    const wchar_t* name = nullptr;
    ASSERT_EQ(mux->GetResultOutputFilePath(i, &name), S_OK);
    // The parts are joined in file order, so a picture lost, doubled or moved at the cut would
    // make the list differ from the source's.
    const std::vector<std::string> part = VideoPacketHashes(platform::PathFromWide(name).string());
    EXPECT_FALSE(part.empty());
    hashes.insert(hashes.end(), part.begin(), part.end());
  }
  // The name comes back through an out parameter, so the lambda turns it into a value for the
  // comparison.
  EXPECT_EQ(platform::PathFromWide([&] {
              const wchar_t* name = nullptr;
              EXPECT_EQ(mux->GetResultOutputFilePath(1, &name), S_OK);
              return std::wstring(name);
            }())
                .filename()
                .string(),
            "out-0001.mp4");
  EXPECT_EQ(hashes, VideoPacketHashes(source));
}

}  // namespace
