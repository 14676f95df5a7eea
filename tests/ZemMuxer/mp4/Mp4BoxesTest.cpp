/*
 * Builds movie and fragment descriptions in memory, writes them through a memory writer and checks
 * the resulting bytes. The track builders give small, regular tables, which the tests then alter
 * for the case at hand. Written turns a movie into bytes and holds the writer to the computed
 * size; ReadBoxTree then splits those bytes into boxes whose counts, sizes and contents are
 * compared with fixed values. Other tests check the track descriptions, the fragment offsets and
 * the skip box directly.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "BoxTree.h"
#include "ZemMuxer/mp4/Mp4Boxes.h"
#include "ZemMuxer/mp4/TrackDescription.h"
#include "ZemMuxer/writers/CMemWriter.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using UMC::MP4MovieBoxes;
using UMC::MP4TrackBoxes;

// Samples of 1000 bytes lie end to end from offset 32, one chunk each, so three samples give the
// offsets 32, 1032 and 2032. With 0 samples the size and offset tables are empty, but one time run
// of count 0 and the sync entry remain.
MP4TrackBoxes VideoTrack(std::uint32_t samples) {
  MP4TrackBoxes track;
  UMC::sVideoStreamInfo description;
  description.codedWidth = 320;
  description.codedHeight = 240;
  description.streamType = 384;
  description.streamSubtype = 2;
  UMC::DescribeVideoTrack(description, track);
  track.entry.configuration = {1, 0x42, 0xC0, 0x1E, 0xFF, 0xE0, 0};
  track.timeToSample = {{samples, 1920}};
  track.sampleSizes.assign(samples, 1000);
  for (std::uint32_t i = 0; i < samples; ++i) track.chunkOffsets.push_back(32 + i * 1000);
  track.syncSamples = {1};
  return track;
}

// Offsets start at 100000, well past the video samples: 25 of those end at 32 + 25000 = 25032.
MP4TrackBoxes AudioTrack(std::uint32_t samples) {
  MP4TrackBoxes track;
  UMC::sAudioStreamInfo description;
  description.channels = 2;
  description.bitsPerSample = 16;
  description.samplingRate = 44100;
  description.streamType = 0x800;
  UMC::DescribeAudioTrack(description, track);
  track.trackId = 2;
  track.entry.configuration = {0x12, 0x10};
  track.timeToSample = {{samples, 1024}};
  track.sampleSizes.assign(samples, 300);
  for (std::uint32_t i = 0; i < samples; ++i) track.chunkOffsets.push_back(100000 + i * 300);
  return track;
}

// The second offset follows from the first sample's size: 5000 + 20 = 5020.
MP4TrackBoxes ChapterTrack() {
  MP4TrackBoxes track;
  track.kind = UMC::MP4TrackKind::Chapter;
  track.trackId = 3;
  track.entry.kind = UMC::MP4SampleEntryKind::Text;
  track.mediaTimeScale = 1000;
  track.timeToSample = {{2, 1000}};
  track.sampleSizes = {20, 21};
  track.chunkOffsets = {5000, 5020};
  return track;
}

// The movie box written into a block of exactly its computed size.
Bytes Written(const MP4MovieBoxes& movie) {
  // One spare byte lies behind the size told to the writer. It must still be 0xEE at the end,
  // which shows that nothing was written past the computed size.
  Bytes block(UMC::ComputeMovieSize(movie) + 1, 0xEE);
  UMC::CMemWriterParams params;
  params.block = block.data();
  params.size = static_cast<std::int64_t>(block.size() - 1);
  UMC::CMemWriter writer;
  EXPECT_EQ(writer.Init(&params), UMC::UMC_OK);
  EXPECT_EQ(UMC::Write_moov(writer, movie), UMC::UMC_OK);
  std::uint32_t position = 0;
  writer.GetPosition(&position, nullptr);
  EXPECT_EQ(position, UMC::ComputeMovieSize(movie));
  EXPECT_EQ(block.back(), 0xEE);
  block.pop_back();
  return block;
}

TEST(Mp4Boxes, WritesExactlyTheComputedSizes) {
  struct Case {
    const char* name;
    MP4MovieBoxes movie;
  };
  MP4MovieBoxes videoOnly;
  videoOnly.tracks = {VideoTrack(10)};
  MP4MovieBoxes full;
  full.tracks = {VideoTrack(25), AudioTrack(40), ChapterTrack()};
  // The run counts add up to the track's 25 samples: 1 + 2 + 22.
  full.tracks[0].compositionOffsets = {{1, 1920}, {2, 0}, {22, 3840}};
  full.tracks[0].chapterTrackId = 3;
  full.tracks[1].startDelay = 480;
  full.writeChapterList = true;
  // The titles cover plain text, text with more bytes than characters, and one of 300 bytes, more
  // than a single length byte can count. The size calculation and the writer must agree on all
  // three.
  full.chapterList = {{0, "Start"}, {1500, "Müller 山田"}, {3000, std::string(300, 'x')}};
  MP4MovieBoxes fragmented;
  // The tracks of a fragmented movie have no samples here, so the boxes must also come out right
  // with empty tables.
  fragmented.tracks = {VideoTrack(0), AudioTrack(0)};
  fragmented.fragmented = true;
  MP4MovieBoxes large = full;
  large.tracks[0].largeOffsets = large.tracks[1].largeOffsets = large.tracks[2].largeOffsets = true;
  const Case cases[] = {{"video only", videoOnly},
                        {"video, audio and chapters", full},
                        {"fragmented", fragmented},
                        {"64-bit offsets", large}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes bytes = Written(c.movie);
    const BoxTree tree = ReadBoxTree(bytes);
    EXPECT_TRUE(tree.consistent);
    ASSERT_EQ(tree.At("moov").size(), 1u);
    EXPECT_EQ(tree.At("moov")[0].size, bytes.size());
    EXPECT_EQ(tree.At("moov/trak").size(), c.movie.tracks.size());
    for (std::size_t i = 0; i < c.movie.tracks.size(); ++i) {
      EXPECT_EQ(tree.At("moov/trak")[i].size, UMC::TrackBoxSize(c.movie.tracks[i]));
    }
  }
}

TEST(Mp4Boxes, GivesEachBoxItsFixedShape) {
  MP4MovieBoxes movie;
  movie.tracks = {VideoTrack(3), AudioTrack(3), ChapterTrack()};
  movie.tracks[0].chapterTrackId = 3;
  movie.tracks[1].chapterTrackId = 3;  // audio tracks carry no tref
  movie.fragmented = true;
  const Bytes bytes = Written(movie);
  const BoxTree tree = ReadBoxTree(bytes);
  ASSERT_TRUE(tree.consistent);
  struct Expected {
    const char* path;
    std::vector<std::uint64_t> sizes;
  };
  // Sizes are listed in track order: video, audio, chapters. An empty list means that the box must
  // be absent. Tables grow with their entries: stco is 16 + 4 * 3 = 28 bytes for three chunks and
  // 16 + 4 * 2 = 24 for the two chapters. Only two trex boxes are expected, since the chapter
  // track gets none.
  const Expected expected[] = {
      {"moov/mvhd", {108}},
      {"moov/iods", {24}},
      {"moov/trak/tkhd", {92, 92, 92}},
      {"moov/trak/edts", {}},
      {"moov/trak/tref", {20}},
      {"moov/trak/mdia/hdlr", {57, 57, 33}},
      {"moov/trak/mdia/mdhd", {32, 32, 32}},
      {"moov/trak/mdia/minf/vmhd", {20}},
      {"moov/trak/mdia/minf/smhd", {16}},
      {"moov/trak/mdia/minf/gmhd", {76}},
      {"moov/trak/mdia/minf/dinf", {36, 36, 36}},
      {"moov/trak/mdia/minf/stbl/stsd/avc1/pasp", {16}},
      {"moov/trak/mdia/minf/stbl/stsd/mp4a", {84}},
      {"moov/trak/mdia/minf/stbl/stsd/mp4a/esds", {48}},
      {"moov/trak/mdia/minf/stbl/stsd/text", {59}},
      {"moov/trak/mdia/minf/stbl/stsc", {16 + 12 * 3, 16 + 12 * 3, 28}},
      {"moov/trak/mdia/minf/stbl/stss", {20}},
      {"moov/trak/mdia/minf/stbl/stco", {28, 28, 24}},
      {"moov/trak/mdia/minf/stbl/co64", {}},
      {"moov/mvex/trex", {32, 32}},
  };
  for (const Expected& e : expected) {
    std::vector<std::uint64_t> sizes;
    for (const BoxEntry& box : tree.At(e.path)) sizes.push_back(box.size);
    EXPECT_EQ(sizes, e.sizes) << e.path;
  }
  const Bytes hdlr = tree.Bytes(bytes, "moov/trak/mdia/hdlr");
  // The name starts after 32 bytes of header and fixed fields. Its 24 characters and the closing
  // zero make the 57 bytes expected above.
  EXPECT_EQ(std::string(hdlr.begin() + 32, hdlr.end()), std::string("Halden Video Handler    ") + '\0');
  // trex: track 1, sample description 1, no defaults.
  const Bytes trex = tree.Bytes(bytes, "moov/mvex/trex");
  EXPECT_EQ(Bytes(trex.begin() + 12, trex.end()), (Bytes{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // The chapter track speaks "und" at 1000 units a second.
  EXPECT_EQ(tree.At("moov/trak/mdia/mdhd").size(), 3u);
  // Byte 20 of this mdhd starts the time scale and byte 28 the language. The language packs three
  // letters into 5 bits each, counted from 0x60: u = 21, n = 14 and d = 4 give 0x55C4.
  const BoxEntry third = tree.At("moov/trak/mdia/mdhd")[2];
  EXPECT_EQ(bytes[third.offset + 20], 0x00);
  EXPECT_EQ(bytes[third.offset + 22], 0x03);  // 1000 = 0x000003E8
  EXPECT_EQ(bytes[third.offset + 28], 0x55);
  EXPECT_EQ(bytes[third.offset + 29], 0xC4);
}

TEST(Mp4Boxes, Uses64BitOffsetsInMediaTracksOnly) {
  MP4MovieBoxes movie;
  movie.tracks = {VideoTrack(2), AudioTrack(2), ChapterTrack()};
  // The first value that no longer fits 32 bits, so a cut-off offset would read as 0.
  movie.tracks[0].chunkOffsets[1] = 0x100000000ULL;
  // The flag is set on the chapter track too, yet that track must keep its 32-bit stco.
  for (MP4TrackBoxes& track : movie.tracks) track.largeOffsets = true;
  const Bytes bytes = Written(movie);
  const BoxTree tree = ReadBoxTree(bytes);
  EXPECT_EQ(tree.At("moov/trak/mdia/minf/stbl/co64").size(), 2u);
  EXPECT_EQ(tree.At("moov/trak/mdia/minf/stbl/stco").size(), 1u);
  const Bytes co64 = tree.Bytes(bytes, "moov/trak/mdia/minf/stbl/co64");
  // The entries start at byte 16, after the header, version and count. Skipping the first 8-byte
  // entry leads to the second at 24.
  EXPECT_EQ(Bytes(co64.begin() + 24, co64.end()), (Bytes{0, 0, 0, 1, 0, 0, 0, 0}));
}

TEST(Mp4Boxes, WritesAnEditListForALateTrackOnly) {
  MP4MovieBoxes movie;
  movie.tracks = {VideoTrack(2), AudioTrack(2)};
  movie.tracks[1].startDelay = 960;
  movie.tracks[1].mediaDuration = 2048;
  const Bytes bytes = Written(movie);
  const BoxTree tree = ReadBoxTree(bytes);
  ASSERT_EQ(tree.At("moov/trak/edts").size(), 1u);
  const Bytes elst = tree.Bytes(bytes, "moov/trak/edts/elst");
  // Two edits are expected. The first is empty, with media time -1, and lasts the delay of 960 =
  // 0x3C0; the second plays the media from 0 for 2048 = 0x800. Both run at rate 1.0, stored as 0,
  // 1, 0, 0.
  EXPECT_EQ(Bytes(elst.begin() + 12, elst.end()),
            (Bytes{0, 0, 0, 2, 0, 0, 3, 0xC0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 1, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 1, 0, 0}));
}

TEST(Mp4Boxes, DescribesVideoByTheSizeShown) {
  struct Case {
    const char* name;
    std::int32_t codedWidth, codedHeight, displayWidth, displayHeight;
    std::uint32_t aspectHorizontal, aspectVertical;
    std::uint16_t entryWidth, entryHeight;
    std::uint32_t headerWidth, headerHeight;
  };
  // The sample entry holds the stored picture size, the track header the size shown, in 16.16
  // fixed point. With 4:3 pixels a width of 1440 is shown as 1440 * 4 / 3 = 1920. A display size
  // of 0 falls back to the coded size, and an aspect of 0 counts as square pixels.
  const Case cases[] = {
      {"1080 lines coded as 1088", 1920, 1088, 1920, 1080, 1, 1, 1920, 1080, 1920u << 16, 1080u << 16},
      {"no display size", 1920, 1088, 0, 0, 1, 1, 1920, 1088, 1920u << 16, 1088u << 16},
      {"4:3 pixels", 1440, 1088, 1440, 1080, 4, 3, 1440, 1080, 1920u << 16, 1080u << 16},
      {"no aspect", 720, 576, 720, 576, 0, 0, 720, 576, 720u << 16, 576u << 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UMC::sVideoStreamInfo description;
    description.codedWidth = c.codedWidth;
    description.codedHeight = c.codedHeight;
    description.displayWidth = c.displayWidth;
    description.displayHeight = c.displayHeight;
    description.aspectHorizontal = c.aspectHorizontal;
    description.aspectVertical = c.aspectVertical;
    description.streamType = 384;
    MP4TrackBoxes track;
    UMC::DescribeVideoTrack(description, track);
    EXPECT_EQ(track.entry.kind, UMC::MP4SampleEntryKind::Avc1);
    EXPECT_EQ(track.entry.width, c.entryWidth);
    EXPECT_EQ(track.entry.height, c.entryHeight);
    EXPECT_EQ(track.width, c.headerWidth);
    EXPECT_EQ(track.height, c.headerHeight);
  }
  // The stream type sits above two low bits, of which the last is set: visual is 4, so 4 * 4 + 1 =
  // 0x11, and audio is 5, so 0x15.
  EXPECT_EQ(UMC::StreamTypeByte(2), 0x11);
  EXPECT_EQ(UMC::StreamTypeByte(0), 0x15);
  EXPECT_EQ(UMC::VideoObjectTypeIndication(20), 0x20);
  EXPECT_EQ(UMC::VideoObjectTypeIndication(18), 0x61);
  EXPECT_EQ(UMC::VideoObjectTypeIndication(17), 0x6A);
  EXPECT_EQ(UMC::AudioObjectTypeIndication(0x800), 0x40);
  EXPECT_EQ(UMC::AudioObjectTypeIndication(0x200), 0x6B);
}

TEST(Mp4Boxes, WritesFragmentsWhoseOffsetsCountFromTheMovieFragment) {
  const std::vector<UMC::MP4FragmentRun> runs = {{1, {3000, 3000}, {100, 200}}, {2, {1024}, {50}}};
  // The block has exactly the computed size, so a writer that needs more room fails instead of
  // running on.
  Bytes block(UMC::MovieFragmentBoxSize(runs));
  UMC::CMemWriterParams params;
  params.block = block.data();
  params.size = static_cast<std::int64_t>(block.size());
  UMC::CMemWriter writer;
  ASSERT_EQ(writer.Init(&params), UMC::UMC_OK);
  ASSERT_EQ(UMC::Write_moof(writer, 7, runs), UMC::UMC_OK);
  const BoxTree tree = ReadBoxTree(block);
  ASSERT_TRUE(tree.consistent);
  ASSERT_EQ(tree.At("moof/traf/trun").size(), 2u);
  const Bytes tfhd = tree.Bytes(block, "moof/traf/tfhd");
  // Version 0 and flags 0x020000, which make the data offsets count from the start of the moof,
  // then track 1.
  EXPECT_EQ(Bytes(tfhd.begin() + 8, tfhd.end()), (Bytes{0, 2, 0, 0, 0, 0, 0, 1}));
  const std::uint64_t moof = block.size();
  const BoxEntry second = tree.At("moof/traf/trun")[1];
  // The data offset is a big-endian number at byte 16 of the trun, after the header, the flags and
  // the sample count.
  const std::uint64_t offset = (std::uint64_t{block[second.offset + 16]} << 24) |
                               (std::uint64_t{block[second.offset + 17]} << 16) |
                               (std::uint64_t{block[second.offset + 18]} << 8) | block[second.offset + 19];
  EXPECT_EQ(offset, moof + 8 + 300);  // after the mdat header and the first run's samples
}

TEST(Mp4Boxes, SkipsAGapWithAHeaderAndAMove) {
  EXPECT_EQ(UMC::WriteSkip(nullptr, 100), UMC::UMC_ERR_NULL_PTR);
  Bytes block(200, 0xEE);
  UMC::CMemWriterParams params;
  params.block = block.data();
  params.size = static_cast<std::int64_t>(block.size());
  UMC::CMemWriter writer;
  ASSERT_EQ(writer.Init(&params), UMC::UMC_OK);
  // A skip box needs 8 bytes for its own header, so a gap of 7 cannot be filled.
  EXPECT_EQ(UMC::WriteSkip(&writer, 7), UMC::UMC_ERR_INVALID_PARAMS);
  ASSERT_EQ(UMC::WriteSkip(&writer, 100), UMC::UMC_OK);
  std::uint32_t position = 0;
  writer.GetPosition(&position, nullptr);
  EXPECT_EQ(position, 100u);
  // Only the header is written. The byte after it keeps its old value because the writer moves
  // over the rest of the gap.
  EXPECT_EQ(Bytes(block.begin(), block.begin() + 9), (Bytes{0, 0, 0, 100, 's', 'k', 'i', 'p', 0xEE}));
  // From position 100 this gap would end at 201, one byte past the block of 200.
  EXPECT_EQ(UMC::WriteSkip(&writer, 101), UMC::UMC_ERR_FAILED);  // the sink ends before the gap does
}

}  // namespace
