// The Windows Media writer stand-in the encoder writes through: the codec
// formats it offers, the profile it accepts, and files from I420 pictures
// and PCM that ffprobe reads as wmv2 and wmav2 and ffmpeg decodes without
// a word.

#include "platform/wmf/WmWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/text/Path.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using namespace platform::wmf;

// The manager is gone when this returns, so the configuration has to be usable without it. The
// codec index is fixed at 0, and only the format varies.
WmStreamConfig ChosenFormat(REFGUID type, DWORD format) {
  std::unique_ptr<WmProfileManager> manager;
  EXPECT_EQ(WMCreateProfileManager(manager), S_OK);
  WmStreamConfig config;
  EXPECT_EQ(manager->GetCodecFormat(type, 0, format, &config), S_OK);
  return config;
}

TEST(WmWriter, TheCodecFormatsOfferedAreWmv2AndWma2) {
  std::unique_ptr<WmProfileManager> manager;
  ASSERT_EQ(WMCreateProfileManager(manager), S_OK);
  DWORD count = 0;
  ASSERT_EQ(manager->GetCodecInfoCount(WMMEDIATYPE_Video, &count), S_OK);
  EXPECT_EQ(count, 1u);
  ASSERT_EQ(manager->GetCodecFormatCount(WMMEDIATYPE_Video, 0, &count), S_OK);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(ChosenFormat(WMMEDIATYPE_Video, 0).mediaType.subtype, WMMEDIASUBTYPE_WMV2);
  ASSERT_EQ(manager->GetCodecFormatCount(WMMEDIATYPE_Audio, 0, &count), S_OK);
  // Set by any one of the listed formats, while the assertions in the loop must hold for all of
  // them. The rate is stored in bytes, so 160000 bits a second appears as 20000.
  bool stereo48kAt160k = false;
  for (DWORD i = 0; i < count; ++i) {
    const WmStreamConfig format = ChosenFormat(WMMEDIATYPE_Audio, i);
    ASSERT_EQ(format.mediaType.subtype, WMMEDIASUBTYPE_WMAudioV8);
    ASSERT_EQ(format.mediaType.waveFormat->wBitsPerSample, 16);
    ASSERT_LE(format.mediaType.waveFormat->nChannels, 2);
    stereo48kAt160k = stereo48kAt160k || (format.mediaType.waveFormat->nSamplesPerSec == 48000 &&
                                          format.mediaType.waveFormat->nChannels == 2 &&
                                          format.mediaType.waveFormat->nAvgBytesPerSec * 8 == 160000);
  }
  EXPECT_TRUE(stereo48kAt160k);
  WmStreamConfig none;
  // Formats are numbered from 0, so count itself is the first invalid index. The next line does
  // the same with the codec index.
  EXPECT_EQ(manager->GetCodecFormat(WMMEDIATYPE_Audio, 0, count, &none), E_INVALIDARG);
  EXPECT_EQ(manager->GetCodecFormat(WMMEDIATYPE_Audio, 1, 0, &none), E_INVALIDARG);

  std::shared_ptr<WmProfile> profile;
  EXPECT_EQ(manager->CreateEmptyProfile(0x80000, &profile), E_INVALIDARG);
  ASSERT_EQ(manager->CreateEmptyProfile(WMT_VER_9_0, &profile), S_OK);
  WmStreamConfig wmv3 = ChosenFormat(WMMEDIATYPE_Video, 0);
  // Only the subtype differs from a format the manager offers, so the refusal can be put down to
  // it. The refused stream must not remain in the profile, hence the count of 0.
  wmv3.mediaType.subtype = WMMEDIASUBTYPE_WMV3;
  wmv3.streamNumber = 1;
  EXPECT_EQ(profile->AddStream(wmv3), E_INVALIDARG);
  EXPECT_EQ(profile->GetStreamCount(), 0u);
}

// aspectX and aspectY give the shape of a single pixel, not of the picture; sampleAspect is the
// same ratio as ffprobe prints it.
struct Picture {
  LONG width;
  LONG height;
  BYTE aspectX;
  BYTE aspectY;
  const char* sampleAspect;
};

