// The AVI file writer, checked chunk by chunk with a RIFF walker and by
// ffprobe: the header block and where 'movi' starts, the OpenDML indexes
// as they fill, the 'AVIX' parts, the counts written at close, and a disk
// that fills up.

#include "TeskEncEngine/avi/CAviFileWriter.h"

#include <gtest/gtest.h>

#include "RiffWalk.h"
#include "TeskEncodeResult.h"
#include "platform/text/Path.h"
#include "support/RunProgram.h"
#include "support/SmallVolume.h"
#include "support/TemporaryFolder.h"
#include "support/WholeFile.h"

namespace {

using avi::FourCC;

// The frame rate is rate / scale, so 30000 and 1001 give 29.97. cb is 56 because it leaves out the
// 8 bytes of fcc and cb themselves.
_avistreamheader VideoHeader(std::uint32_t rate, std::uint32_t scale) {
  _avistreamheader header{};
  header.fcc = FourCC("strh");
  header.cb = 56;
  header.fccType = FourCC("vids");
  header.fccHandler = FourCC("MJPG");
  header.dwScale = scale;
  header.dwRate = rate;
  return header;
}

tagBITMAPINFOHEADER VideoFormat() {
  tagBITMAPINFOHEADER format{};
  format.biSize = 40;
  format.biWidth = 64;
  format.biHeight = 48;
  format.biPlanes = 1;
  format.biBitCount = 24;
  format.biCompression = FourCC("MJPG");
  format.biSizeImage = 64 * 48 * 3;
  return format;
}

// With scale 1 and rate 48000 the stream's unit is one sample block, which is why audio lengths in
// the file are expected in blocks and not in bytes or chunks.
_avistreamheader AudioHeader() {
  _avistreamheader header{};
  header.fcc = FourCC("strh");
  header.cb = 56;
  header.fccType = FourCC("auds");
  header.dwScale = 1;
  header.dwRate = 48000;
  return header;
}

// 16-bit stereo PCM: a block is 2 channels of 2 bytes, 4 bytes, and 48000 blocks a second make
// 192000 bytes.
tWAVEFORMATEX AudioFormat() { return tWAVEFORMATEX{1, 2, 48000, 192000, 4, 16, 0}; }

// Holds a matching set of stream headers and formats for each test. A test may change its copy
// before opening, as the one with the 29.97 rate does.
class AviFileWriterTest : public testing::Test {
 protected:
  std::wstring WidePath(const std::string& name) const { return platform::WideFromPath(folder_.File(name)); }

  // The audio header and wave format are passed or left out together, since Open refuses one
  // without the other.
  HRESULT OpenWriter(CAviFileWriter& writer, const std::string& name, bool withAudio) {
    return writer.Open(WidePath(name).c_str(), &video_, &format_, withAudio ? &audio_ : nullptr,
                       withAudio ? &wave_ : nullptr);
  }

