/*
 * Muxes demuxed transport stream units into MP4 files with MP4MuxerEx and lets other programs
 * (ffmpeg, ffprobe, AtomicParsley, mediainfo) read them back. Mux is the common path: it sets up
 * writer, tracks and parameters, feeds the units in order, ends both tracks and closes muxer and
 * writer, and returns the statuses and the progress reports. The tests then compare box order,
 * packet counts, times and picture checksums with those of the source. A Layout picks where the
 * movie box goes and how its room is found, and most tests differ in little more than that.
 * Progress reports reach the result through a global pointer, so one Mux runs at a time.
 */
#include <gtest/gtest.h>

#include <sys/statvfs.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "H264Decoding.h"
#include "SmallFileSystem.h"
#include "TransportStreamUnits.h"
#include "ZemMuxer/mp4muxer/MP4MuxerEx.h"
#include "ZemMuxer/utilities/H264FrameType.h"
#include "ZemMuxer/writers/CFileCacheWriter.h"
#include "platform/text/Utf.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"
#include "support/WholeFile.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// flags, extraFlags and expectedFrames go unchanged into the muxer's parameters. In the tests that
// reserve space, 200 expected frames leave room enough for the movie box and 2 do not.
struct Layout {
  const char* name;
  std::uint32_t flags;
  std::uint32_t extraFlags;
  std::uint32_t expectedFrames;
};

// putStatus keeps the first failed put and closeStatus the result of the muxer's Close.
// progressKiB is the total named by the latest progress report.
struct Muxed {
  UMC::Status putStatus = UMC::UMC_OK;
  UMC::Status closeStatus = UMC::UMC_OK;
  std::vector<std::uint32_t> progressBlocks;
  std::uint32_t progressKiB = 0;
};

// The callback is given the record and nothing else, so Mux leaves the address of its result here
// for it.
Muxed* progressSink = nullptr;
// Only records of kind 2 count; there a is the number of the block copied and b the size of the
// whole in KiB.
void RecordProgress(const UMC::MP4MuxStatusRecord* record) {
  if (record->kind != 2 || progressSink == nullptr) return;
  progressSink->progressBlocks.push_back(record->a);
  progressSink->progressKiB = record->b;
}

// Every unit of the stream through PutVideoData/PutAudioData into path.
UMC::sVideoStreamInfo H264Description() {
  // CarriesTheVideoOfOtherEncoders starts from this description and overwrites stream type, sizes
  // and aspect.
  UMC::sVideoStreamInfo video;
  video.codedWidth = 320;
  video.codedHeight = 240;
  video.frameRate = 25;
  video.streamType = 384;
  video.streamSubtype = 2;
  video.bitrate = 1000000;
  return video;
}

// A cache writer that refuses to write a movie box.
class MovieRefusingWriter final : public UMC::CFileCacheWriter {
 public:
  // A box has its size in bytes 0 to 3 and its type in bytes 4 to 7, so a write that begins with a
  // movie box is recognised by its second four bytes. Shorter writes are passed on before those
  // bytes would be read. A refusal sets size to 0, as nothing was written.
  UMC::Status PutData(const void* data, std::int64_t& size) override {
    if (size >= 8 && std::memcmp(static_cast<const char*>(data) + 4, "moov", 4) == 0) {
      size = 0;
      return UMC::UMC_ERR_FAILED;
    }
    return CFileCacheWriter::PutData(data, size);
  }
};

