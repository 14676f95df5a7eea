// Annex B units handed to libavformat's MP4 muxer length-prefixed, with the
// decoder configuration it makes of their parameter sets: the file written
// must be the one the muxer writes of the Annex B units themselves, byte for
// byte, for the encoders' own units and for units whose start codes sit
// where the split is easy to get wrong. And MP4 samples that the stream
// parser hands as the file holds them, announced so to the codec SDK's MP4
// multiplexer: the same file as of their Annex B form.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

#include "../McMuxFeed.h"
#include "common/codecsdk/CMCExtIO.h"
#include "platform/codecsdk/Mp4StreamParser.h"
#include "platform/codecsdk/engine/AvPointers.h"
#include "platform/codecsdk/engine/McMuxProbe.h"
#include "platform/codecsdk/engine/Mp4LengthPrefixed.h"
#include "platform/text/Utf.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using namespace platform::codecsdk;
using Bytes = std::vector<std::uint8_t>;

Bytes ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ParametersFree {
  void operator()(AVCodecParameters* parameters) const { avcodec_parameters_free(&parameters); }
};
using ParametersPtr = std::unique_ptr<AVCodecParameters, ParametersFree>;

// The file libavformat's "mp4" muxer writes of the units, one picture each.
Bytes Muxed(const std::filesystem::path& path, const AVCodecParameters& parameters, const std::vector<Bytes>& units) {
  AVFormatContext* format = nullptr;
  EXPECT_GE(avformat_alloc_output_context2(&format, nullptr, "mp4", path.c_str()), 0);
  AVStream* stream = avformat_new_stream(format, nullptr);
  EXPECT_GE(avcodec_parameters_copy(stream->codecpar, &parameters), 0);
  stream->time_base = AVRational{1, 90000};
  EXPECT_GE(avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE), 0);
  EXPECT_GE(avformat_write_header(format, nullptr), 0);
  for (std::size_t i = 0; i < units.size(); ++i) {
    AvPacketPtr packet(av_packet_alloc());
    EXPECT_GE(av_new_packet(packet.get(), static_cast<int>(units[i].size())), 0);
    std::copy(units[i].begin(), units[i].end(), packet->data);
    packet->pts = packet->dts = static_cast<std::int64_t>(i) * 3600;
    packet->duration = 3600;
    if (i == 0) packet->flags |= AV_PKT_FLAG_KEY;
    EXPECT_GE(av_write_frame(format, packet.get()), 0) << i;
  }
  EXPECT_GE(av_write_trailer(format), 0);
  avio_closep(&format->pb);
  avformat_free_context(format);
  return ReadAll(path);
}

// Units whose start codes lie at the edges of the split: three-byte codes,
// zeros in front of a code, bytes before the first one, a code in the last
// three bytes or with one byte behind it, an empty NAL unit, and codes on
// both sides of each sixteen-byte step of the search.
std::vector<Bytes> EdgeUnits() {
  std::vector<Bytes> units = {
      {0, 0, 1, 0x41, 0xAA, 0xBB},          {0, 0, 0, 1, 0x41, 0xAA, 0, 0, 0, 0, 1, 0x41, 0xBB},
      {0x12, 0x34, 0, 0, 1, 0x41, 0xCC},    {0, 0, 0, 1, 0x41, 0xAA, 0, 0, 1},
      {0, 0, 1, 0x41, 0xAA, 0, 0, 1, 0x41}, {0, 0, 1, 0, 0, 1, 0x41, 0xAA},
      {0, 0, 1, 0x41, 0xAA, 0, 0, 0, 0},
  };
  for (const std::size_t at : {13u, 14u, 15u, 16u, 17u, 30u, 31u, 32u}) {
    Bytes unit(48, 0x55);
    unit[0] = unit[1] = 0;
    unit[2] = 1;
    unit[3] = 0x41;
    unit[at] = unit[at + 1] = 0;
    unit[at + 2] = 1;
    unit[at - 1] = 0;
    units.push_back(unit);
  }
  return units;
}

struct Encoding {
  const char* what;
  AVCodecID codec;
  std::vector<std::string> arguments;
};

const Encoding kEncodings[] = {
    {"H.264 Main", AV_CODEC_ID_H264, {"-c:v", "libx264", "-profile:v", "main", "-f", "h264"}},
    {"H.264 High", AV_CODEC_ID_H264, {"-c:v", "libx264", "-f", "h264"}},
    {"H.264 High 4:4:4", AV_CODEC_ID_H264, {"-pix_fmt", "yuv444p", "-c:v", "libx264", "-f", "h264"}},
    {"HEVC", AV_CODEC_ID_HEVC, {"-c:v", "libx265", "-x265-params", "log-level=error", "-f", "hevc"}},
};

