// The Windows Media stream encoders' choices: quality map, default
// bitrates, the VBR quality range, the pixel aspect ratio in two bytes,
// the input format, and the codec formats chosen from the writer
// stand-in's list.

#include "TeskEncEngine/wmencoder/WmvStreamFormats.h"

#include <gtest/gtest.h>

#include "TeskEncodeResult.h"
#include "support/RecordingTeskLogger.h"

namespace {

using namespace platform::wmf;
using Level = RecordingTeskLogger::Level;

// Encode qualities 1 to 7 run from best to lowest; values outside that range, such as 0, 8 and -1,
// fall back to 50, the same as 4.
TEST(WmvStreamFormats, QualityBitrateAndVbrTables) {
  const std::pair<INT, DWORD> qualities[] = {{1, 100}, {2, 80}, {3, 65}, {4, 50}, {5, 35},
                                             {6, 20},  {7, 0},  {0, 50}, {8, 50}, {-1, 50}};
  for (const auto& [encodeQuality, quality] : qualities)
    EXPECT_EQ(WmvQualityOfEncodeQuality(encodeQuality), quality) << encodeQuality;

  // A bitrate that is given wins. With 0 the height decides: 480 and 576 lines get 2 Mbit/s, 720
  // and 1080 get 8 Mbit/s.
  const struct {
    INT bitrate;
    INT height;
    INT chosen;
  } bitrates[] = {
      {0, 576, 2000000}, {0, 480, 2000000}, {0, 720, 8000000}, {0, 1080, 8000000}, {3000000, 1080, 3000000}};
  for (const auto& c : bitrates) EXPECT_EQ(WmvVideoBitrate(c.bitrate, c.height), c.chosen) << c.height;

  // Values are held between 1 and 100, so 0 and negative ones become 1 and not 0.
  const std::pair<INT, DWORD> vbr[] = {{0, 1}, {-5, 1}, {1, 1}, {75, 75}, {100, 100}, {150, 100}};
  for (const auto& [given, used] : vbr) EXPECT_EQ(WmvVbrQuality(given), used) << given;
}

// The ratio is darX x height : darY x width in lowest terms. For 720x576 at 16:9 that is
// 9216:6480, or 64:45. A display ratio of 0:0 counts as square pixels.
TEST(WmvStreamFormats, PixelAspectRatioFitsTwoBytes) {
  const struct {
    UINT width;
    UINT height;
    UINT darX;
    UINT darY;
    BYTE x;
    BYTE y;
  } cases[] = {
      // The last two reduce to terms above a byte: the nearest byte pair.
      {1440, 1080, 16, 9, 4, 3}, {1920, 1080, 16, 9, 1, 1}, {720, 480, 4, 3, 8, 9},      {720, 576, 16, 9, 64, 45},
      {640, 480, 0, 0, 1, 1},    {1000, 1001, 1, 1, 1, 1},  {1003, 997, 1, 1, 166, 167},
  };
  for (const auto& c : cases) {
    const auto [x, y] = WmvPixelAspectRatio(c.width, c.height, c.darX, c.darY);
    EXPECT_EQ(x, c.x) << c.width << "x" << c.height;
    EXPECT_EQ(y, c.y) << c.width << "x" << c.height;
  }
}

// The frame time is in units of 100 ns and cut off, not rounded: 10,000,000 x 1001 / 30000 =
// 333,666.67 gives 333666. Twelve bits a pixel make 640 x 480 x 12 / 8 = 460,800 bytes.
TEST(WmvStreamFormats, TheInputIsI420OfTheWholePicture) {
  const VIDEOINFOHEADER info = WmvInputVideoInfo(640, 480, 30000, 1001);
  EXPECT_EQ(info.rcSource, (RECT{0, 0, 640, 480}));
  EXPECT_EQ(info.rcTarget, info.rcSource);
  EXPECT_EQ(info.AvgTimePerFrame, 333666);
  EXPECT_EQ(info.bmiHeader.biBitCount, 12);
  // The first field of a video subtype GUID holds its FourCC, the value a bitmap header expects
  // here.
  EXPECT_EQ(info.bmiHeader.biCompression, WMMEDIASUBTYPE_I420.Data1);
  EXPECT_EQ(info.bmiHeader.biSizeImage, 460800u);
  EXPECT_EQ(info.dwBitRate, 110481518u);  // 460,800 x 8 x 30000 / 1001
}

TEST(WmvStreamFormats, WithoutWmv3OrWvc1TheFirstVideoFormatIsTakenAndSaidOnce) {
  std::unique_ptr<WmProfileManager> manager;
  ASSERT_EQ(WMCreateProfileManager(manager), S_OK);
  const auto logger = RecordingTeskLogger::Create();
  // Asks for each of the two codecs in turn. Neither is listed, and both requests must still end
  // in a usable format instead of an error.
  for (const bool wvc1 : {false, true}) {
    WmStreamConfig chosen;
    ASSERT_EQ(ChooseWmvVideoFormat(*manager, wvc1, logger.Get(), &chosen), S_OK);
    EXPECT_EQ(chosen.mediaType.subtype, WMMEDIASUBTYPE_WMV2);
  }
  // Once per process: an earlier test may have said it already.
  EXPECT_LE(logger->Texts(Level::Warn).size(), 1u);
}

// 180000 lies 12000 from 192000 and 20000 from 160000, so it goes up; 176000 is 16000 from both,
// and the tie goes to the lower one. Bitrates beyond either end take the end of the list. Channels
// and sample rate are never bent: with no entry for them the call is refused.
TEST(WmvStreamFormats, TheNearestAudioBitrateOfTheSourceFormat) {
  std::unique_ptr<WmProfileManager> manager;
  ASSERT_EQ(WMCreateProfileManager(manager), S_OK);
  const struct {
    WORD channels;
    DWORD rate;
    INT bitrate;
    HRESULT result;
    DWORD chosen;
  } cases[] = {
      {2, 48000, 192000, S_OK, 192000},
      {2, 48000, 180000, S_OK, 192000},
      {2, 48000, 176000, S_OK, 160000},
      {2, 48000, 0, S_OK, 48000},
      {1, 44100, 100000, S_OK, 96000},
      {2, 48000, 1000000, S_OK, 192000},
      {6, 48000, 384000, TESK_E_WM_AUDIO_CODEC, 0},
      {2, 8000, 64000, TESK_E_WM_AUDIO_CODEC, 0},
  };
  for (const auto& c : cases) {
    WAVEFORMATEX input{1, c.channels, c.rate, 0, static_cast<WORD>(2 * c.channels), 16, 0};
    // Follows from the block size: stereo at 48 kHz is 4 x 48000 = 192,000 bytes a second.
    input.nAvgBytesPerSec = input.nBlockAlign * c.rate;
    WmStreamConfig chosen;
    ASSERT_EQ(ChooseWmaFormat(*manager, input, c.bitrate, &chosen), c.result) << c.channels << " " << c.bitrate;
    // The chosen format is looked at only after success; a refusal need not have filled it in.
    if (SUCCEEDED(c.result)) {
      // The format counts bytes, the table bits: 192000 bit/s is stored as 24000.
      EXPECT_EQ(chosen.mediaType.waveFormat->nAvgBytesPerSec * 8, c.chosen) << c.bitrate;
      EXPECT_EQ(chosen.mediaType.waveFormat->nChannels, c.channels);
      EXPECT_EQ(chosen.mediaType.waveFormat->nSamplesPerSec, c.rate);
    }
  }
}

}  // namespace