Muxed Mux(const std::vector<StreamUnit>& units, const std::string& path, const Layout& layout,
          const std::vector<std::pair<double, std::wstring>>& chapters = {}, std::uint64_t mediaDataLimit = 0,
          UMC::sVideoStreamInfo video = H264Description(), bool refuseMovie = false) {
  Muxed result;
  UMC::FileWriterParams writerParams;
  writerParams.fileName = platform::Utf8ToWide(path);
  UMC::CFileCacheWriter plainWriter;
  MovieRefusingWriter refusingWriter;
  // Only the chosen writer is initialised and used. PutData is virtual, so the refusing version
  // runs through this base reference too.
  UMC::CFileCacheWriter& writer = refuseMovie ? refusingWriter : plainWriter;
  if (writer.Init(&writerParams) != UMC::UMC_OK) return {UMC::UMC_ERR_FAILED, UMC::UMC_ERR_FAILED, {}};

  UMC::sAudioStreamInfo audio;
  audio.channels = 1;
  audio.samplingRate = 48000;
  audio.bitsPerSample = 16;
  audio.streamType = 0x800;
  audio.bitrate = 128000;
  // PutEndOfStream below is called with the indices of this array, 0 for video and 1 for audio,
  // while PutVideoData and PutAudioData are both given 0.
  UMC::TrackParams tracks[2];
  tracks[0].type = UMC::VIDEO_TRACK;
  tracks[0].videoInfo = &video;
  tracks[0].bufferParams.preferredInputSize = 200000;
  tracks[0].bufferParams.numberOfFrames = 8;
  tracks[1].type = UMC::AUDIO_TRACK;
  tracks[1].audioInfo = &audio;
  tracks[1].bufferParams.preferredInputSize = 20000;
  tracks[1].bufferParams.numberOfFrames = 8;

  UMC::MP4MuxerExParams params;
  params.systemType = UMC::MP4_ATOM_STREAM;
  params.flags = layout.flags;
  params.extraFlags = layout.extraFlags;
  params.expectedFrameCount = layout.expectedFrames;
  params.trackCount = 2;
  params.tracks = tracks;
  params.dataWriter = &writer;
  params.outputPath = writerParams.fileName;
  params.statusCallback = &RecordProgress;
  progressSink = &result;

  // Declared after the writer, the tracks and the stream descriptions it is given pointers to, so
  // it is destroyed before them.
  UMC::MP4MuxerEx muxer;
  // 90000 is the clock rate of transport stream time stamps, so the source's times are whole
  // ticks: a picture at 25 per second lasts 3600.
  muxer.SetTimeScale(90000);
  // 0 means that the muxer's own limit stays in force.
  if (mediaDataLimit != 0) muxer.SetMediaDataLimit(mediaDataLimit);
  // An error code other than that for the writer, so a failed test shows which of the two could
  // not start.
  if (muxer.Init(&params) != UMC::UMC_OK) return {UMC::UMC_ERR_INIT, UMC::UMC_ERR_INIT, {}};
  for (const auto& [seconds, title] : chapters) muxer.SetChapter(seconds, title);
  // Needs at least one unit, which the callers check. Both tracks lose the same start time, so the
  // offset between sound and picture survives.
  const double start = units.front().decodingTime;
  for (const StreamUnit& unit : units) {
    // The copy lasts for one round of the loop, so the muxer must be done with the buffer, or have
    // its own copy, when the put returns.
    Bytes bytes = unit.data;
    UMC::MediaData sample;
    sample.AttachBuffer(bytes.data(), bytes.size());
    sample.SetDataSize(bytes.size());
    sample.SetTimes(unit.presentationTime - start, unit.decodingTime - start);
    const UMC::Status status =
        unit.track == UnitTrack::Video ? muxer.PutVideoData(&sample, 0) : muxer.PutAudioData(&sample, 0);
    // Later units are still fed after a failure, but only the first failure is kept.
    if (status != UMC::UMC_OK && result.putStatus == UMC::UMC_OK) result.putStatus = status;
  }
  // Both tracks end before the flush, and the writer closes last because the muxer's Close still
  // writes, the movie box among other things.
  muxer.PutEndOfStream(0);
  muxer.PutEndOfStream(1);
  muxer.Flush();
  result.closeStatus = muxer.Close();
  writer.Close();
  // result is about to be handed over, so no later report may go to its address.
  progressSink = nullptr;
  return result;
}

std::vector<std::string> FrameChecksums(const std::string& path) {
  // Passthrough stops ffmpeg from repeating or dropping pictures to even out the frame rate, which
  // would change the number of checksums.
  const ProgramResult result = RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-map", "0:v", "-fps_mode",
                                           "passthrough", "-f", "framemd5", "-"});
  std::vector<std::string> checksums;
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    // Lines with # are headers. In the others the checksum is the last field: the text after the
    // last comma, less its leading blanks.
    if (!line.empty() && line[0] != '#')
      checksums.push_back(line.substr(line.find_first_not_of(' ', line.rfind(',') + 1)));
  }
  return checksums;
}

