// The Media Foundation source reader over MP4-family files made by ffmpeg:
// the video's media type with its declared bitrate (or none), QuickTime's
// big-endian PCM handed little-endian, sample lengths, and files of
// another family refused.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "MediaProbe.h"
#include "common/codecsdk/CMCExtIO.h"
#include "paxmp4/RemuxedUnits.h"
#include "platform/mf/SourceReader.h"
#include "platform/text/Utf.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

namespace mf = platform::mf;

// The average bitrate of the first btrt box, as the file holds it.
std::uint32_t DeclaredBitrate(const std::string& path) {
  // The box is found by a plain search for its four type letters, not by walking the box tree.
  // From the type, the layout is: 4 bytes of type, 4 of buffer size, 4 of maximum bitrate, then
  // the average at offset 12, so 16 bytes must be present. A missing or cut box gives 0.
  const std::string bytes = ReadAll(path);
  const auto at = bytes.find("btrt");
  if (at == std::string::npos || at + 16 > bytes.size()) return 0;
  const auto* avg = reinterpret_cast<const unsigned char*>(bytes.data() + at + 12);
  // MP4 fields are big-endian. Reading through unsigned char keeps bytes of 0x80 and above from
  // being sign-extended: 00 01 86 A0 gives 100000.
  return std::uint32_t{avg[0]} << 24 | std::uint32_t{avg[1]} << 16 | std::uint32_t{avg[2]} << 8 | avg[3];
}

class Mp4FamilySourceReaderTest : public ::testing::Test {
 protected:
  // Fills reader from the file at path. Each call replaces io_, and the byte source holds a bare
  // pointer to it, so a reader from an earlier call must not be used after the next one. A failure
  // of Init returns before reader is touched.
  HRESULT Open(const std::string& path, std::unique_ptr<mf::SourceReader>& reader,
               const char* formats = mf::kMp4FamilyFormats) {
    io_ = std::make_unique<CMCExtIO>(nullptr, nullptr);
    const std::wstring wide = platform::Utf8ToWide(path);
    const HRESULT hr = io_->Init(wide.c_str());
    if (FAILED(hr)) return hr;
    const mf::ByteSource bytes{io_.get(), {&CMCExtIO::CancelInterrupt, io_.get()}, {&CMCExtIO::ReadFailed, io_.get()}};
    return mf::MFCreateSourceReaderFromURL(wide.c_str(), bytes, formats, reader);
  }

  // Members go in reverse order, so the file I/O is destroyed before the folder its file lies in.
  TemporaryFolder folder_;
  std::unique_ptr<CMCExtIO> io_;
};

