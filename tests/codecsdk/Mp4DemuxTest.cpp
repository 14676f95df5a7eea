// The stand-in of the SDK's MP4 demuxer over ffmpeg-made files: the stream
// table with the SDK's type numbers, sample-entry FourCCs and format
// details, the sample index's durations, and the containers it refuses.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "common/codecsdk/CMCExtIO.h"
#include "platform/codecsdk/Mp4Demux.h"
#include "platform/codecsdk/Mp4StreamParser.h"
#include "platform/text/Utf.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using namespace platform::codecsdk;

// Takes exactly four characters and the closing zero; the first lands in the high byte, so "avc1"
// is 0x61766331. The casts keep a character above 0x7F from spreading its sign into the other
// bytes.
constexpr std::uint32_t FourCC(const char (&text)[5]) {
  return std::uint32_t{static_cast<std::uint8_t>(text[0])} << 24 |
         std::uint32_t{static_cast<std::uint8_t>(text[1])} << 16 |
         std::uint32_t{static_cast<std::uint8_t>(text[2])} << 8 | std::uint32_t{static_cast<std::uint8_t>(text[3])};
}

// Two seconds of 29.97 fps video, 60 pictures.
const std::vector<std::string> kVideo = {"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=30000/1001:duration=2"};
// Two seconds of sound, starting late by the offset in seconds.
std::vector<std::string> Tone(int channels, const char* offset = "0") {
  // ffmpeg applies input options to the next -i, so the offset has to stand before it and delays
  // this input alone. The sine source is mono; aformat spreads it to the layout asked for, and a
  // count other than 6 gives stereo.
  return {"-itsoffset",
          offset,
          "-f",
          "lavfi",
          "-i",
          "sine=frequency=440:sample_rate=48000:duration=2,aformat=channel_layouts=" +
              std::string(channels == 6 ? "5.1" : "stereo")};
}

// One ffmpeg run: the arguments of each input, then the output options, which must follow all
// inputs and precede the file name. The container follows from the name's extension.
struct Fixture {
  const char* name;
  std::vector<std::vector<std::string>> inputs;
  std::vector<std::string> encoding;
};

// Files with two sound tracks need -map, since ffmpeg by default takes one audio stream only. The
// group lengths of the first two set where the seek tests expect sync pictures.
const Fixture kFixtures[] = {
    {"h264_aac.mp4", {kVideo, Tone(2)}, {"-c:v", "libx264", "-g", "15", "-bf", "2", "-c:a", "aac"}},
    {"hevc10.mp4",
     {kVideo},
     {"-c:v", "libx265", "-pix_fmt", "yuv420p10le", "-x265-params", "log-level=error:keyint=12:bframes=2"}},
    {"two_audio.mp4",
     {kVideo, Tone(2), Tone(6)},
     {"-map", "0", "-map", "1", "-map", "2", "-c:v", "libx264", "-c:a", "aac"}},
    {"late_pcm.mov", {kVideo, Tone(2, "0.5")}, {"-c:v", "libx264", "-c:a", "pcm_s16be"}},
    {"ac3_aac.mp4",
     {kVideo, Tone(2), Tone(2)},
     {"-map", "0", "-map", "1", "-map", "2", "-c:v", "libx264", "-c:a:0", "ac3", "-c:a:1", "aac"}},
    {"audio_only.mp4", {Tone(2)}, {"-c:a", "aac"}},
    {"h264.ts", {kVideo}, {"-c:v", "libx264"}},
};

// The last two columns depend on the kind of stream: width and profile for video, channels and
// bits per sample for audio.
struct StreamRow {
  std::int32_t type;
  std::uint32_t fourCC;
  std::int32_t widthOrChannels;
  std::uint32_t bitsPerSampleOrProfile;
};