// ffprobe's packets of one stream: sizes.
std::vector<unsigned> PacketSizes(const std::string& path, const char* stream) {
  const ProgramResult result = RunProgram(
      {"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries", "packet=size", "-of", "csv=p=0", path});
  std::vector<unsigned> sizes;
  std::istringstream lines(result.output);
  // stoul reads the digits at the front of the line and throws if there are none, so an unexpected
  // answer does not pass as a size.
  for (std::string line; std::getline(lines, line);) sizes.push_back(static_cast<unsigned>(std::stoul(line)));
  return sizes;
}

// ffprobe's presentation and decode times of one stream, each less the
// first packet's.
std::vector<std::pair<double, double>> RelativeTimes(const std::string& path, const char* stream) {
  const ProgramResult result = RunProgram({"ffprobe", "-v", "error", "-select_streams", stream, "-show_entries",
                                           "packet=pts_time,dts_time", "-of", "csv=p=0", path});
  std::vector<std::pair<double, double>> times;
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);) {
    double pts = 0;
    double dts = 0;
    // A packet without one of its times is printed as N/A and gets no entry, which later shows as
    // a difference in length.
    if (std::sscanf(line.c_str(), "%lf,%lf", &pts, &dts) == 2) times.emplace_back(pts, dts);
  }
  // From last to first, because entry 0 is the base and must be changed last. With 1.40 and 1.44,
  // entry 1 becomes 0.04 and then entry 0 becomes 0; forwards, the base would be 0 before entry 1
  // used it. Presentation and decode times each lose their own base, so a constant distance
  // between the two is not compared. An empty list is left alone.
  for (std::size_t i = times.size(); i-- > 0;) {
    times[i].first -= times[0].first;
    times[i].second -= times[0].second;
  }
  return times;
}

// The same of the source's units.
std::vector<std::pair<double, double>> RelativeTimes(const std::vector<StreamUnit>& units, UnitTrack track) {
  std::vector<std::pair<double, double>> times;
  for (const StreamUnit& unit : units) {
    if (unit.track == track) times.emplace_back(unit.presentationTime, unit.decodingTime);
  }
  // The base goes last here too.
  for (std::size_t i = times.size(); i-- > 0;) {
    times[i].first -= times[0].first;
    times[i].second -= times[0].second;
  }
  return times;
}

// The tolerance of 0.1 ms is nine ticks of a 90 kHz clock, enough for the six decimals ffprobe
// prints and far below the 40 ms of a picture.
bool SameTimes(const std::vector<std::pair<double, double>>& a, const std::vector<std::pair<double, double>>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::abs(a[i].first - b[i].first) > 1e-4 || std::abs(a[i].second - b[i].second) > 1e-4) return false;
  }
  return true;
}

// Gives the box types in file order with a blank between them, such as "ftyp mdat moov". A box is
// listed once its 8-byte header is there, even if the file ends inside it.
std::string TopLevelBoxes(const std::string& path) {
  const std::string file = ReadWholeFile(path);
  std::string order;
  for (std::size_t at = 0; at + 8 <= file.size();) {
    // The bytes go through unsigned char because a plain char of 0x80 or more could be negative
    // and would spoil the sum.
    std::uint64_t size = (std::uint64_t{static_cast<unsigned char>(file[at])} << 24) |
                         (std::uint64_t{static_cast<unsigned char>(file[at + 1])} << 16) |
                         (std::uint64_t{static_cast<unsigned char>(file[at + 2])} << 8) |
                         static_cast<unsigned char>(file[at + 3]);
    // A size of 1 means that the real size follows the type as eight bytes, so such a header takes
    // 16 bytes instead of 8.
    if (size == 1 && at + 16 <= file.size()) {
      size = 0;
      for (int i = 0; i < 8; ++i) size = (size << 8) | static_cast<unsigned char>(file[at + 8 + i]);
    }
    if (!order.empty()) order += ' ';
    order += file.substr(at + 4, 4);
    // A size of 0, which means up to the end of the file, or any other below 8 would not lead past
    // the header. The type is already listed, so the walk ends here.
    if (size < 8) break;
    at += size;
  }
  return order;
}