TEST_F(Mp4FamilySourceReaderTest, TheVideoGivesItsBitrateOnlyWhenItsSampleEntryDeclaresOne) {
  const std::string declared = folder_.File("declared.mp4").string();
  ASSERT_TRUE(RunFfmpegQuietly(
      {"-f", "lavfi", "-i", "testsrc2=duration=2:size=320x240:rate=25", "-c:v", "libx264", "-g", "25", declared}));
  const std::string undeclared = folder_.File("undeclared.mp4").string();
  // The stream is copied, not encoded again, so the two files differ in the declaration and not in
  // the pictures.
  ASSERT_TRUE(RunFfmpegQuietly({"-i", declared, "-c", "copy", "-write_btrt", "0", undeclared}));
  // Makes sure the first file really has the box; a 0 here would leave nothing to compare the
  // reader's bitrate with.
  ASSERT_GT(DeclaredBitrate(declared), 0u);
  for (const std::string& path : {declared, undeclared}) {
    SCOPED_TRACE(path);
    std::unique_ptr<mf::SourceReader> reader;
    ASSERT_EQ(Open(path, reader), S_OK);
    mf::MediaType type;
    ASSERT_EQ(reader->GetNativeMediaType(mf::MF_SOURCE_READER_FIRST_VIDEO_STREAM, &type), S_OK);
    GUID subtype{};
    ASSERT_EQ(type.GetGUID(mf::MF_MT_SUBTYPE, &subtype), S_OK);
    EXPECT_EQ(subtype, mf::MFVideoFormat_H264);
    std::uint64_t pair = 0;
    ASSERT_EQ(type.GetUINT64(mf::MF_MT_FRAME_SIZE, &pair), S_OK);
    // Width sits in the upper 32 bits and height in the lower; the frame rate below is packed
    // likewise, numerator over denominator.
    EXPECT_EQ(pair, std::uint64_t{320} << 32 | 240);
    ASSERT_EQ(type.GetUINT64(mf::MF_MT_FRAME_RATE, &pair), S_OK);
    EXPECT_EQ(pair, std::uint64_t{25} << 32 | 1);
    std::uint32_t bitrate = 0;
    if (path == declared) {
      ASSERT_EQ(type.GetUINT32(mf::MF_MT_AVG_BITRATE, &bitrate), S_OK);
      EXPECT_EQ(bitrate, DeclaredBitrate(declared));
    } else {
      EXPECT_EQ(type.GetUINT32(mf::MF_MT_AVG_BITRATE, &bitrate), mf::MF_E_ATTRIBUTENOTFOUND);
    }
    EXPECT_EQ(reader->GetNativeMediaType(mf::MF_SOURCE_READER_FIRST_AUDIO_STREAM, &type), mf::MF_E_INVALIDSTREAMNUMBER);
    std::uint32_t flags = 0;
    // Starts at -1 so that the 0 expected below must have been written by ReadSample.
    std::int64_t time = -1;
    std::unique_ptr<mf::MediaSample> sample;
    ASSERT_EQ(reader->ReadSample(mf::MF_SOURCE_READER_FIRST_VIDEO_STREAM, &flags, &time, &sample), S_OK);
    ASSERT_TRUE(sample);
    EXPECT_EQ(time, 0);
    // Durations count 100 ns units: 10,000,000 / 25 = 400,000.
    EXPECT_EQ(sample->duration, 400'000) << "a picture of 25 a second lasts 40 ms";
  }
}

TEST_F(Mp4FamilySourceReaderTest, QuickTimeBigEndianPcmComesLittleEndian) {
  const std::string source = folder_.File("twos.mov").string();
  ASSERT_TRUE(RunFfmpegQuietly({"-f", "lavfi", "-i", "sine=frequency=440:duration=1:sample_rate=48000", "-ac", "2",
                                "-c:a", "pcm_s16be", source}));
  const std::string raw = folder_.File("pcm.raw").string();
  // ffmpeg's own decode to headerless little-endian samples is the reference.
  ASSERT_TRUE(RunFfmpegQuietly({"-i", source, "-f", "s16le", raw}));
  const std::string expected = ReadAll(raw);
  std::unique_ptr<mf::SourceReader> reader;
  ASSERT_EQ(Open(source, reader), S_OK);
  mf::MediaType type;
  ASSERT_EQ(reader->GetNativeMediaType(mf::MF_SOURCE_READER_FIRST_AUDIO_STREAM, &type), S_OK);
  GUID subtype{};
  ASSERT_EQ(type.GetGUID(mf::MF_MT_SUBTYPE, &subtype), S_OK);
  EXPECT_EQ(subtype, mf::MFAudioFormat_PCM);
  std::uint32_t value = 0;
  ASSERT_EQ(type.GetUINT32(mf::MF_MT_AUDIO_BITS_PER_SAMPLE, &value), S_OK);
  EXPECT_EQ(value, 16u);
  ASSERT_EQ(type.GetUINT32(mf::MF_MT_AUDIO_BLOCK_ALIGNMENT, &value), S_OK);
  // Two channels of 2 bytes each.
  EXPECT_EQ(value, 4u);
  std::string read;
  for (;;) {
    std::uint32_t flags = 0;
    std::int64_t time = 0;
    std::unique_ptr<mf::MediaSample> sample;
    ASSERT_EQ(reader->ReadSample(mf::MF_SOURCE_READER_FIRST_AUDIO_STREAM, &flags, &time, &sample), S_OK);
    // Tested before the sample is touched, since the end of the stream may come without one.
    if (flags & mf::MF_SOURCE_READERF_ENDOFSTREAM) break;
    read.append(reinterpret_cast<const char*>(sample->bytes.data()), sample->bytes.size());
  }
  // Comparing the joined bytes leaves the reader free to cut samples where it likes, while a
  // swapped, lost or repeated byte still shows.
  EXPECT_EQ(read, expected);
}

TEST_F(Mp4FamilySourceReaderTest, FilesOfAnotherFamilyAndUnknownFamiliesAreRefused) {
  // The explicit mpegts format overrides the extension, so only the content tells the family.
  const std::string ts = folder_.File("really-ts.mp4").string();
  ASSERT_TRUE(RunFfmpegQuietly(
      {"-f", "lavfi", "-i", "testsrc2=duration=1:size=160x120:rate=25", "-c:v", "libx264", "-f", "mpegts", ts}));
  std::unique_ptr<mf::SourceReader> reader;
  EXPECT_TRUE(FAILED(Open(ts, reader)));
  EXPECT_FALSE(reader);
  // Here the family asked for matches the content, yet the format list itself is rejected as a bad
  // argument.
  EXPECT_EQ(Open(ts, reader, "mpegts"), E_INVALIDARG);
}

}  // namespace