// Encodes the fixture files into a temporary folder before the first test and deletes them after
// the last. Mp4StreamParserTest inherits both steps, so gtest runs them again for that suite, with
// a new folder.
class Mp4DemuxTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TemporaryFolder;
    for (const Fixture& fixture : kFixtures) {
      std::vector<std::string> arguments = {"ffmpeg", "-v", "error", "-y"};
      for (const auto& input : fixture.inputs) arguments.insert(arguments.end(), input.begin(), input.end());
      arguments.insert(arguments.end(), fixture.encoding.begin(), fixture.encoding.end());
      arguments.push_back(Path(fixture.name));
      const ProgramResult made = RunProgram(arguments);
      ASSERT_EQ(made.exitCode, 0) << fixture.name << ": " << made.errors;
    }
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static std::string Path(const char* name) { return (folder_->Path() / name).string(); }

  static HRESULT Open(CMCExtIO& io, const char* name, std::unique_ptr<Mp4Demux>& demux) {
    const std::wstring wide = platform::Utf8ToWide(Path(name));
    // The record must know the file before the demuxer opens on it; a failure here leaves demux
    // untouched. Both callbacks carry the address of io, so io has to outlive the demuxer.
    const HRESULT hr = io.Init(wide.c_str());
    if (FAILED(hr)) return hr;
    return Mp4Demux::Open(io, wide.c_str(), AVIOInterruptCB{&CMCExtIO::CancelInterrupt, &io},
                          ReadFailureCB{&CMCExtIO::ReadFailed, &io}, demux);
  }

  static inline TemporaryFolder* folder_ = nullptr;
};

