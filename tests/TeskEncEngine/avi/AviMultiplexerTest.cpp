// The AVI multiplexers: files from the Motion JPEG and DV test back ends
// with PCM, read back by ffprobe and ffmpeg, by the RIFF walker and by the
// system's own AVI reader; the stream headers of the other codecs from a
// back end that only reports its format; splitting, the error status and
// a disk that fills up.

#include "TeskEncEngine/avi/CAviMultiplexer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "EncodeTestMedia.h"
#include "MultiplexerResults.h"
#include "RiffWalk.h"
#include "RovaReader/avi/CAviParser.h"
#include "RovaTool.h"
#include "TeskEncEngine/audio/CPcmEncoder.h"
#include "TeskEncodeResult.h"
#include "platform/text/Path.h"
#include "support/FormatOnlyEncoders.h"
#include "support/FormatRecords.h"
#include "support/LibavVideoEncoder.h"
#include "support/RecordingMultiplexer.h"
#include "support/RunProgram.h"
#include "support/SmallVolume.h"
#include "support/TemporaryFolder.h"
#include "support/WholeFile.h"

namespace {

using platform::ComPtr;

// The filler value is i / 13 + index * 7 cut to a byte, so i = 26 gives 2 in picture 0 and 9 in
// picture 1. The first byte runs from 0 to 203 over the 30 pictures used here without wrapping, so
// no two pictures are alike and a swapped or repeated one shows up in the comparisons.
ComPtr<IRovaVideoFrame> Picture(IRovaVideoInfo* format, int index) {
  return FilledPicture(format, [index](INT i) { return static_cast<BYTE>(i / 13 + index * 7); });
}

// Where mediainfo's chunk listing puts the 'movi' list: the offset of the
// header line three lines above its "Real Name: movi"; -1 when absent.
long MediaInfoMoviOffset(const std::string& path) {
  const ProgramResult details = RunProgram({"mediainfo", "--Details=1", path});
  std::vector<std::string> lines;
  std::istringstream text(details.output);
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  // The loop starts at the fourth line because a hit reads lines[i - 3]; an earlier start would
  // index before the listing.
  for (std::size_t i = 3; i < lines.size(); ++i) {
    const std::size_t name = lines[i].find("Real Name:");
    if (name == std::string::npos || lines[i].find("movi", name) == std::string::npos) continue;
    // The number is parsed as hexadecimal and parsing stops at the first character that is no hex
    // digit, so text after the offset on that line does no harm. A line that doesn't open with a
    // number makes stol throw, which fails the test.
    return std::stol(lines[i - 3], nullptr, 16);
  }
  return -1;
}

class AviMultiplexerTest : public testing::Test {
 protected:
  std::wstring WidePath(const std::string& name) const { return platform::WideFromPath(folder_.File(name)); }
  std::string Narrow(const std::wstring& path) const { return platform::PathFromWide(path).string(); }

  // Init is called on the concrete class, so the raw pointer is kept beside the smart pointer that
  // holds the object. Its result is checked with EXPECT, because ASSERT can't be used in a
  // function that returns a value; a failed Init therefore still hands the multiplexer back to the
  // test.
  ComPtr<ITeskMultiplexer> Make(const std::string& name, std::uint64_t partLimit = CAviFileWriter::kRiffPartLimit) {
    ComPtr<ITeskMultiplexer> multiplexer;
    auto* object = new CAviMultiplexer(nullptr, partLimit);
    multiplexer = ComPtr<ITeskMultiplexer>(object);
    EXPECT_EQ(object->Init(WidePath(name).c_str(), 0, &container_), S_OK);
    return multiplexer;
  }

