#pragma once
// The Windows Media Format SDK's media types, records, attribute and sample
// property names and result codes the reader engine uses, with the values
// Windows gives them.

#include <cstdint>
#include <optional>

#include "platform/com/Guid.h"
#include "platform/com/Result.h"
#include "platform/win/Records.h"
#include "platform/win/Types.h"

namespace platform::wmf {

using QWORD = std::uint64_t;
using REFERENCE_TIME = std::int64_t;  // 100 ns units

// A media subtype made from a FourCC or a WAVE format tag.
constexpr GUID FourCCSubtype(std::uint32_t fourCC) {
  return GUID{fourCC, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}

inline constexpr GUID WMMEDIATYPE_Video = FourCCSubtype(0x73646976);  // "vids"
inline constexpr GUID WMMEDIATYPE_Audio = FourCCSubtype(0x73647561);  // "auds"
inline constexpr GUID WMFORMAT_VideoInfo{0x05589F80, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
inline constexpr GUID WMFORMAT_WaveFormatEx{
    0x05589F81, 0xC356, 0x11CE, {0xBF, 0x01, 0x00, 0xAA, 0x00, 0x55, 0x59, 0x5A}};
inline constexpr GUID WMMEDIASUBTYPE_NV12 = FourCCSubtype(0x3231564E);  // "NV12"
inline constexpr GUID WMMEDIASUBTYPE_PCM = FourCCSubtype(0x0001);
inline constexpr GUID WMMEDIASUBTYPE_I420 = FourCCSubtype(0x30323449);   // "I420"
inline constexpr GUID WMMEDIASUBTYPE_WMV2 = FourCCSubtype(0x32564D57);   // "WMV2"
inline constexpr GUID WMMEDIASUBTYPE_WMV3 = FourCCSubtype(0x33564D57);   // "WMV3"
inline constexpr GUID WMMEDIASUBTYPE_WVC1 = FourCCSubtype(0x31435657);   // "WVC1"
inline constexpr GUID WMMEDIASUBTYPE_WMAudioV8 = FourCCSubtype(0x0161);  // Windows Media Audio
inline constexpr GUID WMMEDIASUBTYPE_WMAudioV9 = FourCCSubtype(0x0162);  // Windows Media Audio Professional

// The profile version of a Windows Media 9 profile.
constexpr DWORD WMT_VER_9_0 = 0x00090000;

inline constexpr GUID WM_SampleExtensionGUID_ContentType{
    0xD590DC20, 0x07BC, 0x436C, {0x9C, 0xF7, 0xF3, 0xBB, 0xFB, 0xF1, 0xA4, 0xDC}};
inline constexpr GUID WM_SampleExtensionGUID_PixelAspectRatio{
    0x1B1EE554, 0xF9EA, 0x4BC8, {0x82, 0x1A, 0x37, 0x6B, 0x74, 0xE4, 0xC4, 0xB8}};

// WM_SampleExtensionGUID_ContentType bits.
constexpr BYTE WM_CT_INTERLACED = 0x80;
constexpr BYTE WM_CT_BOTTOM_FIELD_FIRST = 0x20;

enum WMT_ATTR_DATATYPE : int { WMT_TYPE_DWORD = 0, WMT_TYPE_BOOL = 3, WMT_TYPE_QWORD = 4 };

enum WMT_STREAM_SELECTION : int { WMT_OFF = 0, WMT_ON = 2 };

inline constexpr const wchar_t* g_wszWMDuration = L"Duration";
inline constexpr const wchar_t* g_wszAspectRatioX = L"AspectRatioX";
inline constexpr const wchar_t* g_wszAspectRatioY = L"AspectRatioY";
inline constexpr const wchar_t* g_wszAllowInterlacedOutput = L"AllowInterlacedOutput";

constexpr HRESULT ASF_E_NOTFOUND = static_cast<HRESULT>(0xC00D07F0);
constexpr HRESULT NS_E_NO_MORE_SAMPLES = static_cast<HRESULT>(0xC00D0BCF);
constexpr HRESULT NS_E_INVALID_REQUEST = static_cast<HRESULT>(0xC00D002B);
constexpr HRESULT NS_E_INVALID_INPUT_FORMAT = static_cast<HRESULT>(0xC00D0BB8);
constexpr HRESULT NS_E_INVALID_STREAM = static_cast<HRESULT>(0xC00D0036);

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};

struct VIDEOINFOHEADER {
  RECT rcSource;
  RECT rcTarget;
  DWORD dwBitRate;
  DWORD dwBitErrorRate;
  REFERENCE_TIME AvgTimePerFrame;
  BITMAPINFOHEADER bmiHeader;
};

struct WAVEFORMATEX {
  WORD wFormatTag;
  WORD nChannels;
  DWORD nSamplesPerSec;
  DWORD nAvgBytesPerSec;
  WORD nBlockAlign;
  WORD wBitsPerSample;
  WORD cbSize;
};

// A WM_MEDIA_TYPE whose format block is one of the two records the reader
// reads, told apart by formattype.
struct WM_MEDIA_TYPE {
  GUID majortype;
  GUID subtype;
  GUID formattype;
  std::optional<VIDEOINFOHEADER> videoInfo;
  std::optional<WAVEFORMATEX> waveFormat;
};

}  // namespace platform::wmf