TEST(MP4MuxerEx, WritesEveryLayoutSoThatPeersReadTheSource) {
  const std::vector<StreamUnit>& units = GeneratedTransportStreamUnits();
  ASSERT_FALSE(units.empty()) << "ffmpeg could not make the stream";
  std::vector<Bytes> video;
  std::size_t audioUnits = 0;
  for (const StreamUnit& unit : units) {
    if (unit.track == UnitTrack::Video) video.push_back(unit.data);
    audioUnits += unit.track == UnitTrack::Audio;
  }
  std::vector<std::string> expected = DecodedPictureChecksums(video, {});
  // Keeps what follows the first blank, as FrameChecksums gives the bare checksum. Without a
  // blank, npos + 1 is 0 and the text stays whole.
  for (std::string& checksum : expected) checksum = checksum.substr(checksum.find(' ') + 1);
  struct Case {
    Layout layout;
    std::string boxes;
  };
  // The box order shows the way taken. Reserved space that suffices leaves a skip box behind the
  // movie box for the unused rest; space for 2 frames is too small, so the file is rewritten with
  // the media data straight after the movie box. The last two cases keep the order of the first
  // and must merely stay readable.
  const Case cases[] = {
      {{"moov at the end", 0, 0, 0}, "ftyp mdat moov"},
      {{"temporary file", 0x100, 0, 0}, "ftyp moov free mdat"},
      {{"reserved space that fits", 0x100, 0x1, 200}, "ftyp moov skip free mdat"},
      {{"reserved space rewritten", 0x100, 0x1, 2}, "ftyp moov mdat"},
      {{"64-bit media headers", 0, 0x100, 0}, "ftyp mdat moov"},
      {{"look-ahead buffers", 0, 0x80, 0}, "ftyp mdat moov"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout.name);
    const TemporaryFolder folder;
    // Umlauts and Japanese characters take the path through the conversion from UTF-8 to wide
    // characters and into the file system.
    const std::string path = folder.File("Müller 山田.mp4").string();
    const Muxed muxed = Mux(units, path, c.layout);
    EXPECT_EQ(muxed.putStatus, UMC::UMC_OK);
    ASSERT_EQ(muxed.closeStatus, UMC::UMC_OK);
    EXPECT_EQ(TopLevelBoxes(path), c.boxes);
    EXPECT_EQ(PacketSizes(path, "v").size(), video.size());
    EXPECT_EQ(PacketSizes(path, "a").size(), audioUnits);
    EXPECT_EQ(FrameChecksums(path), expected);
    EXPECT_TRUE(SameTimes(RelativeTimes(path, "v"), RelativeTimes(units, UnitTrack::Video)));
    const auto audioTimes = RelativeTimes(units, UnitTrack::Audio);
    auto ourAudio = RelativeTimes(path, "a");
    EXPECT_EQ(ourAudio.size(), audioTimes.size());
    // A difference in the number of packets does not stop the test, so the loop keeps to the
    // shorter list.
    for (std::size_t i = 0; i < std::min(ourAudio.size(), audioTimes.size()); ++i) {
      EXPECT_NEAR(ourAudio[i].first, audioTimes[i].first, 1e-4) << "audio packet " << i;
    }
    // With -T AtomicParsley prints the tree of boxes, so it has to walk through all of them as a
    // second reader.
    const ProgramResult parsley = RunProgram({"AtomicParsley", path, "-T"});
    EXPECT_EQ(parsley.exitCode, 0) << parsley.errors;
    // The copies of the temporary file and of the rewrite report each 1 MiB
    // block in order, up to the whole.
    const bool copies = c.layout.flags != 0 && c.layout.expectedFrames != 200;
    // Of the cases with flags set, only the one with 200 expected frames gets by without a copy.
    // The cases without flags write their movie box at the end and copy nothing.
    EXPECT_EQ(muxed.progressBlocks.empty(), !copies);
    for (std::size_t i = 0; i < muxed.progressBlocks.size(); ++i) EXPECT_EQ(muxed.progressBlocks[i], i);
    if (copies) {
      // Rounded up to whole blocks: 2500 KiB give (2500 + 1023) / 1024 = 3 reports.
      EXPECT_EQ(muxed.progressBlocks.size(), (muxed.progressKiB + 1023) / 1024);
    }
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) entries += entry.exists();
    EXPECT_EQ(entries, 1u);  // no temporary file left behind
  }
}

