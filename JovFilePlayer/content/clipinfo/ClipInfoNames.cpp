/*
 * Turns numeric format, chroma, bit depth and colour codes into the wording of the clip
 * information page. Container, video and audio codes go to the engine's name lookup together with
 * a family, while the other codes are searched in small constant tables kept inside the functions.
 * Both paths return an owned string and end in "Unknown" for a code without a name, so callers
 * need no error check.
 */
#include "JovFilePlayer/content/clipinfo/ClipInfoNames.h"

#include <utility>

#include "RovaMediaFormatNames.h"

namespace {

// Linear search, first match wins; the table length N is deduced from the array, so a row can be
// added without touching a count.
template <typename Code, size_t N>
std::wstring NameIn(const std::pair<Code, const wchar_t*> (&table)[N], Code code) {
  for (const auto& [key, name] : table)
    if (key == code) return name;
  return L"Unknown";
}

// The lookup yields null for a code it has no name for, and a std::wstring must not be built from
// null.
std::wstring FormatNameOrUnknown(UINT code, RovaMediaFormatFamily family) {
  const wchar_t* name = FindRovaMediaFormatName(code, family);
  return name ? name : L"Unknown";
}

}  // namespace

std::wstring ContainerName(UINT code) { return FormatNameOrUnknown(code, RovaFamily_Container); }

std::wstring VideoFormatName(UINT code) { return FormatNameOrUnknown(code, RovaFamily_Video); }

std::wstring AudioFormatName(UINT code) { return FormatNameOrUnknown(code, RovaFamily_Audio); }

std::wstring ChromaFormatName(INT code) {
  static const std::pair<INT, const wchar_t*> kNames[] = {
      {0, L"4:0:0"}, {1, L"4:2:0"}, {2, L"4:2:2"}, {3, L"4:4:4"},
      {4, L"2:1:1"}, {5, L"4:1:0"}, {6, L"4:1:1"}, {7, L"8:1:0"},
  };
  return NameIn(kNames, code);
}

// The key is the bit count itself, so 10 gives "10bit" and an unlisted 14 gives "Unknown".
std::wstring BitDepthName(INT bits) {
  static const std::pair<INT, const wchar_t*> kNames[] = {{8, L"8bit"}, {10, L"10bit"}, {12, L"12bit"}, {16, L"16bit"}};
  return NameIn(kNames, bits);
}

// Codes missing from the table, such as 0, 3 or 13, read "Unknown"; code 2 is a listed value and
// reads "Unspecified".
std::wstring ColorPrimariesName(INT code) {
  static const std::pair<INT, const wchar_t*> kNames[] = {
      {1, L"BT.709"},          {2, L"Unspecified"},     {4, L"BT.470 System M"}, {5, L"BT.470 System B, G"},
      {6, L"SMPTE 170M"},      {7, L"SMPTE 240M"},      {8, L"Generic Film"},    {9, L"BT.2020"},
      {10, L"SMPTE ST 428-1"}, {11, L"SMPTE ST 428-2"}, {12, L"SMPTE EG 432-1"}, {22, L"EBU Tech. 3213-E"},
  };
  return NameIn(kNames, code);
}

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

// Here 0 is a listed value, unlike in the primaries and transfer tables, where it falls through to
// "Unknown".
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