  TemporaryFolder folder_;
  // The multiplexers get the address of this record. As a fixture member it outlives the ones a
  // test body holds, and it starts out zeroed apart from any defaults the type sets.
  TeskWmvContainerParam container_{};
};

// The pictures are encoded into a recorder first and the recorded units are then pushed into the
// multiplexer by hand. That keeps the exact bytes and times of every unit at hand, so what the
// readers find in the file can be compared with what went in.
TEST_F(AviMultiplexerTest, TestBackEndsWithPcmReadBackByEveryReader) {
  const struct {
    TeskCodecType codec;
    INT width;
    INT height;
    UINT rate;
    UINT scale;
    const char* handler;
    const char* ffprobeCodec;
    const char* rawFormat;
    // One million times scale / rate with the fraction dropped: 25/1 gives 40000, and 30000/1001
    // gives 33366.67, stored as 33366.
    std::uint32_t microSecPerFrame;
  } cases[] = {{TeskCodec_MotionJpeg, 640, 480, 25, 1, "MJPG", "mjpeg", "mjpeg", 40000},
               {TeskCodec_GrassValleyDv, 720, 480, 30000, 1001, "CDVC", "dvvideo", "dv", 33366}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.handler);
    const ComPtr<IRovaVideoInfo> source = Nv12Format(c.width, c.height, RovaMakePair(c.rate, c.scale));
    ComPtr<ITeskVideoEncoder> video;
    ASSERT_EQ(CreateLibavVideoEncoder(video.ReleaseAndGetAddressOf(), nullptr, source.Get(), c.codec, 8000000), S_OK);
    const auto recorder = RecordingMultiplexer::Create();
    ASSERT_EQ(video->SetMultiplexer(recorder.Get()), S_OK);
    ASSERT_EQ(video->Open(), S_OK);
    constexpr int kFrames = 30;
    for (int i = 0; i < kFrames; ++i)
      ASSERT_EQ(video->SetVideoFrame(i * 1080000LL, Picture(source.Get(), i).Get(), 0), S_OK);
    // Units the encoder still holds come out only here, so the recorder is read after the flush.
    ASSERT_EQ(video->Flush(), S_OK);
    const auto units = recorder->Units();
    // One unit per picture is a precondition for the rest: the frame count of the file and the
    // lookup units[i] further down both rely on it.
    ASSERT_EQ(units.size(), static_cast<std::size_t>(kFrames));

    ComPtr<ITeskAudioEncoder> audio;
    ASSERT_EQ(CPcmEncoder::CreateInstance(audio.ReleaseAndGetAddressOf(), nullptr, MakeAudioFormat(48000, 16, 2).Get()),
              S_OK);
    // The Japanese letters take the name through the wide and narrow path conversions and into the
    // external tools, where a lossy conversion would lose the file.
    const std::string name = std::string(c.handler) + "-山田.avi";
    ComPtr<ITeskMultiplexer> multiplexer;
    // Both codecs go through this one class, the DV case included; the multiplexer learns the
    // codec from the video encoder passed to Open.
    ASSERT_EQ(CMJpegAviMultiplexer::CreateInstance(multiplexer.ReleaseAndGetAddressOf(), nullptr,
                                                   WidePath(name).c_str(), 0, &container_),
              S_OK);
    ASSERT_EQ(multiplexer->Open(video.Get(), audio.Get()), S_OK);
    ASSERT_EQ(audio->SetMultiplexer(multiplexer.Get()), S_OK);
    // 1600 stereo samples of 16 bits take 4 bytes each, so a block is 6400 bytes and lasts 1600 /
    // 48000 = 1/30 s.
    std::vector<BYTE> pcm(4 * 1600);
    for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<BYTE>(i * 3);
    // The same units are written end to end without a container. This file is the reference for
    // the picture checksums below.
    std::ofstream raw(folder_.File("raw.bin"), std::ios::binary);
    for (const auto& unit : units) {
      ASSERT_EQ(multiplexer->SetVideoEsBuffer(0, unit.time, unit.data.data(), static_cast<UINT>(unit.data.size())),
                S_OK);
      ASSERT_EQ(audio->SetAudioBuffer(unit.time, pcm.data(), static_cast<UINT>(pcm.size())), S_OK);
      raw.write(reinterpret_cast<const char*>(unit.data.data()), static_cast<std::streamsize>(unit.data.size()));
    }
    // Closing flushes the stream's buffer; ffmpeg would otherwise read a file with its tail
    // missing.
    raw.close();
    EXPECT_EQ(multiplexer->GetMuxErrorStatus(), S_OK);
    // The duration is in whole seconds. Thirty pictures last 1.2 s at 25/1 and 1.001 s at
    // 30000/1001, and the thirty PCM blocks last 1 s, so both cases give 1.
    EXPECT_EQ(multiplexer->GetCurrentOutputDurationSec(), c.rate == 25 ? 1u : 1u);
    ASSERT_EQ(multiplexer->Close(), S_OK);
    const std::string path = Narrow(WidePath(name));

    const ProgramResult streams = RunProgram({"ffprobe", "-v", "error", "-count_packets", "-show_entries",
                                              "stream=codec_name,width,height,r_frame_rate,sample_rate,channels,"
                                              "nb_read_packets",
                                              "-of", "csv=p=0", path});
    EXPECT_EQ(streams.exitCode, 0) << streams.errors;
    std::ostringstream expected;
    // The audio line has a frame rate of 0/0 and the same packet count as the video, which states
    // that each pushed PCM block is read back as one packet. The DV video line comes out as
    // "dvvideo,720,480,30000/1001,30".
    expected << c.ffprobeCodec << "," << c.width << "," << c.height << "," << c.rate << "/" << c.scale << "," << kFrames
             << "\npcm_s16le,48000,2,0/0," << kFrames << "\n";
    EXPECT_EQ(streams.output, expected.str());
    // Every stored picture is the back end's own, byte for byte.
    const auto ours = PictureSums(path, true);
    EXPECT_EQ(ours.size(), static_cast<std::size_t>(kFrames));
    // The demuxer is named for the reference because raw.bin has no extension that would tell
    // ffmpeg what it holds.
    EXPECT_EQ(ours, PictureSums(Narrow(WidePath("raw.bin")), true, c.rawFormat));
    const ProgramResult decode = RunProgram({"ffmpeg", "-v", "error", "-i", path, "-f", "null", "-"});
    EXPECT_EQ(decode.exitCode, 0);
    // The exit code isn't enough, since ffmpeg can log a decoding error and still end with 0; at
    // this log level an empty error stream means that nothing was reported.
    EXPECT_EQ(decode.errors, "");

    const auto file = ReadWholeFileBytes(platform::PathFromWide(WidePath(name)));
    // With an audio stream the list starts at 133120, 65536 bytes later than the 67584 of the
    // files without sound in the next test. The at(0) throws when the list is missing, so an empty
    // result fails the test.
    EXPECT_EQ(Find(WalkRiff(file), "LIST:movi").at(0).offset, 133120u);
    EXPECT_EQ(MediaInfoMoviOffset(path), 133120);
    // The RIFF header takes 12 bytes, the header list's another 12 and the main header's id and
    // size 8, so its first field, the picture duration, stands at 32.
    EXPECT_EQ(ReadU32(file, 32), c.microSecPerFrame);
    // The video stream header chunk starts at 100: 88 bytes up to the end of the main header, then
    // 12 for the stream's own list header. Scale and rate stand 28 and 32 bytes into that chunk,
    // its id and size counted.
    EXPECT_EQ(ReadU32(file, 100 + 28), c.scale);
    EXPECT_EQ(ReadU32(file, 100 + 32), c.rate);

    CAviParser parser(nullptr);
    ASSERT_TRUE(SUCCEEDED(parser.Open(WidePath(name).c_str())));
    EXPECT_TRUE(parser.IsOpenDml());
    ASSERT_TRUE(parser.VideoFormat().has_value());
    // FourCC takes a reference to five characters. Each handler points to a literal of four
    // letters and its terminator, which is what makes the cast fit; a shorter string in the table
    // would be read past its end.
    EXPECT_EQ(parser.VideoFormat()->compression, avi::FourCC(reinterpret_cast<const char(&)[5]>(*c.handler)));
    ASSERT_TRUE(parser.AudioFormat().has_value());
    EXPECT_EQ(parser.AudioFormat()->blockAlign, 4);
    EXPECT_EQ(parser.PrmA().size(), 20u);
    EXPECT_EQ(parser.CtsI().size(), 196u);
    std::vector<BYTE> frame(1 << 20);
    for (int i = 0; i < kFrames; i += 7) {
      INT bytes = 0;
      ASSERT_EQ(parser.ReadVideoFrame(i, frame.data(), static_cast<INT>(frame.size()), &bytes), S_OK);
      // The buffer is larger than a picture and is reused, so only the bytes reported as read are
      // compared.
      EXPECT_EQ(std::vector<BYTE>(frame.begin(), frame.begin() + bytes), units[static_cast<std::size_t>(i)].data);
    }
    // The encoders and the multiplexer hold each other until the job lets go.
    EXPECT_EQ(audio->SetMultiplexer(nullptr), S_OK);
  }
}