  TemporaryFolder folder_;
  _avistreamheader video_ = VideoHeader(25, 1);
  tagBITMAPINFOHEADER format_ = VideoFormat();
  _avistreamheader audio_ = AudioHeader();
  tWAVEFORMATEX wave_ = AudioFormat();
};

// The expected numbers follow from the layout. Up to the end of the video format the file takes
// 212 bytes, and the video super index adds 65536. Without audio the 268-byte OpenDML list then
// ends the headers at 66016, and a JUNK chunk of 8 + 1560 bytes reaches 67584, which is 33 * 2048.
// With audio the headers end at 131654, and 8 + 1458 bytes reach 133120, which is 65 * 2048.
TEST_F(AviFileWriterTest, TheHeaderBlockPutsMoviOnA2048ByteBoundary) {
  const struct {
    bool withAudio;
    std::uint64_t movi;
    std::uint32_t junk;
    std::uint32_t hdrl;
  } cases[] = {{false, 67584, 1560, 65996}, {true, 133120, 1458, 131634}};
  for (const auto& c : cases) {
    CAviFileWriter writer;
    ASSERT_EQ(OpenWriter(writer, "layout.avi", c.withAudio), S_OK);
    const std::vector<std::uint8_t> frame(100, 0x5A);
    ASSERT_EQ(writer.WriteVideoChunk(frame.data(), 100), S_OK);
    ASSERT_EQ(writer.Close(), S_OK);

    const auto file = ReadWholeFileBytes(folder_.File("layout.avi"));
    const auto chunks = WalkRiff(file);
    const auto movi = Find(chunks, "LIST:movi");
    ASSERT_EQ(movi.size(), 1u);
    EXPECT_EQ(movi[0].offset, c.movi);
    const auto junk = Find(chunks, "JUNK");
    ASSERT_EQ(junk.size(), 1u);
    EXPECT_EQ(junk[0].size, c.junk);
    EXPECT_EQ(Find(chunks, "LIST:hdrl").at(0).size, c.hdrl);
    // Each stream has one super index in the headers and, for so few chunks, one standard index in
    // the movi list.
    EXPECT_EQ(Find(chunks, "indx").size(), c.withAudio ? 2u : 1u);
    EXPECT_EQ(Find(chunks, "ix00").size(), 1u);
    EXPECT_EQ(Find(chunks, "ix01").size(), c.withAudio ? 1u : 0u);
    // The RIFF size leaves out its own 8-byte chunk header.
    EXPECT_EQ(Find(chunks, "RIFF:AVI ").at(0).size, file.size() - 8);
  }
}

TEST_F(AviFileWriterTest, CountsAreZeroUntilCloseAndAllFramesAfterIt) {
  video_ = VideoHeader(30000, 1001);
  CAviFileWriter writer;
  ASSERT_EQ(OpenWriter(writer, "counts.avi", true), S_OK);
  const std::vector<std::uint8_t> frame(30000, 1);
  const std::vector<std::uint8_t> audio(4 * 1601, 2);
  for (int i = 0; i < 40; ++i) {
    ASSERT_EQ(writer.WriteVideoChunk(frame.data(), static_cast<std::uint32_t>(frame.size())), S_OK);
    ASSERT_EQ(writer.WriteAudioChunk(audio.data(), static_cast<std::uint32_t>(audio.size())), S_OK);
  }
  // More than the write buffer holds went out: the headers on disk are still zero.
  const auto before = ReadWholeFileBytes(folder_.File("counts.avi"));
  // 131654 is where the headers end in a file with audio, so a file longer than this has the whole
  // header block on disk.
  ASSERT_GT(before.size(), 131654u);
  // These are the places of avih, the video strh, the audio strh and dmlh. Even their chunk names
  // read as zero, so the header block is held back until Close and is not merely patched there.
  for (const std::uint64_t at : {24u, 100u, 65760u, 131398u}) EXPECT_EQ(ReadU32(before, at), 0u) << at;
  EXPECT_EQ(writer.VideoChunkCount(), 40u);
  // Audio is counted in 4-byte blocks: each chunk of 4 * 1601 bytes adds 1601.
  EXPECT_EQ(writer.AudioBlockTotal(), 40u * 1601);
  ASSERT_EQ(writer.Close(), S_OK);

  const auto file = ReadWholeFileBytes(folder_.File("counts.avi"));
  EXPECT_EQ(ReadU32(file, 24), FourCC("avih"));
  // 1001 * 1000000 / 30000 is 33366.67, and the fraction is dropped.
  EXPECT_EQ(ReadU32(file, 32), 33366u);           // dwMicroSecPerFrame
  EXPECT_EQ(ReadU32(file, 36), file.size() / 1);  // 40 frames at 29.97 are one whole second
  EXPECT_EQ(ReadU32(file, 44), 0x10u);
  EXPECT_EQ(ReadU32(file, 48), 40u);  // dwTotalFrames
  EXPECT_EQ(ReadU32(file, 56), 2u);
  EXPECT_EQ(ReadU32(file, 60), 30000u);  // the larger payload
  EXPECT_EQ(ReadU32(file, 64), 64u);
  EXPECT_EQ(ReadU32(file, 68), 48u);
  EXPECT_EQ(ReadU32(file, 131398), FourCC("dmlh"));
  EXPECT_EQ(ReadU32(file, 131398 + 8), 40u);   // dwGrandFrames
  EXPECT_EQ(ReadU32(file, 100 + 40), 40u);     // video dwLength
  EXPECT_EQ(ReadU32(file, 100 + 44), 30000u);  // video dwSuggestedBufferSize
  // The audio length is the block total, not the 40 chunks.
  EXPECT_EQ(ReadU32(file, 65760 + 40), 40u * 1601);

  const ProgramResult probe = RunProgram({"ffprobe", "-v", "error", "-count_packets", "-show_entries",
                                          "stream=codec_type,nb_read_packets,r_frame_rate", "-of", "csv=p=0",
                                          platform::PathFromWide(WidePath("counts.avi")).string()});
  EXPECT_EQ(probe.exitCode, 0) << probe.errors;
  EXPECT_NE(probe.output.find("video,30000/1001,40"), std::string::npos) << probe.output;
  EXPECT_NE(probe.output.find("audio,0/0,40"), std::string::npos) << probe.output;
}

TEST_F(AviFileWriterTest, AClipShorterThanASecondHasNoByteRate) {
  CAviFileWriter writer;
  ASSERT_EQ(OpenWriter(writer, "short.avi", false), S_OK);
  const std::uint8_t byte = 1;
  // 24 frames at 25 a second last no whole second, so there is nothing to divide the file size by
  // and the rate must be written as 0.
  for (int i = 0; i < 24; ++i) ASSERT_EQ(writer.WriteVideoChunk(&byte, 1), S_OK);
  ASSERT_EQ(writer.Close(), S_OK);
  const auto file = ReadWholeFileBytes(folder_.File("short.avi"));
  EXPECT_EQ(ReadU32(file, 36), 0u);
  EXPECT_EQ(ReadU32(file, 48), 24u);
}

TEST_F(AviFileWriterTest, AnOddChunkIsPaddedAndIndexedWithItsOwnLength) {
  CAviFileWriter writer;
  ASSERT_EQ(OpenWriter(writer, "odd.avi", true), S_OK);
  // Seven bytes is an odd length: the chunk and its indexes keep 7, while the data on disk is
  // filled up to 8.
  const std::vector<std::uint8_t> frame(7, 0xAB);
  const std::vector<std::uint8_t> audio(8, 0xCD);
  ASSERT_EQ(writer.WriteVideoChunk(frame.data(), 7), S_OK);
  ASSERT_EQ(writer.WriteAudioChunk(audio.data(), 8), S_OK);
  ASSERT_EQ(writer.Close(), S_OK);

  const auto file = ReadWholeFileBytes(folder_.File("odd.avi"));
  const auto chunks = WalkRiff(file);
  const auto video = Find(chunks, "00db");
  ASSERT_EQ(video.size(), 1u);
  EXPECT_EQ(video[0].size, 7u);
  EXPECT_EQ(file[video[0].offset + 8 + 7], 0);
  const auto audioChunk = Find(chunks, "01wb");
  ASSERT_EQ(audioChunk.size(), 1u);
  // 8 bytes of chunk header, 7 of data and 1 of padding put the next chunk 16 bytes on.
  EXPECT_EQ(audioChunk[0].offset, video[0].offset + 16);

  const RiffChunk ix00 = Find(chunks, "ix00").at(0);
  EXPECT_EQ(ReadU32(file, ix00.offset + 12), 1u);
  // The standard index points at the data, past the 8-byte chunk header, whereas idx1 further down
  // points at the chunk header itself.
  EXPECT_EQ(ReadU32(file, ix00.offset + 32), video[0].offset + 8);
  EXPECT_EQ(ReadU32(file, ix00.offset + 36), 7u);
  // The audio super index counts blocks.
  EXPECT_EQ(ReadU32(file, 65850 + 32 + 12), 2u);

  const RiffChunk idx1 = Find(chunks, "idx1").at(0);
  // Three entries of 16 bytes: a leading one for the space of the standard indexes, then the video
  // and the audio chunk.
  ASSERT_EQ(idx1.size, 3u * 16);
  EXPECT_EQ(ReadU32(file, idx1.offset + 8), FourCC("7Fxx"));
  // The leading entry starts just past the 12-byte movi list header and spans 131072 bytes, which
  // is one standard index of 65536 bytes for each of the two streams.
  EXPECT_EQ(ReadU32(file, idx1.offset + 8 + 8), 133120u + 12);
  EXPECT_EQ(ReadU32(file, idx1.offset + 8 + 12), 131072u);
  EXPECT_EQ(ReadU32(file, idx1.offset + 24), FourCC("00db"));
  EXPECT_EQ(ReadU32(file, idx1.offset + 24 + 4), 0x10u);
  EXPECT_EQ(ReadU32(file, idx1.offset + 24 + 8), video[0].offset);
  EXPECT_EQ(ReadU32(file, idx1.offset + 24 + 12), 7u);
  // The audio entry carries no flags, while the video entry above has the key frame flag 0x10.
  EXPECT_EQ(ReadU32(file, idx1.offset + 40 + 4), 0u);
}

TEST_F(AviFileWriterTest, TheTrailingChunksFollowIdx1) {
  CAviFileWriter writer;
  ASSERT_EQ(OpenWriter(writer, "trailing.avi", false), S_OK);
  // Each vector is a complete chunk with its own id and little-endian size: ABCD has 4 bytes of
  // data, EFGH has none.
  writer.SetTrailingChunks({'A', 'B', 'C', 'D', 4, 0, 0, 0, 1, 2, 3, 4}, {'E', 'F', 'G', 'H', 0, 0, 0, 0});
  const std::uint8_t byte = 1;
  ASSERT_EQ(writer.WriteVideoChunk(&byte, 1), S_OK);
  ASSERT_EQ(writer.Close(), S_OK);
  const auto chunks = WalkRiff(ReadWholeFileBytes(folder_.File("trailing.avi")));
  ASSERT_GE(chunks.size(), 3u);
  EXPECT_EQ(chunks[chunks.size() - 3].id, "idx1");
  EXPECT_EQ(chunks[chunks.size() - 2].id, "ABCD");
  EXPECT_EQ(chunks[chunks.size() - 1].id, "EFGH");
}

TEST_F(AviFileWriterTest, TheChunkAfterAFullStandardIndexOpensASecondOne) {
  CAviFileWriter writer;
  ASSERT_EQ(OpenWriter(writer, "many.avi", false), S_OK);
  const std::uint8_t frame[2] = {1, 2};
  // A standard index of 65536 bytes has a 32-byte head and 8 bytes per entry, so it holds 8188
  // chunks. One more frame has to open the second index.
  for (int i = 0; i < 8189; ++i) ASSERT_EQ(writer.WriteVideoChunk(frame, 2), S_OK);
  ASSERT_EQ(writer.Close(), S_OK);

  const auto file = ReadWholeFileBytes(folder_.File("many.avi"));
  const auto chunks = WalkRiff(file);
  const auto ix00 = Find(chunks, "ix00");
  ASSERT_EQ(ix00.size(), 2u);
  const auto frames = Find(chunks, "00db");
  ASSERT_EQ(frames.size(), 8189u);
  EXPECT_LT(frames[8187].offset, ix00[1].offset);
  // The new index is placed in front of the frame that needed it, at its full size of 65536 bytes,
  // although it ends up with a single entry.
  EXPECT_EQ(frames[8188].offset, ix00[1].offset + 8 + 65528);
  EXPECT_EQ(ReadU32(file, ix00[0].offset + 12), 8188u);
  EXPECT_EQ(ReadU32(file, ix00[1].offset + 12), 1u);
  // The super index: two entries, 8,188 and 1 chunks.
  EXPECT_EQ(ReadU32(file, 212 + 12), 2u);
  // Super index entries are 16 bytes each and start 32 bytes into the chunk: an 8-byte file
  // offset, a 4-byte size and a 4-byte duration. The first is therefore at 32 with its duration at
  // 44, the second at 48 and 60.
  EXPECT_EQ(ReadU64(file, 212 + 32), ix00[0].offset);
  EXPECT_EQ(ReadU32(file, 212 + 44), 8188u);
  EXPECT_EQ(ReadU64(file, 212 + 48), ix00[1].offset);
  EXPECT_EQ(ReadU32(file, 212 + 60), 1u);
  // 8189 frames and the leading entry; the second standard index gets no entry of its own.
  EXPECT_EQ(Find(chunks, "idx1").at(0).size, 8190u * 16);

  const ProgramResult probe =
      RunProgram({"ffprobe", "-v", "error", "-count_packets", "-show_entries", "stream=nb_read_packets", "-of",
                  "csv=p=0", platform::PathFromWide(WidePath("many.avi")).string()});
  EXPECT_EQ(probe.output, "8189\n") << probe.errors;
}

TEST_F(AviFileWriterTest, PastThePartLimitTheFileGoesOnInAvixParts) {
  // The small limit makes the parts appear quickly: the 50 rounds write 50 * (10008 + 7688) =
  // 884800 bytes of chunks, more than four times the limit.
  CAviFileWriter writer(200000);
  ASSERT_EQ(OpenWriter(writer, "parts.avi", true), S_OK);
  const std::vector<std::uint8_t> frame(10000, 3);
  const std::vector<std::uint8_t> audio(7680, 4);
  for (int i = 0; i < 50; ++i) {
    ASSERT_EQ(writer.WriteVideoChunk(frame.data(), 10000), S_OK);
    ASSERT_EQ(writer.WriteAudioChunk(audio.data(), 7680), S_OK);
  }
  ASSERT_EQ(writer.Close(), S_OK);

  const auto file = ReadWholeFileBytes(folder_.File("parts.avi"));
  const auto chunks = WalkRiff(file);
  const auto parts = Find(chunks, "RIFF:AVIX");
  ASSERT_GE(parts.size(), 3u);
  // The last part must end exactly at the end of the file, which shows that its size was filled in
  // at Close.
  EXPECT_EQ(parts.back().offset + 8 + parts.back().size, file.size());
  const auto ix00 = Find(chunks, "ix00");
  // Every part starts a standard index of its own, so there is one for the first part and one for
  // each AVIX part.
  ASSERT_EQ(ix00.size(), parts.size() + 1);
  EXPECT_EQ(ReadU64(file, ix00[0].offset + 20), 0u);
  // Offsets inside a standard index count from the base stored at byte 20. That is 0 in the first
  // part and the start of the AVIX part in the others, which keeps the 32-bit entries small
  // however long the file grows.
  for (std::size_t i = 0; i < parts.size(); ++i) EXPECT_EQ(ReadU64(file, ix00[i + 1].offset + 20), parts[i].offset);
  // 'idx1' lists the chunks of the first part only, after its first entry.
  const RiffChunk idx1 = Find(chunks, "idx1").at(0);
  EXPECT_LT(idx1.offset, parts[0].offset);
  std::size_t firstPart = 0;
  for (const RiffChunk& chunk : chunks)
    if ((chunk.id == "00db" || chunk.id == "01wb") && chunk.offset < parts[0].offset) ++firstPart;
  EXPECT_EQ(idx1.size, (firstPart + 1) * 16);

  const ProgramResult probe =
      RunProgram({"ffprobe", "-v", "error", "-count_packets", "-show_entries", "stream=nb_read_packets", "-of",
                  "csv=p=0", platform::PathFromWide(WidePath("parts.avi")).string()});
  EXPECT_EQ(probe.output, "50\n50\n") << probe.errors;
}

TEST_F(AviFileWriterTest, ASuperIndexTakesNoMoreThan4094Entries) {
  CAviSuperIndex index;
  ASSERT_EQ(index.Init(FourCC("00db")), S_OK);
  // A super index of 65536 bytes has a 32-byte head and 16 bytes per entry, which leaves room for
  // 4094.
  for (std::uint32_t i = 0; i < 4094; ++i) ASSERT_TRUE(index.Append(i, 65536, 0));
  EXPECT_TRUE(index.IsFull());
  // A refused entry must leave the count as it was.
  EXPECT_FALSE(index.Append(1, 65536, 0));
  EXPECT_EQ(index.EntriesInUse(), 4094u);
}

TEST_F(AviFileWriterTest, BadArgumentsAndAMissingFile) {
  CAviFileWriter writer;
  const std::uint8_t byte = 0;
  // Writing before Open fails without touching a file.
  EXPECT_EQ(writer.WriteVideoChunk(&byte, 1), E_FAIL);
  EXPECT_EQ(writer.Open(WidePath("a.avi").c_str(), nullptr, &format_, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(writer.Open(WidePath("a.avi").c_str(), &video_, &format_, &audio_, nullptr), E_INVALIDARG);
  // Only the rate differs from a valid header. It is caught as E_FAIL, while missing arguments
  // give E_INVALIDARG.
  _avistreamheader noRate = video_;
  noRate.dwRate = 0;
  EXPECT_EQ(writer.Open(WidePath("a.avi").c_str(), &noRate, &format_, nullptr, nullptr), E_FAIL);
  EXPECT_EQ(writer.Open(WidePath("missing/folder/a.avi").c_str(), &video_, &format_, nullptr, nullptr),
            TESK_E_CREATE_FILE);
  // None of the failed calls may leave a file behind in the writer, so its size is 0 and Close has
  // nothing to report.
  EXPECT_EQ(writer.FileSize(), 0u);
  EXPECT_EQ(writer.Close(), S_OK);
}

// A real small volume (a tmpfs in a private mount namespace of a child):
// the first failed chunk is a full disk, every chunk after it answers the
// same and Close reports it too.
TEST_F(AviFileWriterTest, AVolumeThatFillsUpStopsTheChunksAndCloseSaysSo) {
  // The test's own folder becomes the mount point, so the path below leads onto the small volume.
  const std::filesystem::path mountPoint = folder_.Path();
  const std::wstring path = WidePath("full.avi");
  // The body reports through its return value, 0 for success and a different number for each step,
  // so a failure tells which check was missed.
  ExpectOnSmallVolume(mountPoint, "size=4m", [&]() -> int {
    CAviFileWriter writer;
    const _avistreamheader video = VideoHeader(25, 1);
    const tagBITMAPINFOHEADER format = VideoFormat();
    if (writer.Open(path.c_str(), &video, &format, nullptr, nullptr) != S_OK) return 3;
    const std::vector<std::uint8_t> frame(100000, 7);
    HRESULT failed = S_OK;
    // 100 frames of 100000 bytes are about 10 MB, well beyond the 4 MB volume, so the loop ends on
    // a failure and not on its bound.
    for (int i = 0; i < 100 && SUCCEEDED(failed); ++i) failed = writer.WriteVideoChunk(frame.data(), 100000);
    if (failed != TESK_E_DISK_FULL) return 4;
    // Ten bytes might still fit on the volume, yet they must be refused as well: once a write has
    // failed, the writer keeps that answer.
    if (writer.WriteVideoChunk(frame.data(), 10) != TESK_E_DISK_FULL) return 5;
    return writer.Close() == TESK_E_DISK_FULL ? 0 : 6;
  });
}

}  // namespace