TEST(Mp4LengthPrefixed, TheMuxerWritesTheSameFileAsOfTheAnnexBUnits) {
  TemporaryFolder folder;
  for (const Encoding& encoding : kEncodings) {
    SCOPED_TRACE(encoding.what);
    // One picture: the encoder's parameter sets, its SEI and the slices.
    std::vector<std::string> arguments = {
        "ffmpeg",    "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25",
        "-frames:v", "1"};
    arguments.insert(arguments.end(), encoding.arguments.begin(), encoding.arguments.end());
    const std::filesystem::path picture = folder.File("picture.es");
    arguments.push_back(picture.string());
    ASSERT_EQ(RunProgram(arguments).exitCode, 0);
    std::vector<Bytes> units = {ReadAll(picture)};
    const std::vector<Bytes> edges = EdgeUnits();
    units.insert(units.end(), edges.begin(), edges.end());

    ParametersPtr annexB(avcodec_parameters_alloc());
    annexB->codec_type = AVMEDIA_TYPE_VIDEO;
    annexB->codec_id = encoding.codec;
    ASSERT_TRUE(ProbeUnit(units[0].data(), units[0].size(), annexB.get()));
    const Bytes expected = Muxed(folder.File("annexb.mp4"), *annexB, units);

    const Bytes config = Mp4DecoderConfig(*annexB, nullptr);
    ASSERT_FALSE(config.empty());
    ParametersPtr prefixed(avcodec_parameters_alloc());
    ASSERT_GE(avcodec_parameters_copy(prefixed.get(), annexB.get()), 0);
    av_freep(&prefixed->extradata);
    prefixed->extradata = static_cast<std::uint8_t*>(av_mallocz(config.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    std::copy(config.begin(), config.end(), prefixed->extradata);
    prefixed->extradata_size = static_cast<int>(config.size());
    AnnexBUnits split;
    std::vector<Bytes> converted;
    for (const Bytes& unit : units) {
      split.Split(unit.data(), unit.size());
      Bytes out(split.LengthPrefixedSize());
      split.WriteLengthPrefixed(unit.data(), out.data());
      converted.push_back(out);
    }
    EXPECT_EQ(Muxed(folder.File("prefixed.mp4"), *prefixed, converted), expected);
  }
}

TEST(Mp4LengthPrefixed, OtherCodecsAndStreamsWithoutParameterSetsGetNoConfiguration) {
  const struct {
    const char* what;
    AVCodecID codec;
    Bytes extradata;
  } cases[] = {{"MPEG-2 video", AV_CODEC_ID_MPEG2VIDEO, {0, 0, 1, 0xB3, 0x14, 0x00, 0xF0, 0x13}},
               {"H.264 without extradata", AV_CODEC_ID_H264, {}}};
  for (const auto& c : cases) {
    ParametersPtr parameters(avcodec_parameters_alloc());
    parameters->codec_type = AVMEDIA_TYPE_VIDEO;
    parameters->codec_id = c.codec;
    parameters->width = 320;
    parameters->height = 240;
    if (!c.extradata.empty()) {
      parameters->extradata = static_cast<std::uint8_t*>(av_mallocz(c.extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
      std::copy(c.extradata.begin(), c.extradata.end(), parameters->extradata);
      parameters->extradata_size = static_cast<int>(c.extradata.size());
    }
    EXPECT_TRUE(Mp4DecoderConfig(*parameters, nullptr).empty()) << c.what;
  }
}

struct StoredSample {
  Bytes bytes;
  std::int64_t presentationTime;
  bool sync;
  bool lengthPrefixed;
};

// The video samples of an MP4 file through the stream parser; handing: as
// the file holds them where they pass the multiplexer unchanged.
std::vector<StoredSample> VideoSamples(const std::filesystem::path& path, bool handing) {
  const std::wstring wide = platform::Utf8ToWide(path.string());
  CMCExtIO io(nullptr, nullptr);
  EXPECT_EQ(io.Init(wide.c_str()), S_OK);
  std::unique_ptr<Mp4StreamParser> parser;
  EXPECT_EQ(Mp4StreamParser::Open(io, wide.c_str(), 0, AVIOInterruptCB{&CMCExtIO::CancelInterrupt, &io},
                                  ReadFailureCB{&CMCExtIO::ReadFailed, &io}, parser),
            S_OK);
  std::vector<StoredSample> samples;
  if (!parser) return samples;
  if (handing) parser->HandLengthPrefixed();
  Mp4Sample sample{};
  while (parser->ReadSample(sample) == S_OK)
    samples.push_back(
        {Bytes(sample.data, sample.data + sample.size), sample.presentationTime, sample.sync, sample.lengthPrefixed});
  return samples;
}

// The MP4 the codec SDK's multiplexer writes of the samples, each announced
// in the form it has.
std::string MultiplexedFile(std::int32_t streamType, const std::vector<StoredSample>& samples) {
  Mp4MuxSettings settings{};
  mp4MuxDefaults(&settings, 0);
  Mp4Mux* mux = mp4MuxNew(nullptr, 0, &settings);
  MemoryOutput output;
  EXPECT_EQ(mp4MuxInitStream(mux, 0, &output.stream), 0);
  Fifo video(new_fifo_buf(0x1000000, 0x100000));
  Mp4MuxStreamSettings stream{};
  stream.streamType = streamType;
  EXPECT_EQ(mp4MuxAddStream(mux, &stream, &video->read), 0);
  for (const StoredSample& sample : samples)
    EXPECT_EQ(Push(video.get(), sample.presentationTime, sample.bytes, sample.lengthPrefixed), 0u);
  EXPECT_EQ(mp4MuxDone(mux, 0), 0);
  mp4MuxFree(mux);
  return output.bytes;
}

TEST(Mp4LengthPrefixed, SamplesHandedAsTheFileHoldsThemGiveTheFileTheirAnnexBFormGives) {
  const struct {
    const char* what;
    std::int32_t streamType;
    std::vector<std::string> video;
    bool handsSome;
  } cases[] = {
      {"H.264 Main", McMuxStream_H264, {"-c:v", "libx264", "-profile:v", "main", "-bf", "2"}, true},
      {"H.264 High", McMuxStream_H264, {"-c:v", "libx264", "-bf", "3"}, true},
      {"HEVC", McMuxStream_Hevc, {"-c:v", "libx265", "-x265-params", "log-level=error:bframes=2"}, true},
      // A timing SEI in every picture: the conversion may put parameter
      // sets in front of one, so each goes through it.
      {"H.264, a timing SEI in every picture",
       McMuxStream_H264,
       {"-c:v", "libx264", "-x264-params", "nal-hrd=vbr", "-b:v", "1M", "-maxrate", "1M", "-bufsize", "1M"},
       false},
  };
  TemporaryFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> arguments = {
        "ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=2",
        "-g",     "10"};
    arguments.insert(arguments.end(), c.video.begin(), c.video.end());
    const std::filesystem::path file = folder.File("source.mp4");
    arguments.push_back(file.string());
    ASSERT_EQ(RunProgram(arguments).exitCode, 0);
    const std::vector<StoredSample> annexB = VideoSamples(file, false);
    const std::vector<StoredSample> handed = VideoSamples(file, true);
    ASSERT_EQ(handed.size(), 50u);
    ASSERT_EQ(annexB.size(), handed.size());
    std::size_t asStored = 0;
    for (std::size_t i = 0; i < handed.size(); ++i) {
      EXPECT_FALSE(annexB[i].lengthPrefixed) << i;
      if (!handed[i].lengthPrefixed) {
        EXPECT_EQ(handed[i].bytes, annexB[i].bytes) << i;
        continue;
      }
      ++asStored;
      EXPECT_FALSE(handed[i].sync) << i;
      EXPECT_NE(handed[i].bytes, annexB[i].bytes) << i;
    }
    EXPECT_EQ(asStored > 0, c.handsSome) << asStored;
    EXPECT_EQ(MultiplexedFile(c.streamType, handed), MultiplexedFile(c.streamType, annexB));
  }
}

// A stream whose first unit comes length-prefixed takes it in Annex B form,
// which tells the multiplexer the stream's format.
TEST(Mp4LengthPrefixed, AStreamsFirstUnitLengthPrefixedGivesTheSameFile) {
  TemporaryFolder folder;
  const std::filesystem::path file = folder.File("source.mp4");
  ASSERT_EQ(RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
                        "testsrc2=size=320x240:rate=25:duration=1", "-g", "10", "-c:v", "libx264", file.string()})
                .exitCode,
            0);
  const std::vector<StoredSample> annexB = VideoSamples(file, false);
  ASSERT_FALSE(annexB.empty());
  std::vector<StoredSample> first = annexB;
  AnnexBUnits split;
  split.Split(first[0].bytes.data(), first[0].bytes.size());
  first[0].bytes.assign(split.LengthPrefixedSize(), 0);
  split.WriteLengthPrefixed(annexB[0].bytes.data(), first[0].bytes.data());
  first[0].lengthPrefixed = true;
  EXPECT_EQ(MultiplexedFile(McMuxStream_H264, first), MultiplexedFile(McMuxStream_H264, annexB));
}

}  // namespace
