/*
 * Encodes one ffmpeg test picture in several source formats and checks that its colours survive
 * the encoder's own conversion to NV12. ffmpeg makes the source and also converts it directly,
 * which gives the reference. The encoder's stream is probed for its range flag, decoded again and
 * compared with the reference, luma and chroma apart. ffmpeg and ffprobe have to be installed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "QsvTestMedia.h"
#include "TeskEncEngine/qsv/CQSVAvcEncoder.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

constexpr INT kWidth = 320;
constexpr INT kHeight = 240;

// Peak signal-to-noise ratio in dB over one stretch of two 8-bit buffers; both must hold offset +
// length bytes. A difference of 1 in each byte gives a mean of 1 and about 48.1 dB. Equal
// stretches answer 99, since the formula would divide by zero. The casts matter because a plain
// char may be signed, making 255 read as -1.
double Psnr(const std::string& a, const std::string& b, std::size_t offset, std::size_t length) {
  double squares = 0;
  for (std::size_t i = offset; i < offset + length; ++i) {
    const double difference = static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i]);
    squares += difference * difference;
  }
  const double mean = squares / static_cast<double>(length);
  return mean == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mean);
}

// RGB, 10-bit and packed 4:2:2 sources reach the encoder as NV12 the way
// ffmpeg converts them: RGB, full range without a range record, into
// full-range YUV (and the stream says so), the YUV formats staying limited
// range.
TEST(QsvAvcColour, SourcesConvertLikeFfmpegsDefaults) {
  const struct {
    char fourCC[5];
    const char* ffmpegFormat;
    const char* range;
  } cases[] = {{"BGRA", "bgra", "pc"}, {"BGR3", "bgr24", "pc"}, {"P010", "p010le", "tv"}, {"YUY2", "yuyv422", "tv"}};
  for (const auto& c : cases) {
    TemporaryFolder folder;
    const auto source = folder.File("source.raw");
    const ProgramResult made =
        RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=s=320x240", "-frames:v", "1", "-pix_fmt",
                    c.ffmpegFormat, "-f", "rawvideo", source.string()});
    ASSERT_EQ(made.exitCode, 0) << made.errors;
    const ProgramResult expected = RunProgram(
        {"ffmpeg", "-v", "error", "-f", "rawvideo", "-pix_fmt", c.ffmpegFormat, "-s", "320x240", "-i", source.string(),
         "-vf", std::string("scale=out_range=") + c.range, "-f", "rawvideo", "-pix_fmt", "nv12", "-"});
    ASSERT_EQ(expected.exitCode, 0) << expected.errors;

    const auto format = MakeFormat(RovaFourCC(c.fourCC), kWidth, kHeight);
    TeskAvcEncodeParam settings = AvcSettings();
    settings.RateControlMode = 2;
    // A very low QP keeps the coding loss small, so what the comparison measures is mainly the
    // colour conversion.
    settings.ConstantQP = 2;
    ComPtr<ITeskVideoEncoder> encoder;
    ASSERT_EQ(CQSVAvcEncoder::CreateInstance(encoder.ReleaseAndGetAddressOf(), nullptr, format.Get(), &settings), S_OK);
    const auto multiplexer = RecordingMultiplexer::Create();
    ASSERT_EQ(encoder->SetMultiplexer(multiplexer.Get()), S_OK);
    ASSERT_EQ(encoder->Open(), S_OK);
    const auto frame = FrameOfBytes(format.Get(), ReadBytes(source));
    for (int i = 0; i < 3; ++i) ASSERT_EQ(encoder->SetVideoFrame(i * kFrameTicks, frame.Get(), 0), S_OK) << c.fourCC;
    ASSERT_EQ(encoder->Flush(), S_OK);
    const auto stream = folder.File("out.h264");
    WriteStream(multiplexer->Units(), stream);
    const ProgramResult probe = RunProgram(
        {"ffprobe", "-v", "error", "-show_entries", "stream=color_range", "-of", "csv=p=0", stream.string()});
    // A limited-range stream may be reported as tv or as unknown; what counts is that pc appears
    // exactly for the RGB sources.
    EXPECT_EQ(probe.output.substr(0, 2) == "pc", std::string(c.range) == "pc") << c.fourCC << probe.output;
    // Scaling to the same range as the reference makes the bytes comparable. A wrong range flag in
    // the stream would shift the levels here and lower the ratio.
    const ProgramResult decoded =
        RunProgram({"ffmpeg", "-v", "error", "-i", stream.string(), "-frames:v", "1", "-vf",
                    std::string("scale=out_range=") + c.range, "-f", "rawvideo", "-pix_fmt", "nv12", "-"});
    ASSERT_EQ(decoded.exitCode, 0) << decoded.errors;
    // 320 * 240 = 76800 luma bytes, followed by 38400 bytes of interleaved chroma. The size checks
    // below also keep Psnr inside both buffers.
    const std::size_t luma = kWidth * kHeight;
    ASSERT_EQ(decoded.output.size(), luma * 3 / 2) << c.fourCC;
    ASSERT_EQ(expected.output.size(), luma * 3 / 2) << c.fourCC;
    EXPECT_GT(Psnr(decoded.output, expected.output, 0, luma), 38.0) << c.fourCC;
    EXPECT_GT(Psnr(decoded.output, expected.output, luma, luma / 2), 36.0) << c.fourCC;
  }
}

}  // namespace
