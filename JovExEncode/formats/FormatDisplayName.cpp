/*
 * Turns a numeric media format code into the text shown for it. Three constant tables hold video,
 * audio and container names, and the public functions pass their own table to one shared lookup.
 * Nothing is changed at run time, so calls from several threads don't disturb each other.
 */
#include "JovExEncode/formats/FormatDisplayName.h"

#include <algorithm>
#include <iterator>

namespace {

struct NamedCode {
  std::uint32_t code;
  const wchar_t* name;
};

// Kept out of the table because its text comes from the caller, not from a constant.
constexpr std::uint32_t kStillImageOwnName = 0x10001101;

// Names may repeat: 0x1000000A to 0x1000000E share one text, so a name can't be turned back into
// its code.
constexpr NamedCode kVideoNames[] = {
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
    {0x10001001, L"Bitmap"},
    {0x10001002, L"JPEG"},
    {0x10001003, L"PNG"},
    {0x10001004, L"GIF"},
    {0x10001005, L"TIFF"},
    {0x10001006, L"JPEG2000"},
};

constexpr NamedCode kAudioNames[] = {
    {0x20000001, L"MPEG Audio"},
    {0x20000002, L"AAC"},
    {0x20000003, L"AC3"},
    {0x20000004, L"PCM"},
    {0x20000005, L"Windows Media Audio"},
    {0x20000006, L"Apple Lossless"},
    {0x20000007, L"QuickTime Audio"},
    {0x20000008, L"Opus"},
};

constexpr NamedCode kContainerNames[] = {
    {0x40000001, L"MPEG PS"},
    {0x40000002, L"MPEG TS"},
    {0x40000003, L"MP4"},
    {0x40000004, L"AVI"},
    {0x40000005, L"Windows Media"},
    {0x40000006, L"MXF"},
    {0x40000007, L"MOV"},
    {0x40000008, L"DVD ISO"},
    {0x40000009, L"m3u8"},
    {0x4000000A, L"Still File"},
    {0x4000000B, L"Matroska Video File"},
    {0x4000000C, L"Webm"},
    {0x40001001, L"WAVE"},
    {0x40001002, L"MPEG Audio"},
};

// Searches linearly, so a table needs no sorting; if a code were entered twice, the first row
// would win. 0x10000002 in the video table gives "H.264", while 0x20000002 matches no video row
// and gives the empty text.
template <std::size_t N>
std::wstring NameIn(const NamedCode (&table)[N], std::uint32_t code) {
  const auto found =
      std::find_if(std::begin(table), std::end(table), [&](const NamedCode& c) { return c.code == code; });
  return found == std::end(table) ? std::wstring() : std::wstring(found->name);
}

}  // namespace

std::wstring GetVideoFormatDisplayName(std::uint32_t code, const wchar_t* callerText) {
  // Tested before the lookup, which has no row for this code. A null callerText becomes "", since
  // a std::wstring must not be built from a null pointer.
  if (code == kStillImageOwnName) return callerText ? callerText : L"";
  return NameIn(kVideoNames, code);
}

std::wstring GetAudioFormatDisplayName(std::uint32_t code) { return NameIn(kAudioNames, code); }

std::wstring GetContainerFormatDisplayName(std::uint32_t code) { return NameIn(kContainerNames, code); }