std::vector<Bytes> VideoUnits(const std::vector<StreamUnit>& units) {
  std::vector<Bytes> video;
  for (const StreamUnit& unit : units) {
    if (unit.track == UnitTrack::Video) video.push_back(unit.data);
  }
  return video;
}

std::vector<std::string> SourceChecksums(const std::vector<Bytes>& video) {
  std::vector<std::string> checksums = DecodedPictureChecksums(video, {});
  for (std::string& checksum : checksums) checksum = checksum.substr(checksum.find(' ') + 1);
  return checksums;
}

// With the 32-bit limit lowered, the media data passes it: the moov-at-end
// layout closes its media-data box and starts another, the other layouts
// turn free box and media-data header into one 64-bit header, and every
// media track takes 64-bit chunk offsets.
TEST(MP4MuxerEx, PassesThe32BitLimitInEveryLayout) {
  const std::vector<StreamUnit>& units = GeneratedTransportStreamUnits();
  ASSERT_FALSE(units.empty()) << "ffmpeg could not make the stream";
  const std::vector<std::string> expected = SourceChecksums(VideoUnits(units));
  struct Case {
    Layout layout;
    std::string boxesStart;
  };
  // Only the start of the box order is given, since how many media-data boxes follow in the first
  // case depends on the length of the stream. In the second and third cases the free box is gone:
  // its 8 bytes and the 8 of the plain header make the 16 that a 64-bit header needs.
  const Case cases[] = {
      {{"moov at the end", 0, 0, 0}, "ftyp mdat mdat"},
      {{"temporary file", 0x100, 0, 0}, "ftyp moov mdat"},
      {{"reserved space that fits", 0x100, 0x1, 200}, "ftyp moov skip mdat"},
      {{"reserved space rewritten", 0x100, 0x1, 2}, "ftyp moov mdat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout.name);
    const TemporaryFolder folder;
    const std::string path = folder.File("limit.mp4").string();
    // A limit of 100000 bytes makes a short stream cross it, where the real one would need a file
    // of gigabytes.
    ASSERT_EQ(Mux(units, path, c.layout, {}, 100000).closeStatus, UMC::UMC_OK);
    const std::string boxes = TopLevelBoxes(path);
    // Searching backwards from position 0 can match only at the start, so this asks whether boxes
    // begins with boxesStart.
    EXPECT_EQ(boxes.rfind(c.boxesStart, 0), 0u) << boxes;
    EXPECT_EQ(FrameChecksums(path), expected);
    const ProgramResult parsley = RunProgram({"AtomicParsley", path, "-T"});
    // co64 is the table of 64-bit chunk offsets; with 32-bit offsets the tree would show stco
    // instead.
    EXPECT_NE(parsley.output.find("Atom co64"), std::string::npos);
  }
}

TEST(MP4MuxerEx, DropsPicturesBeforeTheFirstIPicture) {
  const std::vector<StreamUnit>& all = GeneratedTransportStreamUnits();
  ASSERT_FALSE(all.empty()) << "ffmpeg could not make the stream";
  // The stream without its first picture starts with P and B pictures.
  std::vector<StreamUnit> units;
  bool skipped = false;
  for (const StreamUnit& unit : all) {
    // Only the first video unit is left out; the sound around it stays, so the audio track begins
    // before the video.
    if (unit.track == UnitTrack::Video && !skipped) {
      skipped = true;
      continue;
    }
    units.push_back(unit);
  }
  std::vector<Bytes> video = VideoUnits(units);
  std::size_t firstKey = 0;
  while (firstKey < video.size() && UMC::ClassifyH264Frame(video[firstKey]) != UMC::I_PICTURE) ++firstKey;
  ASSERT_LT(firstKey, video.size());
  ASSERT_GT(firstKey, 0u);
  const TemporaryFolder folder;
  const std::string path = folder.File("late.mp4").string();
  ASSERT_EQ(Mux(units, path, {"moov at the end", 0, 0, 0}).closeStatus, UMC::UMC_OK);
  video.erase(video.begin(), video.begin() + static_cast<std::ptrdiff_t>(firstKey));
  EXPECT_EQ(PacketSizes(path, "v").size(), video.size());
  // The video now starts later than the sound: its edit list shows every
  // picture, the last ones included.
  EXPECT_EQ(FrameChecksums(path), SourceChecksums(video));
}

TEST(MP4MuxerEx, WritesChaptersAsATextTrackAndAList) {
  const std::vector<StreamUnit>& units = GeneratedTransportStreamUnits();
  ASSERT_FALSE(units.empty()) << "ffmpeg could not make the stream";
  struct Case {
    const char* name;
    std::vector<std::pair<double, std::wstring>> chapters;
    std::vector<std::string> titles;  // as ffprobe reads them back
  };
  // Without a chapter at 0 one is put there, so the two given titles move to places 2 and 3. A
  // chapter without title is named after its place, hence "Chapter 1" for the added one and
  // "Chapter 3" for the empty one.
  const Case cases[] = {
      {"none", {}, {}},
      {"three titles beyond ASCII",
       {{0, L"Anfang Müller"}, {1.5, L"山田"}, {2.5, L"Ωmega"}},
       {"Anfang Müller", "山田", "Ωmega"}},
      {"none at 0, one without title", {{1, L"Zweiter"}, {2, L""}}, {"Chapter 1", "Zweiter", "Chapter 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TemporaryFolder folder;
    const std::string path = folder.File("chapters.mp4").string();
    // 0x1 with 200 expected frames is the reserved space of the earlier tests; the bits 0x10 and
    // 0x20 are set in this test alone.
    ASSERT_EQ(Mux(units, path, {"reserved space", 0x100, 0x1 | 0x10 | 0x20, 200}, c.chapters).closeStatus, UMC::UMC_OK);
    const ProgramResult probe =
        RunProgram({"ffprobe", "-v", "error", "-show_entries", "chapter_tags=title", "-of", "csv=p=0", path});
    ASSERT_EQ(probe.exitCode, 0) << probe.errors;
    std::vector<std::string> titles;
    std::istringstream lines(probe.output);
    for (std::string line; std::getline(lines, line);) titles.push_back(line);
    EXPECT_EQ(titles, c.titles);
    const ProgramResult info = RunProgram({"mediainfo", path});
    ASSERT_EQ(info.exitCode, 0);
    // A second reader has to find the same titles, whichever of the two chapter forms it uses.
    for (const std::string& title : c.titles) EXPECT_NE(info.output.find(title), std::string::npos) << title;
    // The additional text track must not cost the video any pictures; here their number is enough.
    EXPECT_EQ(FrameChecksums(path).size(), VideoUnits(units).size());
  }
}

// The rewrite of a movie box too large for its room finds too little space
// for the copy: the output keeps its media data and gets its movie box at
// the end, and no temporary file stays.
int RewriteOnFullFileSystem(const std::filesystem::path& folder, const std::vector<StreamUnit>& units) {
  // The number returned names the step that failed: 2 and 3 for the preparation, 4 to 7 for the
  // output, 0 for success.
  std::uint64_t bytes = 0;
  for (const StreamUnit& unit : units) bytes += unit.data.size();
  struct statvfs space {};
  if (statvfs(folder.c_str(), &space) != 0) return 2;
  const std::uint64_t free = std::uint64_t{space.f_bavail} * space.f_frsize;
  // Room for one output with a quarter to spare, but not for a second copy. For 400000 bytes of
  // units it keeps 400000 + 100000 + 65536 = 565536, so about 165000 are left when the rewrite
  // wants another 400000.
  const std::uint64_t keep = bytes + bytes / 4 + 65536;
  // This also keeps the unsigned subtraction below from wrapping.
  if (keep >= free) return 3;
  // The temporary stream closes with this statement, so the filler takes its space before the
  // muxer starts.
  std::ofstream(folder / "filler", std::ios::binary) << std::string(free - keep, 'f');
  const std::string path = (folder / "full.mp4").string();
  const Muxed muxed = Mux(units, path, {"reserved space rewritten", 0x100, 0x1, 2});
  if (muxed.closeStatus != UMC::UMC_OK) return 4;
  // The room reserved at the front remains as a skip box, since the movie box did not fit there
  // and went to the end.
  if (TopLevelBoxes(path) != "ftyp skip free mdat moov") return 5;
  if (FrameChecksums(path).size() != VideoUnits(units).size()) return 6;
  std::size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) entries += entry.exists();
  // The filler and the output; a third entry would be a temporary file left behind.
  return entries == 2 ? 0 : 7;
}

TEST(MP4MuxerEx, AFailedRewriteKeepsAPlayableOutput) {
  const std::vector<StreamUnit>& units = GeneratedTransportStreamUnits();
  ASSERT_FALSE(units.empty()) << "ffmpeg could not make the stream";
  const TemporaryFolder folder;
  const int result = RunOnSmallFileSystem(folder.Path(), [&] { return RewriteOnFullFileSystem(folder.Path(), units); });
  // Private mounts are not permitted on every system, and there the test is skipped, not failed.
  if (result == kNoPrivateMountNamespace) GTEST_SKIP() << "no private mount namespace here";
  EXPECT_EQ(result, 0);
}

TEST(MP4MuxerEx, CarriesTheVideoOfOtherEncoders) {
  struct Case {
    const char* name;
    std::vector<std::string> video;  // ffmpeg's video options
    std::int32_t streamType;
    int width, height, codedHeight;
    std::uint32_t aspectHorizontal, aspectVertical;
  };
  // The coded height is a multiple of 16: 1080 is 67.5 macroblocks, so 68 are coded, which gives
  // 1088. The file must still report 1080. Pixels of 4:3 make 1440 columns as wide as 1920 square
  // ones.
  const Case cases[] = {
      {"H.264 without B pictures", {"-c:v", "libx264", "-bf", "0"}, 384, 320, 240, 240, 1, 1},
      {"H.264 1440x1080 with 4:3 pixels",
       {"-vf", "scale=1440:1080,setsar=4/3", "-c:v", "libx264", "-preset", "ultrafast"},
       384,
       1440,
       1080,
       1088,
       4,
       3},
      {"MPEG-4 part 2", {"-c:v", "mpeg4", "-bf", "1"}, 20, 320, 240, 240, 1, 1},
      {"MPEG-2 video", {"-c:v", "mpeg2video"}, 18, 320, 240, 240, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TemporaryFolder folder;
    const std::string source = folder.File("source.ts").string();
    std::vector<std::string> arguments{"-f", "lavfi", "-i", "testsrc2=duration=2:size=320x240:rate=25",
                                       "-f", "lavfi", "-i", "sine=frequency=440:duration=2:sample_rate=48000"};
    // The case's options follow both inputs, so ffmpeg applies them to the output, filters
    // included.
    arguments.insert(arguments.end(), c.video.begin(), c.video.end());
    arguments.insert(arguments.end(), {"-g", "12", "-c:a", "aac", "-f", "mpegts", source});
    ASSERT_TRUE(RunFfmpeg(arguments));
    const std::vector<StreamUnit> units = DemuxUnits(source);
    ASSERT_FALSE(units.empty());
    UMC::sVideoStreamInfo video = H264Description();
    video.streamType = c.streamType;
    video.codedWidth = c.width;
    video.codedHeight = c.codedHeight;
    video.displayWidth = c.width;
    video.displayHeight = c.height;
    video.aspectHorizontal = c.aspectHorizontal;
    video.aspectVertical = c.aspectVertical;
    const std::string path = folder.File("out.mp4").string();
    ASSERT_EQ(Mux(units, path, {"temporary file", 0x100, 0, 0}, {}, 0, video).closeStatus, UMC::UMC_OK);
    // The first MPEG-2 unit becomes the decoder configuration, from which
    // the peer still shows its picture.
    EXPECT_EQ(FrameChecksums(path), FrameChecksums(source));
    const ProgramResult probe = RunProgram({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                                            "stream=width,height,sample_aspect_ratio", "-of", "csv=p=0", path});
    const std::string expectedShape = std::to_string(c.width) + "," + std::to_string(c.height) + "," +
                                      std::to_string(c.aspectHorizontal) + ":" + std::to_string(c.aspectVertical);
    // Only the front of the answer is compared, such as "1440,1080,4:3", which leaves out the line
    // end.
    EXPECT_EQ(probe.output.substr(0, expectedShape.size()), expectedShape);
  }
}

// A movie fragment starts at an I picture once the video track holds more
// than 10 samples; the file's last samples make the last fragment.
TEST(MP4MuxerEx, WritesMovieFragmentsAtKeyPictures) {
  const TemporaryFolder folder;
  const std::string source = folder.File("source.ts").string();
  // Without B pictures and with a key picture at least every 15, each full group has more than 10
  // samples, so each later key picture after such a group can start a fragment.
  ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i", "testsrc2=duration=3:size=320x240:rate=25", "-f", "lavfi", "-i",
                         "sine=frequency=440:duration=3:sample_rate=48000", "-c:v", "libx264", "-bf", "0", "-g", "15",
                         "-c:a", "aac", "-f", "mpegts", source}));
  const std::vector<StreamUnit> units = DemuxUnits(source);
  ASSERT_FALSE(units.empty());
  const std::string path = folder.File("fragments.mp4").string();
  ASSERT_EQ(Mux(units, path, {"fragments at key pictures", 0x100 | 0x40, 0, 0}).closeStatus, UMC::UMC_OK);
  const std::string boxes = TopLevelBoxes(path);
  // The first group sits in the ordinary media-data box behind the movie box; each fragment after
  // it is a moof with its own mdat. More pairs may follow, so only the start is fixed.
  EXPECT_EQ(boxes.rfind("ftyp moov free mdat moof mdat moof mdat", 0), 0u) << boxes;
  EXPECT_EQ(boxes.substr(boxes.size() - 9), "moof mdat");
  EXPECT_EQ(PacketSizes(path, "v").size(), VideoUnits(units).size());
  EXPECT_EQ(FrameChecksums(path), FrameChecksums(source));
  const ProgramResult parsley = RunProgram({"AtomicParsley", path, "-T"});
  // mvex in the movie box announces that fragments follow, and trun lists the samples of one; a
  // reader needs both to find the later pictures.
  EXPECT_NE(parsley.output.find("Atom mvex"), std::string::npos);
  EXPECT_NE(parsley.output.find("Atom trun"), std::string::npos);
}