TEST_F(AviMultiplexerTest, StreamHeadersOfEachCodecAndTheSystemChunks) {
  const struct {
    TeskCodecType codec;
    const char* handler;
    INT fieldOrder;
  } cases[] = {{TeskCodec_GrassValleyHq, "CUVC", 2},
               {TeskCodec_GrassValleyLossless, "CLLC", 0},
               {TeskCodec_GrassValleyHqx, "CHQX", 1},
               {TeskCodec_GrassValleyDv, "CDVC", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.handler);
    ComPtr<IRovaVideoInfo> format = Nv12Format(1440, 1080, RovaMakePair(30000, 1001));
    // At 1440x1080 a 16:9 display means a pixel shape of (16 * 1080) / (9 * 1440) = 4:3. The PrmA
    // bytes checked below hold that 4 and 3, so the format's own answer is asserted before the
    // file is made.
    ASSERT_EQ(format->SetDisplayAspectRatio(RovaMakePair(16, 9)), S_OK);
    format->SetFieldOrder(c.fieldOrder);
    ASSERT_EQ(format->GetPixelAspectRatio(), RovaMakePair(4, 3));
    const ComPtr<ITeskVideoEncoder> video(new FormatOnlyVideoEncoder(c.codec, format.Get()));
    const std::string name = std::string(c.handler) + ".avi";
    const auto multiplexer = Make(name);
    ASSERT_EQ(multiplexer->Open(video.Get(), nullptr), S_OK);
    const BYTE unit[3] = {1, 2, 3};
    ASSERT_EQ(multiplexer->SetVideoEsBuffer(0, 0, unit, 3), S_OK);
    // A unit for stream 1 is turned away with S_FALSE, a success code. The count of one "00db"
    // chunk below shows that it put no second picture into the file.
    EXPECT_EQ(multiplexer->SetVideoEsBuffer(1, 0, unit, 3), S_FALSE);
    ASSERT_EQ(multiplexer->Close(), S_OK);

    const auto file = ReadWholeFileBytes(folder_.File(name));
    const auto chunks = WalkRiff(file);
    EXPECT_EQ(Find(chunks, "00db").size(), 1u);
    EXPECT_EQ(Find(chunks, "LIST:movi").at(0).offset, 67584u);
    // The handler stands 12 bytes into the stream header chunk, after the id, the size and the
    // stream type. The same code is expected again as the compression field of the bitmap header,
    // whose data starts at 172.
    EXPECT_EQ(ReadU32(file, 100 + 12), avi::FourCC(reinterpret_cast<const char(&)[5]>(*c.handler)));
    EXPECT_EQ(ReadU32(file, 172 + 16), avi::FourCC(reinterpret_cast<const char(&)[5]>(*c.handler)));
    // The image size field holds three bytes per pixel, 1440 * 1080 * 3 = 4665600, and not the
    // three bytes of the unit that was pushed.
    EXPECT_EQ(ReadU32(file, 172 + 20), 4665600u);
    const RiffChunk prmA = Find(chunks, "PrmA").at(0);
    // Skipping 8 bytes passes the chunk's id and size, leaving its 20 data bytes. The last two
    // groups of four are the pixel shape 4 and 3 with the high byte first, unlike the
    // little-endian numbers of the rest of the file.
    EXPECT_EQ(std::vector<BYTE>(file.begin() + static_cast<long>(prmA.offset) + 8,
                                file.begin() + static_cast<long>(prmA.offset) + 28),
              (std::vector<BYTE>{'P', 'A', 'R', 'F', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 3}));
    const RiffChunk ctsI = Find(chunks, "CtsI").at(0);
    EXPECT_EQ(ctsI.size, 196u);
    // A field order of -1 is stored as 0; the others are stored as they are, so the DV case and
    // the lossless case end up with the same value.
    EXPECT_EQ(ReadU32(file, ctsI.offset + 32), static_cast<std::uint32_t>(c.fieldOrder < 0 ? 0 : c.fieldOrder));
    EXPECT_EQ(ReadU32(file, ctsI.offset + 28), 0xFFFFFFFFu);
    EXPECT_EQ(file[ctsI.offset + 10], 2);
  }
}

