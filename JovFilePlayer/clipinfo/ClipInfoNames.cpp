/*
 * Turns numeric codes into display names for the clip information page. Each public function holds
 * a constant table of code and name pairs and passes it with the code to one shared lookup, which
 * answers "Unknown" when no entry matches. The functions keep no changing state, so they can be
 * called in any order. ClipInfoPage.cpp puts the returned text into its rows.
 */
#include "JovFilePlayer/clipinfo/ClipInfoNames.h"

#include <utility>

namespace {

// Scans the table from the front and returns the name of the first equal key, so an earlier entry
// would win over a later duplicate. N is deduced from the array, so a table can grow without a
// separate count. Code is deduced from both arguments: a UINT table with an INT code does not
// compile.
template <typename Code, size_t N>
std::wstring NameIn(const std::pair<Code, const wchar_t*> (&table)[N], Code code) {
  for (const auto& [key, name] : table)
    if (key == code) return name;
  // An unlisted code is an ordinary result, not an error, so callers can print the text unchecked.
  return L"Unknown";
}

}  // namespace

// Expects the full code, including its high digit: 0x40000003 gives "MP4", while a bare 3 gives
// "Unknown".
std::wstring ContainerName(UINT code) {
  static const std::pair<UINT, const wchar_t*> kNames[] = {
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
  return NameIn(kNames, code);
}

// Five neighbouring codes share the name "Apple ProRes", so a name can't be turned back into its
// code. The picture formats from 0x10001001 on have bit 0x1000 set, which the page tests to
// recognise a still; a new entry must follow that split.
std::wstring VideoFormatName(UINT code) {
  static const std::pair<UINT, const wchar_t*> kNames[] = {
      {0x10000001, L"MPEG Video"},
      {0x10000002, L"H.264"},
      {0x10000003, L"DV"},
      {0x10000004, L"Windows Media Video"},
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
  return NameIn(kNames, code);
}

std::wstring AudioFormatName(UINT code) {
  static const std::pair<UINT, const wchar_t*> kNames[] = {
      {0x20000001, L"MPEG Audio"},
      {0x20000002, L"AAC"},
      {0x20000003, L"AC3"},
      {0x20000004, L"PCM"},
      {0x20000005, L"Windows Media Audio"},
      {0x20000006, L"Apple Lossless"},
      {0x20000007, L"QuickTime Audio"},
      {0x20000008, L"Opus"},
  };
  return NameIn(kNames, code);
}

// Zero is a real entry here: code 0 gives "4:0:0", not "Unknown".
std::wstring ChromaFormatName(INT code) {
  static const std::pair<INT, const wchar_t*> kNames[] = {
      {0, L"4:0:0"}, {1, L"4:2:0"}, {2, L"4:2:2"}, {3, L"4:4:4"},
      {4, L"2:1:1"}, {5, L"4:1:0"}, {6, L"4:1:1"}, {7, L"8:1:0"},
  };
  return NameIn(kNames, code);
}

// The key is the bit count itself, and unlisted depths are not formatted as numbers: 10 gives
// "10bit", but 9 gives "Unknown".
std::wstring BitDepthName(INT bits) {
  static const std::pair<INT, const wchar_t*> kNames[] = {{8, L"8bit"}, {10, L"10bit"}, {12, L"12bit"}, {16, L"16bit"}};
  return NameIn(kNames, bits);
}

// The numbering has gaps. Code 2 is listed and reads "Unspecified", whereas 3 or 13 has no entry
// and reads "Unknown"; the two words therefore mean different things on the page.
std::wstring ColorPrimariesName(INT code) {
  static const std::pair<INT, const wchar_t*> kNames[] = {
      {1, L"BT.709"},          {2, L"Unspecified"},     {4, L"BT.470 System M"}, {5, L"BT.470 System B, G"},
      {6, L"SMPTE 170M"},      {7, L"SMPTE 240M"},      {8, L"Generic Film"},    {9, L"BT.2020"},
      {10, L"SMPTE ST 428-1"}, {11, L"SMPTE ST 428-2"}, {12, L"SMPTE EG 432-1"}, {22, L"EBU Tech. 3213-E"},
  };
  return NameIn(kNames, code);
}

// The same number can mean something else than in the neighbouring tables: 8 is "Linear" here,
// "Generic Film" as primaries and "YCgCo" as matrix. The three colour functions can't stand in for
// each other.
std::wstring TransferCharacteristicsName(INT code) {
  static const std::pair<INT, const wchar_t*> kNames[] = {
      {1, L"BT.709"},
      {2, L"Unspecified"},
      {4, L"BT.470 System M"},
      {5, L"BT.470 System B, G"},
      {6, L"SMPTE 170M"},
      {7, L"SMPTE 240M"},
      {8, L"Linear"},
      {9, L"Logarithmic 100:1"},
      {10, L"Logarithmic 100*SQRT(10):1"},
      {11, L"IEC 61966-2-4"},
      {12, L"BT.1361"},
      {13, L"IEC 61966-2-1"},
      {14, L"BT.2020 10bit"},
      {15, L"BT.2020 12bit"},
      {16, L"BT.2020 PQ"},
      {17, L"SMPTE ST 428-1"},
      {18, L"BT.2020 HLG"},
  };
  return NameIn(kNames, code);
}

// Unlike the other two colour tables this one starts at 0, so a zero code reads as the identity
// matrix rather than as a missing value.
std::wstring MatrixCoefficientsName(INT code) {
  static const std::pair<INT, const wchar_t*> kNames[] = {
      {0, L"The Identity Matrix"},
      {1, L"BT.709"},
      {2, L"Unspecified"},
      {4, L"FCC"},
      {5, L"BT.470 System B, G"},
      {6, L"SMPTE 170M"},
      {7, L"SMPTE 240M"},
      {8, L"YCgCo"},
      {9, L"BT.2020 Non-Constant"},
      {10, L"BT.2020 Constant"},
      {11, L"SMPTE ST 2085"},
      {12, L"Chromaticity-Derived Non-Constant"},
      {13, L"Chromaticity-Derived Constant"},
      {14, L"BT.2100 ICtCp"},
  };
  return NameIn(kNames, code);
}
