/*
 * Writes a complete movie file from a generated stream and checks that independent tools read back
 * what was put in. Each unit passes through the video or audio adapter and is appended to mdat,
 * while its offset, size, times and sync state are collected in a Written per track. FillTables
 * turns those lists into the tables of the movie box, which is written last, because it depends on
 * every sample's place. The finished file is then compared with the collected values and with the
 * pictures decoded from the source units.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "BoxTree.h"
#include "H264Decoding.h"
#include "TransportStreamUnits.h"
#include "ZemMuxer/mp4/AudioSampleAdapter.h"
#include "ZemMuxer/mp4/AvcConfiguration.h"
#include "ZemMuxer/mp4/Mp4Boxes.h"
#include "ZemMuxer/mp4/SampleFlags.h"
#include "ZemMuxer/mp4/TrackDescription.h"
#include "ZemMuxer/mp4/VideoSampleAdapter.h"
#include "ZemMuxer/writers/CFileCacheWriter.h"
#include "platform/text/Utf.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"
#include "support/WholeFile.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr std::uint32_t kTimeScale = 90000;

std::uint64_t Position(UMC::DataWriter& writer) {
  std::uint32_t low = 0;
  std::uint32_t high = 0;
  writer.GetPosition(&low, &high);
  return (std::uint64_t{high} << 32) | low;
}

// PutData takes the count by reference, so it is compared again afterwards: a short write counts
// as a failure even when the status is OK.
bool Put(UMC::DataWriter& writer, const std::uint8_t* data, std::size_t size) {
  std::int64_t count = static_cast<std::int64_t>(size);
  return writer.PutData(data, count) == UMC::UMC_OK && count == static_cast<std::int64_t>(size);
}

// A time before the reference point gives a negative number that wraps in the unsigned result.
// FillTables only subtracts such values, so the wrap cancels out: from -1920 to 0 still gives
// 1920.
std::uint32_t Ticks(double seconds) { return static_cast<std::uint32_t>(std::llround(seconds * kTimeScale)); }

// Equal neighbours share one run: the deltas 1920, 1920, 1800 become {2, 1920}, {1, 1800}.
void AddRun(std::vector<UMC::MP4TimeToSampleRun>& runs, std::uint32_t delta) {
  if (!runs.empty() && runs.back().delta == delta) {
    ++runs.back().count;
  } else {
    runs.push_back({1, delta});
  }
}

// One track's samples as written: offsets, sizes, times in ticks.
struct Written {
  // The four lists from here to the offsets run in parallel, with one entry per sample in writing
  // order. The sync list is separate and holds sample numbers that count from 1.
  std::vector<std::uint32_t> decodeTimes;
  std::vector<std::uint32_t> presentationTimes;
  std::vector<std::uint32_t> sizes;
  std::vector<std::uint64_t> offsets;
  std::vector<std::uint32_t> syncSamples;
};

// Precondition: the track is freshly described, since runs and durations are added to what it
// holds, and there are two samples or more if there are any.
void FillTables(const Written& written, UMC::MP4TrackBoxes& track) {
  const std::size_t count = written.sizes.size();
  for (std::size_t i = 0; i < count; ++i) {
    // The last sample has no successor to measure against, so it takes the duration of the one
    // before. Decoding times 0, 1920, 3840 give three deltas of 1920 and a media duration of 5760.
    const std::uint32_t delta = i + 1 < count ? written.decodeTimes[i + 1] - written.decodeTimes[i]
                                              : written.decodeTimes[i] - written.decodeTimes[i - 1];
    AddRun(track.timeToSample, delta);
    track.mediaDuration += delta;
    const std::uint32_t offset = written.presentationTimes[i] - written.decodeTimes[i];
    if (!track.compositionOffsets.empty() && track.compositionOffsets.back().offset == offset) {
      ++track.compositionOffsets.back().count;
    } else {
      track.compositionOffsets.push_back({1, offset});
    }
  }
  // One run of offset 0 means that every sample is shown when it is decoded, so the table carries
  // nothing and is dropped.
  if (track.compositionOffsets.size() == 1 && track.compositionOffsets[0].offset == 0) track.compositionOffsets.clear();
  track.sampleSizes = written.sizes;
  track.chunkOffsets = written.offsets;
  track.syncSamples = written.syncSamples;
  track.trackDuration = track.mediaDuration;
  track.mediaTimeScale = kTimeScale;
  track.largeOffsets = true;
}

// Passthrough keeps ffmpeg from repeating or dropping pictures to even out the frame rate, so
// there is one checksum for each decoded picture.
std::vector<std::string> FrameChecksums(const std::string& path) {
  const ProgramResult result = RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:v", "-fps_mode",
                                           "passthrough", "-f", "framemd5", "-"});
  std::vector<std::string> checksums;
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    // Lines starting with # are headers. In the others the checksum is the last comma-separated
    // field, and the spaces padding it are skipped.
    if (!line.empty() && line[0] != '#')
      checksums.push_back(line.substr(line.find_first_not_of(' ', line.rfind(',') + 1)));
  }
  return checksums;
}

// The units of a generated stream, adapted and written as ftyp, mdat and a
// movie box with composition offsets, an edit list, audio, a chapter track,
// a chapter list and 64-bit chunk offsets, read back by ffprobe, ffmpeg and
// AtomicParsley.
TEST(Mp4File, ARepresentativeMovieIsReadByItsPeers) {
  const std::vector<StreamUnit>& units = GeneratedTransportStreamUnits();
  ASSERT_FALSE(units.empty()) << "ffmpeg could not make the stream";
  const TemporaryFolder folder;
  const std::string path = folder.File("movie.mp4").string();
  UMC::FileWriterParams params;
  params.fileName = platform::Utf8ToWide(path);
  UMC::CFileCacheWriter writer;
  ASSERT_EQ(writer.Init(&params), UMC::UMC_OK);
  ASSERT_EQ(UMC::Write_ftyp(writer), UMC::UMC_OK);
  const std::uint64_t mdat = Position(writer);
  // The four x bytes hold the place of the box size, which is known only after the last sample and
  // is filled in then.
  ASSERT_TRUE(Put(writer, reinterpret_cast<const std::uint8_t*>("xxxxmdat"), 8));

  UMC::VideoSampleAdapter video;
  UMC::AudioSampleAdapter audio;
  ASSERT_EQ(video.Init(384, false), UMC::UMC_OK);
  ASSERT_EQ(audio.Init(UMC::AudioSampleAdapter::kAacStreamType, false), UMC::UMC_OK);
  Written written[2];
  double firstTime[2] = {-1, -1};
  for (const StreamUnit& unit : units) {
    const int track = unit.track == UnitTrack::Video ? 0 : 1;
    // The adapters work on a writable copy, so the units stay unchanged for the picture comparison
    // at the end.
    Bytes bytes = unit.data;
    UMC::MediaData data;
    data.AttachBuffer(bytes.data(), bytes.size());
    data.SetDataSize(bytes.size());
    UMC::MediaData* sample = &data;
    ASSERT_EQ(track == 0 ? video.AdjustVideoData(sample) : audio.AdjustAudioData(data), UMC::UMC_OK);
    if (firstTime[track] < 0) firstTime[track] = unit.presentationTime;
    Written& into = written[track];
    into.offsets.push_back(Position(writer));
    into.sizes.push_back(static_cast<std::uint32_t>(sample->DataSize()));
    // Both tracks count from the first video presentation time. Separate zero points would lose
    // the distance between sound and picture.
    into.decodeTimes.push_back(Ticks(unit.decodingTime - firstTime[0]));
    into.presentationTimes.push_back(Ticks(unit.presentationTime - firstTime[0]));
    if ((sample->GetFlags() & UMC::kKeyFrameFlag) != 0) {
      // The size was pushed already, so the list's length is the number of this sample, counted
      // from 1.
      into.syncSamples.push_back(static_cast<std::uint32_t>(into.sizes.size()));
    }
    ASSERT_TRUE(Put(writer, sample->DataStart(), sample->DataSize()));
  }
  // The chapter samples: a 16-bit length, the title, an encd box.
  Written chapters;
  for (const std::string title : {"Start", "Müller 山田"}) {
    // The high length byte is fixed at 0, so a title must stay below 256 bytes. The length counts
    // UTF-8 bytes: the second title has 14, which makes a sample of 2 + 14 + 12 = 28 bytes.
    Bytes sample{0, static_cast<std::uint8_t>(title.size())};
    sample.insert(sample.end(), title.begin(), title.end());
    sample.insert(sample.end(), {0, 0, 0, 12, 'e', 'n', 'c', 'd', 0, 0, 1, 0});
    chapters.offsets.push_back(Position(writer));
    chapters.sizes.push_back(static_cast<std::uint32_t>(sample.size()));
    ASSERT_TRUE(Put(writer, sample.data(), sample.size()));
  }
  const std::uint64_t end = Position(writer);
  // The low half of the position is enough, as mdat directly follows the short ftyp box.
  ASSERT_EQ(writer.SetPosition(static_cast<std::uint32_t>(mdat), nullptr, UMC::SeekOrigin::Begin), UMC::UMC_OK);
  const auto mdatSize = static_cast<std::uint32_t>(end - mdat);
  const Bytes size{static_cast<std::uint8_t>(mdatSize >> 24), static_cast<std::uint8_t>(mdatSize >> 16),
                   static_cast<std::uint8_t>(mdatSize >> 8), static_cast<std::uint8_t>(mdatSize)};
  ASSERT_TRUE(Put(writer, size.data(), size.size()));
  // Back to the end, or the movie box would overwrite the samples.
  ASSERT_EQ(writer.SetPosition(0, nullptr, UMC::SeekOrigin::End), UMC::UMC_OK);

  UMC::MP4MovieBoxes movie;
  movie.timeScale = kTimeScale;
  movie.nextTrackId = 4;
  movie.creationTime = 3'800'000'000u;
  UMC::sVideoStreamInfo videoDescription;
  videoDescription.codedWidth = 320;
  videoDescription.codedHeight = 240;
  videoDescription.streamType = 384;
  videoDescription.streamSubtype = 2;
  movie.tracks.reserve(3);  // the references below stay valid
  UMC::MP4TrackBoxes& videoTrack = movie.tracks.emplace_back();
  UMC::DescribeVideoTrack(videoDescription, videoTrack);
  // Built only after the loop, when the adapter has gone through the units that carry the
  // parameter sets. The audio configuration below is likewise asked for after its samples.
  videoTrack.entry.configuration =
      BuildAvcConfiguration(video.SequenceParameterSets(), video.PictureParameterSets(), videoDescription);
  videoTrack.chapterTrackId = 3;
  FillTables(written[0], videoTrack);

  UMC::sAudioStreamInfo audioDescription;
  audioDescription.streamType = UMC::AudioSampleAdapter::kAacStreamType;
  UMC::MP4TrackBoxes& audioTrack = movie.tracks.emplace_back();
  UMC::DescribeAudioTrack(audioDescription, audioTrack);
  audioTrack.trackId = 2;
  audioTrack.entry.configuration = audio.Configuration();
  audioTrack.entry.channels = static_cast<std::uint16_t>(audio.Channels());
  audioTrack.entry.sampleSize = static_cast<std::uint16_t>(audio.SampleSize());
  audioTrack.entry.samplingRate = static_cast<std::uint32_t>(audio.SamplingRate());
  audioTrack.entry.bitrate = 128000;
  FillTables(written[1], audioTrack);
  audioTrack.startDelay = 900;  // the sound starts 10 ms late
  // The delay lengthens the track but not its media, so only the track duration grows.
  audioTrack.trackDuration += audioTrack.startDelay;
  movie.duration = std::max(videoTrack.trackDuration, audioTrack.trackDuration);

  UMC::MP4TrackBoxes& chapterTrack = movie.tracks.emplace_back();
  chapterTrack.kind = UMC::MP4TrackKind::Chapter;
  chapterTrack.trackId = 3;
  chapterTrack.entry.kind = UMC::MP4SampleEntryKind::Text;
  // There are 90 ticks in a millisecond, so 180000 ticks give 2000 ms, and the second chapter
  // lasts 500. The movie must run longer than 1500 ms, or the unsigned subtraction would wrap.
  const std::uint32_t movieMs = movie.duration / (kTimeScale / 1000);
  chapterTrack.timeToSample = {{1, 1500}, {1, movieMs - 1500}};
  chapterTrack.mediaDuration = chapterTrack.trackDuration = movieMs;
  chapterTrack.sampleSizes = chapters.sizes;
  chapterTrack.chunkOffsets = chapters.offsets;
  movie.writeChapterList = true;
  movie.chapterList = {{0, "Start"}, {1500, "Müller 山田"}};

  const std::uint64_t moovStart = Position(writer);
  ASSERT_EQ(UMC::Write_moov(writer, movie), UMC::UMC_OK);
  EXPECT_EQ(Position(writer) - moovStart, UMC::ComputeMovieSize(movie));
  // The writer caches, so the file is closed before anything reads it.
  ASSERT_EQ(writer.Close(), UMC::UMC_OK);

  const std::string file = ReadWholeFile(path);
  const BoxTree tree = ReadBoxTree(Bytes(file.begin(), file.end()));
  EXPECT_TRUE(tree.consistent);
  // Video and audio have 64-bit offsets; the chapter track keeps its stco, which is looked for in
  // the last check.
  EXPECT_EQ(tree.At("moov/trak/mdia/minf/stbl/co64").size(), 2u);

  const ProgramResult probe =
      RunProgram({"ffprobe", "-v", "error", "-show_entries",
                  "stream=codec_name:packet=stream_index,size:chapter=start_time", "-of", "csv=p=0", path});
  ASSERT_EQ(probe.exitCode, 0) << probe.errors;
  // At this log level ffprobe prints errors alone, so any text here is a complaint about the file.
  EXPECT_EQ(probe.errors, "");
  std::size_t packets[2] = {0, 0};
  bool sizesMatch = true;
  std::istringstream lines(probe.output);
  for (std::string line; std::getline(lines, line);) {
    int stream = -1;
    unsigned packetSize = 0;
    // Only packet lines match both numbers. A codec name fails at once, and a chapter time such as
    // 1.500000 stops at the point after one number. Packets of the chapter track are left out by
    // their stream index.
    if (std::sscanf(line.c_str(), "%d,%u", &stream, &packetSize) == 2 && (stream == 0 || stream == 1)) {
      const auto index = static_cast<std::size_t>(stream);
      // The count is checked before the size is looked up, so surplus packets make the test fail
      // without reading past the list.
      sizesMatch = sizesMatch && packets[index] < written[index].sizes.size() &&
                   packetSize == written[index].sizes[packets[index]];
      ++packets[index];
    }
  }
  EXPECT_EQ(packets[0], written[0].sizes.size());
  EXPECT_EQ(packets[1], written[1].sizes.size());
  EXPECT_TRUE(sizesMatch);
  EXPECT_NE(probe.output.find("h264"), std::string::npos);
  EXPECT_NE(probe.output.find("aac"), std::string::npos);
  EXPECT_NE(probe.output.find("1.500000"), std::string::npos) << probe.output;  // the second chapter

  const ProgramResult trace = RunProgram({"ffprobe", "-v", "trace", path});
  EXPECT_EQ(trace.exitCode, 0);
  // The pictures decode as the source's do.
  std::vector<Bytes> sourceUnits;
  for (const StreamUnit& unit : units) {
    if (unit.track == UnitTrack::Video) sourceUnits.push_back(unit.data);
  }
  std::vector<std::string> expected = DecodedPictureChecksums(sourceUnits, {});
  // Whatever stands before the first space is cut off, leaving the bare checksum that
  // FrameChecksums returns.
  for (std::string& checksum : expected) checksum = checksum.substr(checksum.find(' ') + 1);
  EXPECT_EQ(FrameChecksums(path), expected);

  const ProgramResult parsley = RunProgram({"AtomicParsley", path, "-T"});
  ASSERT_EQ(parsley.exitCode, 0) << parsley.errors;
  for (const char* atom : {"Atom ftyp", "Atom mdat", "Atom moov", "Atom mvhd", "Atom iods", "Atom tkhd", "Atom edts",
                           "Atom elst", "Atom tref", "Atom chap", "Atom avcC", "Atom pasp", "Atom esds", "Atom gmhd",
                           "Atom ctts", "Atom stss", "Atom co64", "Atom stco", "Atom udta", "Atom chpl"}) {
    EXPECT_NE(parsley.output.find(atom), std::string::npos) << atom;
  }
}

}  // namespace