class WmWriterFileTest : public testing::TestWithParam<Picture> {};

TEST_P(WmWriterFileTest, PicturesAndPcmBecomeAFileFfmpegDecodes) {
  const Picture picture = GetParam();
  TemporaryFolder folder;
  std::unique_ptr<WmProfileManager> manager;
  ASSERT_EQ(WMCreateProfileManager(manager), S_OK);
  std::shared_ptr<WmProfile> profile;
  ASSERT_EQ(manager->CreateEmptyProfile(WMT_VER_9_0, &profile), S_OK);

  WmStreamConfig video = ChosenFormat(WMMEDIATYPE_Video, 0);
  WmStreamConfig number;
  // This stream is made only for the number it is given; what goes into the profile is the offered
  // format with that number filled in.
  ASSERT_EQ(profile->CreateNewStream(WMMEDIATYPE_Video, &number), S_OK);
  video.streamNumber = number.streamNumber;
  video.bitrate = 2000000;
  video.mediaType.videoInfo->bmiHeader.biWidth = picture.width;
  video.mediaType.videoInfo->bmiHeader.biHeight = picture.height;
  // Counted in 100 ns units: 400000 is 40 ms, or 25 pictures a second. The sample times below use
  // the same unit.
  video.mediaType.videoInfo->AvgTimePerFrame = 400000;
  ASSERT_EQ(profile->AddStream(video), S_OK);
  WmStreamConfig audio;
  DWORD count = 0;
  ASSERT_EQ(manager->GetCodecFormatCount(WMMEDIATYPE_Audio, 0, &count), S_OK);
  for (DWORD i = 0; i < count; ++i) {
    audio = ChosenFormat(WMMEDIATYPE_Audio, i);
    const WAVEFORMATEX& wave = *audio.mediaType.waveFormat;
    // Leaves the matching format in audio, here 16000 bytes a second.
    if (wave.nSamplesPerSec == 48000 && wave.nChannels == 2 && wave.nAvgBytesPerSec * 8 == 128000) break;
  }
  ASSERT_EQ(profile->CreateNewStream(WMMEDIATYPE_Audio, &number), S_OK);
  // The video stream already added took 1. Inputs count from 0 instead, so video is written to
  // input 0 and audio to input 1.
  ASSERT_EQ(number.streamNumber, 2);
  audio.streamNumber = number.streamNumber;
  ASSERT_EQ(profile->AddStream(audio), S_OK);

  std::shared_ptr<WmWriter> writer;
  ASSERT_EQ(WMCreateWriter(writer), S_OK);
  ASSERT_EQ(writer->SetProfile(*profile), S_OK);
  DWORD inputs = 0;
  ASSERT_EQ(writer->GetInputCount(&inputs), S_OK);
  ASSERT_EQ(inputs, 2u);
  WM_MEDIA_TYPE input{};
  ASSERT_EQ(writer->GetInputProps(0, &input), S_OK);
  EXPECT_EQ(input.subtype, WMMEDIASUBTYPE_I420);
  ASSERT_EQ(writer->SetInputProps(0, input), S_OK);
  WM_MEDIA_TYPE nv12 = input;
  nv12.subtype = WMMEDIASUBTYPE_NV12;
  // Tried after I420 was accepted. The samples below are still I420, so a refused format must
  // leave the earlier one in force.
  EXPECT_EQ(writer->SetInputProps(0, nv12), NS_E_INVALID_INPUT_FORMAT);
  // The name has characters outside ASCII, so it has to survive the conversion to wide characters
  // and back for ffprobe to find the file.
  const std::filesystem::path path = folder.File("wmv-山田.wmv");
  ASSERT_EQ(writer->SetOutputFilename(platform::WideFromPath(path).c_str()), S_OK);
  ASSERT_EQ(writer->BeginWriting(), S_OK);

  // I420 has a full plane of luma and two quarter planes of chroma: 640 * 480 * 3 / 2 = 460,800
  // bytes.
  const DWORD pictureBytes = static_cast<DWORD>(picture.width * picture.height * 3 / 2);
  for (int i = 0; i < 25; ++i) {
    std::shared_ptr<NssBuffer> sample;
    ASSERT_EQ(writer->AllocateSample(pictureBytes, &sample), S_OK);
    BYTE* bytes = nullptr;
    EXPECT_EQ(sample->GetBuffer(&bytes), S_OK);
    // A ramp that shifts by 3 with every picture, so the pictures differ. The cast wraps values
    // above 255.
    for (DWORD b = 0; b < pictureBytes; ++b) bytes[b] = static_cast<BYTE>(b / 5 + static_cast<DWORD>(i) * 3);
    // Attached to each sample, as two bytes; the stream configuration says nothing about the pixel
    // shape.
    sample->SetProperty(WM_SampleExtensionGUID_PixelAspectRatio, {picture.aspectX, picture.aspectY});
    ASSERT_EQ(writer->WriteSample(0, static_cast<QWORD>(i) * 400000, 0, *sample), S_OK) << i;
    std::shared_ptr<NssBuffer> pcm;
    // 1920 samples of two 16-bit channels are 7680 bytes and last 40 ms, the same as a picture, so
    // both inputs move on together.
    ASSERT_EQ(writer->AllocateSample(1920 * 4, &pcm), S_OK);
    ASSERT_EQ(pcm->GetBuffer(&bytes), S_OK);
    // Odd bytes are the high halves of the samples, and b / 4 is the sample position. Both
    // channels thus rise in steps of 256 from 0 to 31 * 256 = 7936 and start again every 32
    // samples, a 1500 Hz sawtooth.
    for (DWORD b = 0; b < 1920 * 4; ++b) bytes[b] = static_cast<BYTE>(b % 2 ? (b / 4) % 32 : 0);
    ASSERT_EQ(writer->WriteSample(1, static_cast<QWORD>(i) * 400000, 0, *pcm), S_OK) << i;
  }
  ASSERT_EQ(writer->EndWriting(), S_OK);
  // The first call ended the writing, so a second has nothing to end and must be refused.
  EXPECT_EQ(writer->EndWriting(), NS_E_INVALID_REQUEST);

  const std::string file = path.string();
  const ProgramResult probe =
      RunProgram({"ffprobe", "-v", "error", "-show_entries",
                  "stream=codec_name,width,height,sample_aspect_ratio,sample_rate,channels", "-of", "csv=p=0", file});
  EXPECT_EQ(probe.exitCode, 0) << probe.errors;
  // For the second size the first line reads "wmv2,1440,1080,4:3". ffprobe leaves out fields a
  // stream does not have, so the audio line has only the rate and channels.
  EXPECT_EQ(probe.output, "wmv2," + std::to_string(picture.width) + "," + std::to_string(picture.height) + "," +
                              picture.sampleAspect + "\nwmav2,48000,2\n");
  const ProgramResult decode = RunProgram({"ffmpeg", "-v", "error", "-i", file, "-f", "null", "-"});
  EXPECT_EQ(decode.exitCode, 0);
  EXPECT_EQ(decode.errors, "");
}

