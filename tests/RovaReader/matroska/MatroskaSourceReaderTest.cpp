// The source reader stand-in over ffmpeg-made files: the attributes of the
// first video and audio streams, samples in the form Windows' decoders take
// them, sample times at the stream's own precision, moves, the end of the
// stream, and files it must refuse.

#include <gtest/gtest.h>

#include "common/codecsdk/CMCExtIO.h"
#include "platform/mf/SourceReader.h"
#include "platform/text/Utf.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

namespace mf = platform::mf;

// Checks the source reader by encoding short synthetic clips with ffmpeg and reading back what it
// reports. Each test builds a file with Make and opens it with Open, which puts a CMCExtIO under
// the reader; the tests then ask for media types or pull samples through Next. The reader reaches
// the file through raw pointers to the fixture's io_, so io_ has to outlive it.
const std::vector<std::string> kPicture = {"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=30000/1001:duration=2"};
const std::vector<std::string> kSound = {"-f", "lavfi", "-i", "sine=sample_rate=48000:duration=2"};

class MatroskaSourceReaderTest : public testing::Test {
 protected:
  // The options go between ffmpeg's general flags and the output path, and ffmpeg picks the
  // container from the extension in name. A failed run is recorded but does not stop the test; the
  // path is returned all the same.
  std::string Make(const std::string& name, const std::vector<std::string>& options) {
    const std::string path = folder_.File(name).string();
    std::vector<std::string> arguments = {"ffmpeg", "-nostdin", "-v", "error", "-y"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(path);
    EXPECT_EQ(RunProgram(arguments).exitCode, 0);
    return path;
  }

  // Replaces io_, so a reader from an earlier call would be left with pointers to a destroyed
  // object: keep one reader per test. Init is checked apart from the result, so that a refusal
  // comes from the reader and not from a file that could not be opened.
  HRESULT Open(const std::string& path, std::unique_ptr<mf::SourceReader>& reader) {
    const std::wstring wide = platform::Utf8ToWide(path);
    io_ = std::make_unique<CMCExtIO>(nullptr, nullptr);
    EXPECT_EQ(io_->Init(wide.c_str()), S_OK);
    const mf::ByteSource bytes{io_.get(), {&CMCExtIO::CancelInterrupt, io_.get()}, {&CMCExtIO::ReadFailed, io_.get()}};
    return mf::MFCreateSourceReaderFromURL(wide.c_str(), bytes, reader);
  }

  // Returns null once the stream has no more samples, which still has to come with S_OK; the flags
  // tell the caller why. The time is compared only when there is a sample to carry one.
  std::unique_ptr<mf::MediaSample> Next(mf::SourceReader& reader, std::uint32_t stream, std::uint32_t* flags) {
    std::int64_t time = 0;
    std::unique_ptr<mf::MediaSample> sample;
    EXPECT_EQ(reader.ReadSample(stream, flags, &time, &sample), S_OK);
    if (sample) {
      EXPECT_EQ(time, sample->time);
    }
    return sample;
  }

  // Members are destroyed in reverse order, so io_ goes before the folder that holds its file.
  TemporaryFolder folder_;
  std::unique_ptr<CMCExtIO> io_;
};

TEST_F(MatroskaSourceReaderTest, StreamsAreDescribedAsMediaFoundationDoes) {
  std::vector<std::string> options = kPicture;
  // Both inputs must stand before the codec options, since ffmpeg applies options to the next file
  // named, here the output.
  options.insert(options.end(), kSound.begin(), kSound.end());
  options.insert(options.end(), {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-color_range", "tv", "-colorspace", "bt709",
                                 "-c:a", "aac"});
  std::unique_ptr<mf::SourceReader> reader;
  ASSERT_EQ(Open(Make("clip.mkv", options), reader), S_OK);

  mf::MediaType video;
  ASSERT_EQ(reader->GetNativeMediaType(mf::MF_SOURCE_READER_FIRST_VIDEO_STREAM, &video), S_OK);
  GUID guid{};
  std::uint64_t pair = 0;
  std::uint32_t value = 0;
  ASSERT_EQ(video.GetGUID(mf::MF_MT_MAJOR_TYPE, &guid), S_OK);
  EXPECT_EQ(guid, mf::MFMediaType_Video);
  ASSERT_EQ(video.GetGUID(mf::MF_MT_SUBTYPE, &guid), S_OK);
  EXPECT_EQ(guid, mf::MFVideoFormat_H264);
  ASSERT_EQ(video.GetUINT64(mf::MF_MT_FRAME_SIZE, &pair), S_OK);
  // Two 32-bit halves in one value: width above, height below. The frame rate is packed the same
  // way, numerator above denominator.
  EXPECT_EQ(pair, (std::uint64_t{160} << 32) | 120);
  ASSERT_EQ(video.GetUINT64(mf::MF_MT_FRAME_RATE, &pair), S_OK);
  EXPECT_EQ(pair, (std::uint64_t{30000} << 32) | 1001);
  ASSERT_EQ(video.GetUINT32(mf::MF_MT_YUV_MATRIX, &value), S_OK);
  EXPECT_EQ(value, 1u);
  ASSERT_EQ(video.GetUINT32(mf::MF_MT_VIDEO_NOMINAL_RANGE, &value), S_OK);
  EXPECT_EQ(value, 2u);
  // The attribute exists but holds 64 bits, so the 32-bit getter reports a wrong type, not a
  // missing attribute as for the bits per sample below.
  EXPECT_EQ(video.GetUINT32(mf::MF_MT_FRAME_SIZE, &value), mf::MF_E_INVALIDTYPE);

  mf::MediaType audio;
  ASSERT_EQ(reader->GetNativeMediaType(mf::MF_SOURCE_READER_FIRST_AUDIO_STREAM, &audio), S_OK);
  ASSERT_EQ(audio.GetGUID(mf::MF_MT_SUBTYPE, &guid), S_OK);
  EXPECT_EQ(guid, mf::MFAudioFormat_AAC);
  ASSERT_EQ(audio.GetUINT32(mf::MF_MT_AUDIO_SAMPLES_PER_SECOND, &value), S_OK);
  EXPECT_EQ(value, 48000u);
  ASSERT_EQ(audio.GetUINT32(mf::MF_MT_AUDIO_NUM_CHANNELS, &value), S_OK);
  EXPECT_EQ(value, 1u);
  ASSERT_EQ(audio.GetUINT32(mf::MF_MT_AAC_PAYLOAD_TYPE, &value), S_OK);
  EXPECT_EQ(value, mf::kAacPayloadAdts);
  EXPECT_EQ(audio.GetUINT32(mf::MF_MT_AUDIO_BITS_PER_SAMPLE, &value), mf::MF_E_ATTRIBUTENOTFOUND);

  std::int64_t duration = 0;
  ASSERT_EQ(reader->GetDuration(&duration), S_OK);
  // Two seconds in 100 ns units, give or take 50 ms: the streams end on whole frames, and 96000
  // sound samples are 93.75 AAC frames.
  EXPECT_NEAR(static_cast<double>(duration), 2.0e7, 0.05e7);
}

TEST_F(MatroskaSourceReaderTest, SamplesComeInTheFormDecodersTake) {
  std::vector<std::string> options = kPicture;
  options.insert(options.end(), kSound.begin(), kSound.end());
  options.insert(options.end(), {"-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac"});
  std::unique_ptr<mf::SourceReader> reader;
  ASSERT_EQ(Open(Make("clip.mkv", options), reader), S_OK);
  std::uint32_t flags = 0;
  // H.264 in Annex B form, its parameter sets first.
  const auto picture = Next(*reader, mf::MF_SOURCE_READER_FIRST_VIDEO_STREAM, &flags);
  ASSERT_TRUE(picture);
  const auto& units = picture->bytes;
  ASSERT_GE(units.size(), 5u);
  EXPECT_EQ(units[0] | units[1], 0);
  EXPECT_TRUE(units[2] == 1 || (units[2] == 0 && units[3] == 1));
  bool sequenceParameterSet = false;
  // Looks for a three-byte start code followed by a NAL header whose low five bits are 7, the
  // sequence parameter set. The whole sample is searched because other units may stand before it.
  // Writing i + 3 on the left keeps the unsigned size from wrapping.
  for (std::size_t i = 0; i + 3 < units.size(); ++i)
    sequenceParameterSet |= units[i] == 0 && units[i + 1] == 0 && units[i + 2] == 1 && (units[i + 3] & 0x1F) == 7;
  EXPECT_TRUE(sequenceParameterSet);
  // AAC as ADTS frames whose length is the whole sample.
  ASSERT_EQ(reader->SetCurrentPosition(0), S_OK);
  std::int64_t previous = -1;
  for (int i = 0; i < 20; ++i) {
    const auto sound = Next(*reader, mf::MF_SOURCE_READER_FIRST_AUDIO_STREAM, &flags);
    ASSERT_TRUE(sound);
    const auto& bytes = sound->bytes;
    ASSERT_GE(bytes.size(), 7u);
    EXPECT_EQ(bytes[0], 0xFF);
    // The mask keeps the rest of the sync word and the two layer bits, which must be zero, and
    // leaves out the MPEG version and the checksum bit, which may take either value.
    EXPECT_EQ(bytes[1] & 0xF6, 0xF0);
    // The 13-bit frame length, header included, lies across three bytes. A length of 300 has 0 in
    // the low bits of byte 3, 37 in byte 4 and 4 in the top of byte 5: 37 * 8 + 4.
    EXPECT_EQ(((bytes[3] & 3u) << 11) | (bytes[4] << 3) | (bytes[5] >> 5), bytes.size());
    // Whole frames of 1024 samples apart, not the file's milliseconds.
    if (previous >= 0) {
      // A step is 213333.3 units; times rounded to milliseconds would step by 210000 or 220000 and
      // fail.
      EXPECT_NEAR(static_cast<double>(sound->time - previous), 1024 * 1e7 / 48000, 1.0) << i;
    }
    previous = sound->time;
  }
}

TEST_F(MatroskaSourceReaderTest, MovesToTheKeyFrameAtOrBeforeAndEnds) {
  std::vector<std::string> options = kPicture;
  // Key frames come at most 15 frames apart, and without B-frames the coding order is the
  // presentation order, so samples can be counted as frames.
  options.insert(options.end(), {"-c:v", "libx264", "-g", "15", "-bf", "0", "-pix_fmt", "yuv420p"});
  std::unique_ptr<mf::SourceReader> reader;
  ASSERT_EQ(Open(Make("clip.mkv", options), reader), S_OK);
  std::uint32_t flags = 0;
  ASSERT_EQ(reader->SetCurrentPosition(11'000'000), S_OK);  // frame 32: back to key frame 30
  auto sample = Next(*reader, mf::MF_SOURCE_READER_FIRST_VIDEO_STREAM, &flags);
  ASSERT_TRUE(sample);
  EXPECT_NEAR(static_cast<double>(sample->time), 30 * 1001 * 1e7 / 30000, 1e4);
  // The next sample would be frame 31, so reading on towards the target cannot pass; the reader
  // has to go back.
  ASSERT_EQ(reader->SetCurrentPosition(14'000'000), S_OK);  // frame 41: back to 30 too
  sample = Next(*reader, mf::MF_SOURCE_READER_FIRST_VIDEO_STREAM, &flags);
  ASSERT_TRUE(sample);
  EXPECT_NEAR(static_cast<double>(sample->time), 30 * 1001 * 1e7 / 30000, 1e4);
  int left = 0;
  while (Next(*reader, mf::MF_SOURCE_READER_FIRST_VIDEO_STREAM, &flags)) ++left;
  // The clip has frames 0 to 59 and frame 30 is already read, which leaves 31 to 59.
  EXPECT_EQ(left, 29);
  EXPECT_EQ(flags, mf::MF_SOURCE_READERF_ENDOFSTREAM);

  mf::MediaType type;
  EXPECT_EQ(reader->GetNativeMediaType(mf::MF_SOURCE_READER_FIRST_AUDIO_STREAM, &type), mf::MF_E_INVALIDSTREAMNUMBER);
}

TEST_F(MatroskaSourceReaderTest, OnlyMatroskaIsRead) {
  std::vector<std::string> options = kPicture;
  options.insert(options.end(), {"-c:v", "libx264", "-pix_fmt", "yuv420p"});
  std::unique_ptr<mf::SourceReader> reader;
  // The coding is one the reader takes from Matroska, so only the container can be the cause of
  // the refusal.
  EXPECT_TRUE(FAILED(Open(Make("clip.mp4", options), reader)));
  EXPECT_FALSE(reader);
}

}  // namespace