TEST_F(AviMultiplexerTest, ACodecOutsideTheTableMakesNoFile) {
  const ComPtr<ITeskVideoEncoder> video(
      new FormatOnlyVideoEncoder(TeskCodec_H264, Nv12Format(64, 48, RovaMakePair(25, 1)).Get()));
  const auto multiplexer = Make("h264.avi");
  EXPECT_EQ(multiplexer->Open(video.Get(), nullptr), TESK_E_INVALID_PARAMETER);
  // The name is taken at creation; nothing is written into it.
  EXPECT_EQ(std::filesystem::file_size(folder_.File("h264.avi")), 0u);
  EXPECT_EQ(multiplexer->GetResultOutputFileCount(), 0);
  EXPECT_EQ(multiplexer->Open(nullptr, nullptr), TESK_E_INVALID_PARAMETER);

  ComPtr<ITeskMultiplexer> none;
  // An empty name is refused at creation, and the caller's pointer stays null.
  EXPECT_EQ(CAviMultiplexer::CreateInstance(none.ReleaseAndGetAddressOf(), nullptr, L"", 0, &container_),
            TESK_E_INVALID_PARAMETER);
  EXPECT_FALSE(none);
  ASSERT_EQ(
      CAviMultiplexer::CreateInstance(none.ReleaseAndGetAddressOf(), nullptr, WidePath("bare.avi").c_str(), 0, nullptr),
      S_OK);
  // Motion JPEG is a codec that Open accepts elsewhere in these tests, so the refusal here comes
  // from the null container record, which creation itself let through.
  const ComPtr<ITeskVideoEncoder> mjpeg(
      new FormatOnlyVideoEncoder(TeskCodec_MotionJpeg, Nv12Format(64, 48, RovaMakePair(25, 1)).Get()));
  EXPECT_EQ(none->Open(mjpeg.Get(), nullptr), TESK_E_INVALID_PARAMETER);
}