TEST(MP4MuxerEx, AFinishReportsItsFirstFailure) {
  const std::vector<StreamUnit>& units = GeneratedTransportStreamUnits();
  ASSERT_FALSE(units.empty()) << "ffmpeg could not make the stream";
  // The three layouts write their movie box at different moments of the finish, and in each of
  // them Close must still return the refusal after the remaining steps.
  for (const Layout& layout : {Layout{"moov at the end", 0, 0, 0}, Layout{"temporary file", 0x100, 0, 0},
                               Layout{"reserved space that fits", 0x100, 0x1, 200}}) {
    SCOPED_TRACE(layout.name);
    const TemporaryFolder folder;
    const std::string path = folder.File("refused.mp4").string();
    // The movie box is refused, the steps after it succeed.
    EXPECT_EQ(Mux(units, path, layout, {}, 0, H264Description(), true).closeStatus, UMC::UMC_ERR_FAILED);
  }
}

TEST(MP4MuxerEx, ARewriteLeavesOtherFilesOfTheFolderAlone) {
  const std::vector<StreamUnit>& units = GeneratedTransportStreamUnits();
  ASSERT_FALSE(units.empty()) << "ffmpeg could not make the stream";
  const TemporaryFolder folder;
  const std::string path = folder.File("clip.mp4").string();
  // The output's own name with .tmp is what a simple choice of temporary name would hit, so a file
  // of the user already stands there.
  std::ofstream(folder.File("clip.tmp"), std::ios::binary) << "the user's own file";
  ASSERT_EQ(Mux(units, path, {"reserved space rewritten", 0x100, 0x1, 2}).closeStatus, UMC::UMC_OK);
  // Shows that the rewrite did take place; without it the untouched clip.tmp would prove nothing.
  EXPECT_EQ(TopLevelBoxes(path), "ftyp moov mdat");
  EXPECT_EQ(ReadWholeFile(folder.File("clip.tmp").string()), "the user's own file");
  std::size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) entries += entry.exists();
  // clip.mp4 and clip.tmp, so the rewrite has also removed the file it worked with.
  EXPECT_EQ(entries, 2u);
}

}  // namespace