TEST_F(Mp4DemuxTest, StreamTableOfEveryFixture) {
  struct Case {
    const char* name;
    std::vector<StreamRow> streams;
  };
  // Rows stand in the order of the file's tracks, as the index is what the test looks them up by.
  // h264.ts has no row because it must not open at all.
  const Case cases[] = {
      {"h264_aac.mp4", {{kMp4H264, FourCC("avc1"), 320, 100}, {kMp4Aac, FourCC("mp4a"), 2, 16}}},
      {"hevc10.mp4", {{kMp4Hevc, FourCC("hev1"), 320, 2}}},
      {"two_audio.mp4",
       {{kMp4H264, FourCC("avc1"), 320, 100}, {kMp4Aac, FourCC("mp4a"), 2, 16}, {kMp4Aac, FourCC("mp4a"), 6, 16}}},
      {"late_pcm.mov", {{kMp4H264, FourCC("avc1"), 320, 100}, {kMp4Pcm, kMp4FourCCTwos, 2, 16}}},
      {"ac3_aac.mp4",
       {{kMp4H264, FourCC("avc1"), 320, 100}, {kMp4Ac3, FourCC("ac-3"), 2, 16}, {kMp4Aac, FourCC("mp4a"), 2, 16}}},
      {"audio_only.mp4", {{kMp4Aac, FourCC("mp4a"), 2, 16}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CMCExtIO io(nullptr, nullptr);
    std::unique_ptr<Mp4Demux> demux;
    ASSERT_EQ(Open(io, c.name, demux), S_OK);
    ASSERT_EQ(demux->StreamCount(), static_cast<std::int32_t>(c.streams.size()));
    for (std::int32_t i = 0; i < demux->StreamCount(); ++i) {
      SCOPED_TRACE(i);
      const StreamRow& want = c.streams[static_cast<std::size_t>(i)];
      Mp4StreamFormat format;
      ASSERT_EQ(demux->GetStreamFormat(i, format), S_OK);
      EXPECT_EQ(format.type, want.type);
      EXPECT_EQ(format.fourCC, want.fourCC);
      // 60 pictures last 2.002 s, and AAC adds up to a block or so of 21 ms. The sound that starts
      // 0.5 s late must still give 2.0, so the delay may not be counted in.
      EXPECT_NEAR(format.durationSeconds, 2.0, 0.1);
      EXPECT_GT(format.sampleCount, 0u);
      // The format carries either video or audio details, and the pointer that is set tells which.
      if (format.video) {
        EXPECT_EQ(format.audio, nullptr);
        EXPECT_EQ(format.video->width, want.widthOrChannels);
        EXPECT_EQ(format.video->height, 240);
        // High, Main 10: read from the stream itself, the sample table has none.
        EXPECT_EQ(format.video->profile, want.bitsPerSampleOrProfile);
        // The exact value is 333666.67, rounded up.
        EXPECT_EQ(format.video->averageTimePerFrame, 333667);  // 1001/30000 s in 100 ns
        EXPECT_EQ(format.sampleCount, 60u);
        // avcC or hvcC: the decoders' parameter sets.
        EXPECT_GT(format.decoderConfigLength, 8u);
      } else {
        ASSERT_NE(format.audio, nullptr);
        EXPECT_EQ(format.audio->channels, want.widthOrChannels);
        EXPECT_EQ(format.audio->samplesPerSec, 48000u);
        EXPECT_EQ(format.audio->bitsPerSample, want.bitsPerSampleOrProfile);
      }
    }
    Mp4StreamFormat beyond;
    // The count is the first index past the end. The index is signed, so a negative one has to be
    // refused as well.
    EXPECT_EQ(demux->GetStreamFormat(demux->StreamCount(), beyond), E_INVALIDARG);
    EXPECT_EQ(demux->GetStreamFormat(-1, beyond), E_INVALIDARG);
  }
}

TEST_F(Mp4DemuxTest, SampleDurationsInDecodeOrder) {
  CMCExtIO io(nullptr, nullptr);
  std::unique_ptr<Mp4Demux> demux;
  ASSERT_EQ(Open(io, "h264_aac.mp4", demux), S_OK);

  // B-frames shift the decode times, not their spacing; the last picture
  // lasts as long as the others.
  EXPECT_EQ(demux->SampleDurations(0, 1000), std::vector<std::int64_t>(60, 900900));
  EXPECT_EQ(demux->SampleDurations(0, 10), std::vector<std::int64_t>(10, 900900));

  // 1024 frames per AAC block at 48 kHz; the last block may be cut short.
  const std::vector<std::int64_t> audio = demux->SampleDurations(1, 1000);
  // 96000 samples make 93.75 blocks of 1024. One block lasts 1024 * 27,000,000 / 48000 = 576000
  // ticks.
  ASSERT_GT(audio.size(), 90u);
  for (std::size_t i = 0; i + 1 < audio.size(); ++i) ASSERT_EQ(audio[i], 576000) << i;
  EXPECT_GT(audio.back(), 0);
  EXPECT_LE(audio.back(), 576000);

  // The file has streams 0 and 1. A stream that does not exist gives an empty list, not an error
  // code.
  EXPECT_TRUE(demux->SampleDurations(2, 10).empty());
  EXPECT_TRUE(demux->SampleDurations(-1, 10).empty());
}

TEST_F(Mp4DemuxTest, OpensNoOtherContainer) {
  CMCExtIO io(nullptr, nullptr);
  std::unique_ptr<Mp4Demux> demux;
  // The same kind of H.264 video opens from an MP4 file, so the container is what is refused here.
  EXPECT_EQ(Open(io, "h264.ts", demux), E_FAIL);
  EXPECT_EQ(demux, nullptr);
}

struct DirectSample {
  std::string data;
  std::int64_t presentationTime;
  std::int64_t decodeTime;
  bool sync;
  bool operator==(const DirectSample&) const = default;
};

// One stream's samples as FFmpeg reads the file by itself, times in 27 MHz.
std::vector<DirectSample> ReadDirectly(const std::string& path, int stream) {
  std::vector<DirectSample> samples;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return samples;
  // The stream index must exist in the file; it is not checked. Callers check the number of
  // samples, which also catches the empty list of a failed open.
  const AVRational base = format->streams[stream]->time_base;
  AVPacket* packet = av_packet_alloc();
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == stream) {
      samples.push_back({std::string(reinterpret_cast<char*>(packet->data), static_cast<std::size_t>(packet->size)),
                         av_rescale_q(packet->pts, base, {1, 27'000'000}),
                         av_rescale_q(packet->dts, base, {1, 27'000'000}), (packet->flags & AV_PKT_FLAG_KEY) != 0});
    }
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  avformat_close_input(&format);
  return samples;
}

class Mp4StreamParserTest : public Mp4DemuxTest {
 protected:
  // Like Open, but the parser is bound to one stream when it is opened, so a wrong index fails
  // here and not at the first read.
  static HRESULT OpenParser(CMCExtIO& io, const char* name, std::int32_t stream,
                            std::unique_ptr<Mp4StreamParser>& parser) {
    const std::wstring wide = platform::Utf8ToWide(Path(name));
    const HRESULT hr = io.Init(wide.c_str());
    if (FAILED(hr)) return hr;
    return Mp4StreamParser::Open(io, wide.c_str(), stream, AVIOInterruptCB{&CMCExtIO::CancelInterrupt, &io},
                                 ReadFailureCB{&CMCExtIO::ReadFailed, &io}, parser);
  }
  static void ExpectSeeks(const char* name, const std::vector<DirectSample>& samples);
  static void ExpectSeeks(const char* name, const std::vector<DirectSample>& samples, bool replayed);
};

// AAC samples are the file's bytes behind an ADTS header that states the
// frame's length; H.264 samples come in Annex B form: start codes in place
// of the length fields, and the parameter sets before each sync sample.
TEST_F(Mp4StreamParserTest, EachStreamAloneGivesItsSamplesInDecodeOrder) {
  for (const std::int32_t stream : {0, 1}) {
    SCOPED_TRACE(stream);
    const std::vector<DirectSample> expected = ReadDirectly(Path("h264_aac.mp4"), stream);
    ASSERT_GT(expected.size(), 50u);
    CMCExtIO io(nullptr, nullptr);
    std::unique_ptr<Mp4StreamParser> parser;
    ASSERT_EQ(OpenParser(io, "h264_aac.mp4", stream, parser), S_OK);
    Mp4Sample sample{};
    for (const DirectSample& want : expected) {
      ASSERT_EQ(parser->ReadSample(sample), S_OK);
      EXPECT_EQ(sample.presentationTime, want.presentationTime);
      EXPECT_EQ(sample.decodeTime, want.decodeTime);
      EXPECT_EQ(sample.sync, want.sync);
      const std::string data(reinterpret_cast<const char*>(sample.data), sample.size);
      if (stream == 1) {
        // An ADTS header without a CRC is 7 bytes; FF F1 is its sync word with the flag for no
        // CRC.
        ASSERT_EQ(data.size(), want.data.size() + 7);
        EXPECT_EQ(static_cast<std::uint8_t>(data[0]), 0xFF);
        EXPECT_EQ(static_cast<std::uint8_t>(data[1]), 0xF1);
        // The 13-bit length counts the header too and lies across three bytes. For 300 bytes of
        // AAC it is 307: 0 in byte 3, 38 in byte 4 and 3 in the top bits of byte 5, and 38 * 8 + 3
        // = 307. The casts matter where char is signed.
        const std::size_t stated = (static_cast<std::size_t>(data[3] & 0x03) << 11) |
                                   (static_cast<std::size_t>(static_cast<std::uint8_t>(data[4])) << 3) |
                                   (static_cast<std::size_t>(static_cast<std::uint8_t>(data[5])) >> 5);
        EXPECT_EQ(stated, data.size());
        EXPECT_TRUE(data.substr(7) == want.data);
        continue;
      }
      // The length is given because the text begins with zero bytes and would otherwise be empty.
      EXPECT_EQ(data.substr(0, 4), std::string("\0\0\0\1", 4));
      // A four-byte start code takes the place of a four-byte length, so a plain sample keeps its
      // size; a sync sample grows by the parameter sets.
      if (want.sync) {
        EXPECT_GT(data.size(), want.data.size());
      } else {
        EXPECT_EQ(data.size(), want.data.size());
      }
    }
    // The end of the stream is S_FALSE, which is still a success code, so a loop on SUCCEEDED
    // would not stop here.
    EXPECT_EQ(parser->ReadSample(sample), S_FALSE);
  }
  CMCExtIO io(nullptr, nullptr);
  std::unique_ptr<Mp4StreamParser> parser;
  EXPECT_EQ(OpenParser(io, "h264_aac.mp4", 2, parser), E_INVALIDARG);
}

// Targets on pictures around the sync pictures of 29.97 streams with
// B-frames: H.264 in 15-picture groups, and HEVC in 12-picture groups whose
// last pictures are decoded after the next sync picture. Also between two
// pictures.
TEST_F(Mp4StreamParserTest, SeekFindsTheSyncSampleAndThePictureShownAtTheTarget) {
  for (const char* name : {"h264_aac.mp4", "hevc10.mp4"}) {
    SCOPED_TRACE(name);
    const std::vector<DirectSample> samples = ReadDirectly(Path(name), 0);
    ASSERT_EQ(samples.size(), 60u);
    ExpectSeeks(name, samples);
  }
}

void Mp4StreamParserTest::ExpectSeeks(const char* name, const std::vector<DirectSample>& samples) {
  // With room for no sample the seek reads the file again instead.
  for (const bool replayed : {true, false}) {
    SCOPED_TRACE(replayed ? "replayed" : "read again");
    ExpectSeeks(name, samples, replayed);
  }
}

// Works out the expected answer for each target from the directly read samples, seeks, and then
// reads on to the end. One parser serves all targets, so each seek after the first starts from the
// end of the stream.
void Mp4StreamParserTest::ExpectSeeks(const char* name, const std::vector<DirectSample>& samples, bool replayed) {
  CMCExtIO io(nullptr, nullptr);
  std::unique_ptr<Mp4StreamParser> parser;
  ASSERT_EQ(OpenParser(io, name, 0, parser), S_OK);
  if (!replayed) parser->LimitReplay(1);

  const double picture = 1001.0 / 30000.0;
  // The targets are not in rising order, so seeks also go back to earlier groups. 14.5 and 0.4
  // fall between two pictures.
  for (const double frames :
       {0.0, 1.0, 7.0, 13.0, 10.0, 11.0, 12.0, 14.0, 14.5, 15.0, 16.0, 22.0, 23.0, 29.0, 31.0, 44.0, 59.0, 7.0, 0.4}) {
    SCOPED_TRACE(frames);
    // The same instant that Seek gets in seconds, in 27 MHz ticks. With sync pictures at 0 and 15,
    // target 14.5 is 13063050: the picture shown is number 14 at 12612600 and the sync sample is
    // the one at 0.
    const auto target = static_cast<std::int64_t>(frames * 900900);
    std::int64_t sync = -1;
    std::int64_t shown = -1;
    for (const DirectSample& s : samples) {
      // Samples are in decode order, so a later one can still be shown earlier; the scan must not
      // stop at the first that lies past the target.
      if (s.presentationTime > target) continue;
      shown = std::max(shown, s.presentationTime);
      if (s.sync) sync = std::max(sync, s.presentationTime);
    }
    Mp4SeekResult result{};
    ASSERT_EQ(parser->Seek(frames * picture, result), S_OK);
    EXPECT_EQ(result.referenceTime, sync);
    EXPECT_EQ(result.targetTime, shown);
    // The samples from the sync sample on, the ones the search read past
    // included, come in file order to the end.
    const auto from = std::find_if(samples.begin(), samples.end(),
                                   [&](const DirectSample& s) { return s.sync && s.presentationTime == sync; });
    // Also stops the test when no sync sample was found and sync is still -1.
    ASSERT_NE(from, samples.end());
    Mp4Sample sample{};
    for (auto want = from; want != samples.end(); ++want) {
      ASSERT_EQ(parser->ReadSample(sample), S_OK) << want - samples.begin();
      EXPECT_EQ(sample.presentationTime, want->presentationTime) << want - samples.begin();
      EXPECT_EQ(sample.sync, want->sync);
    }
    EXPECT_EQ(parser->ReadSample(sample), S_FALSE);
  }
  Mp4SeekResult before{};
  // One picture before zero there is no sync sample to start from, so the seek fails instead of
  // moving to the first one.
  EXPECT_EQ(parser->Seek(-picture, before), E_FAIL);
}

}  // namespace