TEST_F(AviMultiplexerTest, ASplitMakesASecondCompleteFile) {
  const ComPtr<ITeskVideoEncoder> video(
      new FormatOnlyVideoEncoder(TeskCodec_MotionJpeg, Nv12Format(64, 48, RovaMakePair(25, 1)).Get()));
  ComPtr<ITeskAudioEncoder> audio;
  ASSERT_EQ(CPcmEncoder::CreateInstance(audio.ReleaseAndGetAddressOf(), nullptr, MakeAudioFormat(48000, 16, 2).Get()),
            S_OK);
  const auto multiplexer = Make("split.avi");
  ASSERT_EQ(multiplexer->Open(video.Get(), audio.Get()), S_OK);
  const std::vector<BYTE> frame(1000, 9);
  // 1920 samples are 48000 / 25, the length of one picture, so sound and pictures advance
  // together.
  const std::vector<BYTE> pcm(4 * 1920, 1);
  const auto push = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      // A failing ASSERT leaves only the lambda. The test itself would run on and fail again at
      // the counts below.
      ASSERT_EQ(multiplexer->SetVideoEsBuffer(0, 0, frame.data(), 1000), S_OK);
      ASSERT_EQ(multiplexer->SetAudioEsBuffer(0, 0, pcm.data(), static_cast<UINT>(pcm.size())), S_OK);
    }
  };
  push(60);
  // 60 pictures at 25 per second are 2.4 s, reported as 2.
  EXPECT_EQ(multiplexer->GetCurrentOutputDurationSec(), 2u);
  EXPECT_GT(multiplexer->GetCurrentOutputFileSize(), 133120);
  ASSERT_EQ(multiplexer->ResetForSplit(), S_OK);
  EXPECT_EQ(multiplexer->GetCurrentOutputDurationSec(), 0u);
  push(30);
  ASSERT_EQ(multiplexer->Close(), S_OK);
  // A second Close is allowed and still reports success.
  EXPECT_EQ(multiplexer->Close(), S_OK);
  EXPECT_EQ(multiplexer->GetCurrentOutputFileSize(), 0);

  ASSERT_EQ(multiplexer->GetResultOutputFileCount(), 2);
  const wchar_t* first = nullptr;
  const wchar_t* second = nullptr;
  ASSERT_EQ(multiplexer->GetResultOutputFilePath(0, &first), S_OK);
  ASSERT_EQ(multiplexer->GetResultOutputFilePath(1, &second), S_OK);
  // Both refused calls get the pointer that already holds the second path. The comparison with the
  // current path below holds only if they leave it as it was.
  EXPECT_EQ(multiplexer->GetResultOutputFilePath(2, &second), E_INVALIDARG);
  EXPECT_EQ(multiplexer->GetResultOutputFilePath(-1, &second), E_INVALIDARG);
  const wchar_t* current = nullptr;
  // The current path still names the last part after Close, although the current size has gone
  // back to 0.
  ASSERT_EQ(multiplexer->GetCurrentOutputFilePath(&current), S_OK);
  EXPECT_STREQ(current, second);
  EXPECT_EQ(std::wstring(first), WidePath("split.avi"));
  EXPECT_NE(std::wstring(second), std::wstring(first));
  for (const auto& [path, frames] : {std::pair{first, 60}, std::pair{second, 30}}) {
    const auto file = ReadWholeFileBytes(platform::PathFromWide(path));
    const auto chunks = WalkRiff(file);
    EXPECT_EQ(Find(chunks, "00db").size(), static_cast<std::size_t>(frames));
    // Offset 48 is the total frame count of the main header, 16 bytes into its data at 32. Each
    // part must count its own pictures, 60 and 30, and not go on from the part before.
    EXPECT_EQ(ReadU32(file, 48), static_cast<std::uint32_t>(frames));
    EXPECT_EQ(Find(chunks, "PrmA").size(), 1u);
    EXPECT_EQ(Find(chunks, "CtsI").size(), 1u);
  }
}

