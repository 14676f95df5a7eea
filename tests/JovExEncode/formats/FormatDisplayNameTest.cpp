/*
 * Pins the display names of video, audio and container format codes, one table per lookup
 * function. Each table walks the known codes and adds neighbours just outside them, along with
 * codes from another family, which must give an empty name.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "JovExEncode/formats/FormatDisplayName.h"

namespace {

struct Named {
  std::uint32_t code;
  const wchar_t* name;
};

TEST(FormatDisplayNameTest, VideoAndStillImageNames) {
  // The ends of both runs are covered: 0x10000019 is the last named video code and 0x1000001A must
  // be empty, as must 0x10001000 and 0x10001007 around the still images. The last two rows are
  // codes that the audio and container lookups do name, AAC and MP4.
  const Named table[] = {
      {0x10000000, L""},
      {0x10000001, L"MPEG Video"},
      {0x10000002, L"H.264"},
      {0x10000003, L"DV"},
      {0x10000004, L"WMV"},
      {0x10000005, L"GrassValley DV"},
      {0x10000006, L"GrassValley HQ"},
      {0x10000007, L"GrassValley Lossless"},
      {0x10000008, L"Uncompress"},
      {0x10000009, L"Motion JPEG"},
      {0x1000000A, L"Apple ProRes"},
      {0x1000000B, L"Apple ProRes"},
      {0x1000000C, L"Apple ProRes"},
      {0x1000000D, L"Apple ProRes"},
      {0x1000000E, L"Apple ProRes"},
      {0x1000000F, L"DVCPRO50"},
      {0x10000010, L"DVCPRO HD"},
      {0x10000011, L"XDCAM HD"},
      {0x10000012, L"GrassValley HQX"},
      {0x10000013, L"MPEG4"},
      {0x10000014, L"QuickTime Video"},
      {0x10000015, L"HEVC"},
      {0x10000016, L"VP8"},
      {0x10000017, L"VP9"},
      {0x10000018, L"AV1"},
      {0x10000019, L"VVC"},
      {0x1000001A, L""},
      {0x10000100, L""},
      {0x10001000, L""},
      {0x10001001, L"Bitmap"},
      {0x10001002, L"JPEG"},
      {0x10001003, L"PNG"},
      {0x10001004, L"GIF"},
      {0x10001005, L"TIFF"},
      {0x10001006, L"JPEG2000"},
      {0x10001007, L""},
      {0x20000002, L""},
      {0x40000003, L""},
  };
  // A caller's text is passed for every row, so a code that wrongly fell back to it would show up
  // as "WebP" instead of its fixed or empty name.
  for (const Named& row : table)
    EXPECT_EQ(GetVideoFormatDisplayName(row.code, L"WebP"), row.name) << std::hex << row.code;
}

TEST(FormatDisplayNameTest, AStillImageTheReaderNamesItselfGivesTheCallersText) {
  // For this code the caller's text comes back unchanged, non-ASCII characters included; a null
  // text gives an empty name. A code with a fixed name does not need the text, so null is fine
  // there too.
  EXPECT_EQ(GetVideoFormatDisplayName(0x10001101, L"JPEG XL 山田"), L"JPEG XL 山田");
  EXPECT_EQ(GetVideoFormatDisplayName(0x10001101, nullptr), L"");
  EXPECT_EQ(GetVideoFormatDisplayName(0x10000002, nullptr), L"H.264");
}

TEST(FormatDisplayNameTest, AudioNames) {
  const Named table[] = {
      {0x20000000, L""},
      {0x20000001, L"MPEG Audio"},
      {0x20000002, L"AAC"},
      {0x20000003, L"AC3"},
      {0x20000004, L"PCM"},
      {0x20000005, L"Windows Media Audio"},
      {0x20000006, L"Apple Lossless"},
      {0x20000007, L"QuickTime Audio"},
      {0x20000008, L"Opus"},
      {0x20000009, L""},
      {0x20001000, L""},
      {0x10000002, L""},
  };
  // A mismatch does not stop the loop, and the code is printed in hex to identify the failing row.
  for (const Named& row : table) EXPECT_EQ(GetAudioFormatDisplayName(row.code), row.name) << std::hex << row.code;
}

TEST(FormatDisplayNameTest, ContainerNames) {
  // Two runs are checked, from 0x40000001 and from 0x40001001, each with an empty name on either
  // side. The closing row is an audio code that must not be named here.
  const Named table[] = {
      {0x40000000, L""},     {0x40000001, L"MPEG PS"},    {0x40000002, L"MPEG TS"},
      {0x40000003, L"MP4"},  {0x40000004, L"AVI"},        {0x40000005, L"Windows Media"},
      {0x40000006, L"MXF"},  {0x40000007, L"MOV"},        {0x40000008, L"DVD ISO"},
      {0x40000009, L"m3u8"}, {0x4000000A, L"Still File"}, {0x4000000B, L"Matroska Video File"},
      {0x4000000C, L"Webm"}, {0x4000000D, L""},           {0x40001000, L""},
      {0x40001001, L"WAVE"}, {0x40001002, L"MPEG Audio"}, {0x40001003, L""},
      {0x20000001, L""},
  };
  for (const Named& row : table) EXPECT_EQ(GetContainerFormatDisplayName(row.code), row.name) << std::hex << row.code;
}

}  // namespace