// Ten pictures of alternating white and black rows, with or without
// "DeinterlaceMode" 1; the mean difference of neighbouring rows of the
// first decoded picture.
double CombOfFirstPicture(const std::filesystem::path& path, bool deinterlace) {
  constexpr LONG kWidth = 320;
  constexpr LONG kHeight = 240;
  std::unique_ptr<WmProfileManager> manager;
  EXPECT_EQ(WMCreateProfileManager(manager), S_OK);
  std::shared_ptr<WmProfile> profile;
  EXPECT_EQ(manager->CreateEmptyProfile(WMT_VER_9_0, &profile), S_OK);
  WmStreamConfig video = ChosenFormat(WMMEDIATYPE_Video, 0);
  video.streamNumber = 1;
  video.bitrate = 4000000;
  video.mediaType.videoInfo->bmiHeader.biWidth = kWidth;
  video.mediaType.videoInfo->bmiHeader.biHeight = kHeight;
  EXPECT_EQ(profile->AddStream(video), S_OK);
  std::shared_ptr<WmWriter> writer;
  EXPECT_EQ(WMCreateWriter(writer), S_OK);
  EXPECT_EQ(writer->SetProfile(*profile), S_OK);
  if (deinterlace) {
    // The setting travels as raw bytes with a type and a size, so the variable must be a DWORD. It
    // is made after the profile has defined input 0 and before writing begins.
    const DWORD mode = 1;
    EXPECT_EQ(writer->SetInputSetting(0, L"DeinterlaceMode", WMT_TYPE_DWORD, reinterpret_cast<const BYTE*>(&mode),
                                      sizeof mode),
              S_OK);
  }
  EXPECT_EQ(writer->SetOutputFilename(platform::WideFromPath(path).c_str()), S_OK);
  EXPECT_EQ(writer->BeginWriting(), S_OK);
  for (int i = 0; i < 10; ++i) {
    std::shared_ptr<NssBuffer> sample;
    EXPECT_EQ(writer->AllocateSample(kWidth * kHeight * 3 / 2, &sample), S_OK);
    BYTE* bytes = nullptr;
    EXPECT_EQ(sample->GetBuffer(&bytes), S_OK);
    // Even rows get 235 and odd rows 16, white and black in video range, so neighbouring rows
    // differ by 219 before encoding.
    for (LONG y = 0; y < kHeight; ++y) std::fill_n(bytes + y * kWidth, kWidth, BYTE(y % 2 ? 16 : 235));
    // Both chroma planes together, at the neutral value, so the pattern is pure gray.
    std::fill_n(bytes + kWidth * kHeight, kWidth * kHeight / 2, BYTE{128});
    EXPECT_EQ(writer->WriteSample(0, static_cast<QWORD>(i) * 333333, 0, *sample), S_OK);
  }
  EXPECT_EQ(writer->EndWriting(), S_OK);
  const ProgramResult gray = RunProgram(
      {"ffmpeg", "-v", "error", "-i", path.string(), "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "gray", "-"});
  EXPECT_EQ(gray.output.size(), static_cast<std::size_t>(kWidth * kHeight)) << gray.errors;
  // The loop below reads the full 320 * 240 bytes, so a short output must not get there. The -1
  // cannot be a real mean of absolute differences.
  if (gray.output.size() != static_cast<std::size_t>(kWidth * kHeight)) return -1;
  // Pixels come back as char, which may be signed: 235 would read as -21 and spoil the difference,
  // hence the casts. The last row has no row below it, so there are 239 pairs of rows, and the sum
  // is divided by 239 * 320 = 76,480.
  double sum = 0;
  for (LONG y = 0; y + 1 < kHeight; ++y)
    for (LONG x = 0; x < kWidth; ++x)
      sum += std::abs(static_cast<unsigned char>(gray.output[static_cast<std::size_t>(y * kWidth + x)]) -
                      static_cast<unsigned char>(gray.output[static_cast<std::size_t>((y + 1) * kWidth + x)]));
  return sum / ((kHeight - 1) * kWidth);
}

TEST(WmWriter, DeinterlaceModeTakesTheCombOut) {
  TemporaryFolder folder;
  const double combed = CombOfFirstPicture(folder.File("combed.wmv"), false);
  const double deinterlaced = CombOfFirstPicture(folder.File("deinterlaced.wmv"), true);
  // Shows that the stripes survive encoding on their own; otherwise a low value in the second file
  // would prove nothing about the setting.
  EXPECT_GT(combed, 100);
  // Catches the -1 of a failed decode, which would pass the upper limit below.
  EXPECT_GE(deinterlaced, 0);
  EXPECT_LT(deinterlaced, 20);
}

// The second size has pixels that are not square: 1440 * 4 / 3 gives a display width of 1920.
INSTANTIATE_TEST_SUITE_P(Sizes, WmWriterFileTest,
                         testing::Values(Picture{640, 480, 1, 1, "1:1"}, Picture{1440, 1080, 4, 3, "4:3"}));

}  // namespace