TEST_F(AviMultiplexerTest, TheFirstFailureStaysTheStatus) {
  const ComPtr<ITeskVideoEncoder> video(
      new FormatOnlyVideoEncoder(TeskCodec_MotionJpeg, Nv12Format(64, 48, RovaMakePair(25, 1)).Get()));
  const auto multiplexer = Make("status.avi");
  ASSERT_EQ(multiplexer->Open(video.Get(), nullptr), S_OK);
  const BYTE unit[2] = {1, 2};
  // Audio into a file without an audio stream fails; a good video chunk after it does not clear it.
  EXPECT_EQ(multiplexer->SetAudioEsBuffer(0, 0, unit, 2), E_INVALIDARG);
  EXPECT_EQ(multiplexer->SetVideoEsBuffer(0, 0, unit, 2), E_INVALIDARG);
  EXPECT_EQ(multiplexer->GetMuxErrorStatus(), E_INVALIDARG);
  // Close returns the stored failure too, so a caller that checks only the end of the job still
  // learns of it.
  EXPECT_EQ(multiplexer->Close(), E_INVALIDARG);
}

TEST_F(AviMultiplexerTest, AVolumeThatFillsUpIsADiskFullForPushesAndClose) {
  const std::filesystem::path mountPoint = folder_.Path();
  // Make puts its files into the fixture's folder, which is the mount point, so full.avi lands on
  // the small volume. The body reports by its return value: 0 for success and 3 to 6 for the step
  // that went wrong.
  ExpectOnSmallVolume(mountPoint, "size=4m", [&]() -> int {
    const ComPtr<ITeskVideoEncoder> video(
        new FormatOnlyVideoEncoder(TeskCodec_MotionJpeg, Nv12Format(64, 48, RovaMakePair(25, 1)).Get()));
    const auto multiplexer = Make("full.avi");
    if (multiplexer->Open(video.Get(), nullptr) != S_OK) return 3;
    // A hundred units of 100000 bytes are 10000000 bytes, well over the 4 MiB of the volume, so it
    // must fill up before the loop's limit is reached.
    const std::vector<BYTE> frame(100000, 7);
    // The loop ends on the writer's sticky status, which is judged below.
    for (int i = 0; i < 100 && multiplexer->GetMuxErrorStatus() == S_OK; ++i)
      (void)multiplexer->SetVideoEsBuffer(0, 0, frame.data(), 100000);
    if (multiplexer->GetMuxErrorStatus() != TESK_E_DISK_FULL) return 4;
    // Even ten bytes are refused now: the push answers with the stored status.
    if (multiplexer->SetVideoEsBuffer(0, 0, frame.data(), 10) != TESK_E_DISK_FULL) return 5;
    return multiplexer->Close() == TESK_E_DISK_FULL ? 0 : 6;
  });
}

}  // namespace
