/*
 * Muxes the generated stream through CMP4MuxerExMan with a size limit, so that the output splits
 * into several files, and checks the files, the statuses and the order of the status records.
 * MuxAll feeds the units and returns the first failed put, the result of Close and the file count.
 * The callback Record appends to the vector that the global events points to, which the fixture
 * sets for the length of a test.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "TransportStreamUnits.h"
#include "ZemMuxer/mp4split/CMP4MuxerExMan.h"
#include "platform/text/Path.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

// A copy of a status record that stays valid after the callback has returned, since it owns its
// path.
struct Event {
  std::uint32_t kind;
  std::wstring path;
  std::uint32_t a;
  std::uint32_t b;
};
std::vector<Event>* events = nullptr;
void Record(const UMC::MP4MuxStatusRecord* record) {
  // Records of kind 2 are left out: they report copy progress, their number depends on file sizes,
  // and the tests compare exact sequences of kinds.
  if (events != nullptr && record->kind != 2) events->push_back({record->kind, record->path, record->a, record->b});
}

// A manager whose further files cannot be made.
class NoFurtherFiles final : public UMC::CMP4MuxerExMan {
 protected:
  // The first file is written through the writer given in the parameters. This factory therefore
  // comes into play at a split, where its writer refuses to open.
  std::unique_ptr<UMC::CFileCacheWriter> MakeWriter() override {
    struct Refusing final : UMC::CFileCacheWriter {
      UMC::Status Init(UMC::DataWriterParams*) override { return UMC::UMC_ERR_FAILED; }
    };
    return std::make_unique<Refusing>();
  }
};

struct Split {
  UMC::Status firstFailure = UMC::UMC_OK;
  UMC::Status close = UMC::UMC_OK;
  std::size_t files = 0;
};

Split MuxAll(UMC::CMP4MuxerExMan& manager, const std::filesystem::path& path, std::uint32_t splitKiB,
             std::uint32_t extraFlags, std::uint32_t namingStyle = 0) {
  Split result;
  UMC::FileWriterParams writerParams;
  writerParams.fileName = platform::WideFromPath(path);
  UMC::CFileCacheWriter writer;
  if (writer.Init(&writerParams) != UMC::UMC_OK) return {UMC::UMC_ERR_FAILED};
  UMC::sVideoStreamInfo video;
  video.codedWidth = 320;
  video.codedHeight = 240;
  video.frameRate = 25;
  video.streamType = 384;
  video.streamSubtype = 2;
  UMC::sAudioStreamInfo audio;
  audio.channels = 1;
  audio.samplingRate = 48000;
  audio.streamType = 0x800;
  UMC::TrackParams tracks[2];
  tracks[0].type = UMC::VIDEO_TRACK;
  tracks[0].videoInfo = &video;
  tracks[0].bufferParams.preferredInputSize = 2000000;
  tracks[0].bufferParams.numberOfFrames = 4;
  tracks[1].type = UMC::AUDIO_TRACK;
  tracks[1].audioInfo = &audio;
  tracks[1].bufferParams.preferredInputSize = 100000;
  tracks[1].bufferParams.numberOfFrames = 3;
  UMC::MP4MuxerExParams params;
  params.systemType = UMC::MP4_ATOM_STREAM;
  params.trackCount = 2;
  params.tracks = tracks;
  params.dataWriter = &writer;
  params.outputPath = platform::WideFromPath(path);
  params.splitSizeKiB = splitKiB;
  params.extraFlags = extraFlags;
  params.namingStyle = namingStyle;
  params.statusCallback = &Record;
  manager.SetTimeScale(90000);
  if (manager.Init(&params) != UMC::UMC_OK) return {UMC::UMC_ERR_INIT};
  for (const StreamUnit& unit : GeneratedTransportStreamUnits()) {
    std::vector<std::uint8_t> bytes = unit.data;
    UMC::MediaData sample;
    sample.AttachBuffer(bytes.data(), bytes.size());
    sample.SetDataSize(bytes.size());
    sample.SetTimes(unit.presentationTime, unit.decodingTime);
    const bool isVideo = unit.track == UnitTrack::Video;
    const UMC::Status put = isVideo ? manager.PutVideoData(&sample, 0) : manager.PutAudioData(&sample, 0);
    // Feeding goes on after a failed put, so the run still reaches the end of both streams and
    // Close.
    if (put != UMC::UMC_OK && result.firstFailure == UMC::UMC_OK) result.firstFailure = put;
  }
  manager.PutEndOfStream(0);
  manager.PutEndOfStream(1);
  // Counted before Close, while the manager still has its files.
  result.files = manager.FileCount();
  result.close = manager.Close();
  writer.Close();
  return result;
}

// Adds up the packets of all streams in the file, video and sound together. A file that ffprobe
// cannot read gives -1, which fails the callers' checks for more than 0.
int PacketCount(const std::filesystem::path& path) {
  const ProgramResult probe = RunProgram({"ffprobe", "-v", "error", "-count_packets", "-show_entries",
                                          "stream=nb_read_packets", "-of", "csv=p=0", path.string()});
  if (probe.exitCode != 0) return -1;
  int total = 0;
  std::istringstream lines(probe.output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) total += std::stoi(line);
  }
  return total;
}

class SplitManager : public ::testing::Test {
 protected:
  void SetUp() override {
    if (GeneratedTransportStreamUnits().empty()) GTEST_SKIP() << "ffmpeg could not make the stream";
    events = &recorded;
  }
  // The vector ends with the fixture, so the pointer is cleared first and a later callback cannot
  // write into it.
  void TearDown() override { events = nullptr; }
  std::vector<Event> recorded;
  TemporaryFolder folder;
};

TEST_F(SplitManager, SplitFilesTogetherHoldEverySampleAndAreAllFinishedAtClose) {
  const auto path = folder.File("clip.mp4");
  UMC::CMP4MuxerExMan manager;
  // Naming style 1 gives "clip-01.mp4", "clip-02.mp4" and so on, with two digits at least. The
  // default style 0 gives "clip(1).mp4", as the next test expects.
  const Split split = MuxAll(manager, path, 40, UMC::kMp4ReservedSpace, 1);
  ASSERT_EQ(split.firstFailure, UMC::UMC_OK);
  EXPECT_EQ(split.close, UMC::UMC_OK);
  ASSERT_GE(split.files, 2u);
  int packets = 0;
  for (std::size_t file = 0; file < split.files; ++file) {
    const auto name =
        file == 0 ? path : folder.File("clip-" + std::string(file < 10 ? "0" : "") + std::to_string(file) + ".mp4");
    const int count = PacketCount(name);
    ASSERT_GT(count, 0) << name;
    packets += count;
  }
  // The sum over the files equals the number of source units, so a split neither loses a sample
  // nor writes one twice.
  EXPECT_EQ(packets, static_cast<int>(GeneratedTransportStreamUnits().size()));

  // Opened, then each further file named and opened; all closed at the end.
  std::vector<std::uint32_t> kinds;
  for (const Event& event : recorded) kinds.push_back(event.kind);
  // The kinds are 0 for a file opened, 5 for a further file named, 1 and 3 for the start and end
  // of closing a file, and 4 for the end of the whole run.
  std::vector<std::uint32_t> expected{0};
  for (std::size_t file = 1; file < split.files; ++file) expected.insert(expected.end(), {5, 0});
  for (std::size_t file = 0; file < split.files; ++file) expected.insert(expected.end(), {1, 3});
  expected.push_back(4);
  EXPECT_EQ(kinds, expected);
  // Steps back over the final record and two records a file. With 3 files there are 1 + 4 + 6 + 1
  // = 12 records, and 12 - 1 - 6 = 5 is the first one of kind 1. Its a is the file's index and its
  // b the number of files.
  const std::size_t firstClose = expected.size() - 1 - 2 * split.files;
  EXPECT_EQ(recorded[firstClose].a, 0u);
  EXPECT_EQ(recorded[firstClose].b, split.files);
  EXPECT_EQ(recorded.back().path, platform::WideFromPath(path));
}

TEST_F(SplitManager, WithCloseAtSplitEachFileIsFinishedAtItsSplit) {
  const auto path = folder.File("clip.mp4");
  UMC::CMP4MuxerExMan manager;
  const Split split = MuxAll(manager, path, 40, UMC::kMp4ReservedSpace | UMC::kMp4CloseAtSplit);
  ASSERT_EQ(split.firstFailure, UMC::UMC_OK);
  ASSERT_GE(split.files, 2u);
  ASSERT_GE(recorded.size(), 5u);
  EXPECT_EQ(recorded[1].kind, 1u) << "closing of the first file comes at the split";
  EXPECT_EQ(recorded[1].a, 0u);
  // The second file does not exist yet at this point, so the count in b is 1.
  EXPECT_EQ(recorded[1].b, 1u);
  EXPECT_EQ(recorded[2].kind, 3u);
  EXPECT_EQ(recorded[3].kind, 5u);
  EXPECT_GT(PacketCount(folder.File("clip(1).mp4")), 0);
}

TEST_F(SplitManager, NoSplitFlagKeepsOneFileWhateverTheSize) {
  UMC::CMP4MuxerExMan manager;
  // A limit of 1 KiB would force a split almost at once, so a single file shows that the flag
  // overrides the size.
  const Split split = MuxAll(manager, folder.File("clip.mp4"), 1, UMC::kMp4ReservedSpace | UMC::kMp4NoSplit);
  EXPECT_EQ(split.firstFailure, UMC::UMC_OK);
  EXPECT_EQ(split.files, 1u);
  EXPECT_EQ(PacketCount(folder.File("clip.mp4")), static_cast<int>(GeneratedTransportStreamUnits().size()));
}

TEST_F(SplitManager, ASplitThatCannotMakeItsFileIsTheResultOfThePutThatCausedIt) {
  NoFurtherFiles manager;
  const Split split = MuxAll(manager, folder.File("clip.mp4"), 40, UMC::kMp4ReservedSpace);
  // The failure has to surface from a put, because the split happens inside one. The file count
  // stays 1, as the refused file is not counted.
  EXPECT_EQ(split.firstFailure, UMC::UMC_ERR_FAILED);
  EXPECT_EQ(split.files, 1u);
  EXPECT_GT(PacketCount(folder.File("clip.mp4")), 0) << "the file before the split stays complete";
}

}  // namespace
