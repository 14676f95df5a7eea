#pragma once
// Video format records: pixel format, size, aspect ratios, frame rate and
// colour description of a stream or picture, and the stream's compression
// format. Pairs (size, ratios, rates) travel as one 64-bit value with the
// first member (width, numerator) in the low 32 bits.
// Threads: the records hold no locks; use each from one thread at a time. Only AddRef and Release are thread-safe.

#include "RovaLogger.h"
#include "platform/com/Export.h"

constexpr UINT64 RovaMakePair(UINT first, UINT second) noexcept { return (UINT64{second} << 32) | first; }
constexpr INT RovaPairFirst(UINT64 pair) { return static_cast<INT>(static_cast<UINT>(pair)); }
constexpr INT RovaPairSecond(UINT64 pair) { return static_cast<INT>(static_cast<UINT>(pair >> 32)); }

// A FourCC's first character is its lowest byte: "NV12" is 0x3231564E.
constexpr UINT RovaFourCC(const char (&name)[5]) {
  return UINT(BYTE(name[0])) | UINT(BYTE(name[1])) << 8 | UINT(BYTE(name[2])) << 16 | UINT(BYTE(name[3])) << 24;
}

// The pixel formats the system knows. Names are case-sensitive: v210 and
// V210 differ. Some canonical codes are plain numbers, not FourCCs.
enum VideoFourCC : UINT {
  VideoFourCC_I420 = RovaFourCC("I420"),
  VideoFourCC_IYUV = RovaFourCC("IYUV"),
  VideoFourCC_YV12 = RovaFourCC("YV12"),
  VideoFourCC_NV12 = RovaFourCC("NV12"),
  VideoFourCC_NV21 = RovaFourCC("NV21"),
  VideoFourCC_P010 = RovaFourCC("P010"),
  VideoFourCC_P016 = RovaFourCC("P016"),
  VideoFourCC_X010 = RovaFourCC("X010"),
  VideoFourCC_X012 = RovaFourCC("X012"),
  VideoFourCC_X016 = RovaFourCC("X016"),
  VideoFourCC_W010 = RovaFourCC("W010"),
  VideoFourCC_W012 = RovaFourCC("W012"),
  VideoFourCC_W016 = RovaFourCC("W016"),
  VideoFourCC_I422 = RovaFourCC("I422"),
  VideoFourCC_YV16 = RovaFourCC("YV16"),
  VideoFourCC_P210 = RovaFourCC("P210"),
  VideoFourCC_P216 = RovaFourCC("P216"),
  VideoFourCC_X210 = RovaFourCC("X210"),
  VideoFourCC_X212 = RovaFourCC("X212"),
  VideoFourCC_X216 = RovaFourCC("X216"),
  VideoFourCC_W210 = RovaFourCC("W210"),
  VideoFourCC_W212 = RovaFourCC("W212"),
  VideoFourCC_W216 = RovaFourCC("W216"),
  VideoFourCC_I444 = RovaFourCC("I444"),
  VideoFourCC_X410 = RovaFourCC("X410"),
  VideoFourCC_X412 = RovaFourCC("X412"),
  VideoFourCC_X416 = RovaFourCC("X416"),
  VideoFourCC_W410 = RovaFourCC("W410"),
  VideoFourCC_W412 = RovaFourCC("W412"),
  VideoFourCC_W416 = RovaFourCC("W416"),
  VideoFourCC_YUY2 = RovaFourCC("YUY2"),
  VideoFourCC_YUYV = RovaFourCC("YUYV"),
  VideoFourCC_YVYU = RovaFourCC("YVYU"),
  VideoFourCC_UYVY = RovaFourCC("UYVY"),
  VideoFourCC_VYUY = RovaFourCC("VYUY"),
  VideoFourCC_v210 = RovaFourCC("v210"),
  VideoFourCC_V210 = RovaFourCC("V210"),
  VideoFourCC_Y210 = RovaFourCC("Y210"),
  VideoFourCC_Y216 = RovaFourCC("Y216"),
  VideoFourCC_AB10 = RovaFourCC("AB10"),
  VideoFourCC_AR10 = RovaFourCC("AR10"),
  VideoFourCC_AYUV = RovaFourCC("AYUV"),
  VideoFourCC_VUYA = RovaFourCC("VUYA"),
  VideoFourCC_BGRA = RovaFourCC("BGRA"),
  VideoFourCC_ARGB = RovaFourCC("ARGB"),
  VideoFourCC_BGR4 = RovaFourCC("BGR4"),
  VideoFourCC_RGB3 = RovaFourCC("RGB3"),
  VideoFourCC_BGR3 = RovaFourCC("BGR3"),
  VideoFourCC_Y410 = RovaFourCC("Y410"),
  VideoFourCC_Y416 = RovaFourCC("Y416"),
  VideoFourCC_A64L = RovaFourCC("A64L"),
  VideoFourCC_b64a = RovaFourCC("b64a"),
  // Canonical codes of the RGB formats.
  VideoFourCC_Canonical_RGB24 = 20,
  VideoFourCC_Canonical_ARGB = 21,
  VideoFourCC_Canonical_XRGB = 22,
  VideoFourCC_Canonical_BGRA = 32,
};

struct RovaExactFrameRate {
  INT64 numerator;
  INT64 denominator;
};

// Full (1) or limited (0) range of the samples.
struct IRovaVideoRangeInfo : IUnknown {
  virtual HRESULT SetRange(INT range) noexcept = 0;
  virtual INT GetRange() noexcept = 0;
  [[nodiscard]] virtual HRESULT Clone(IRovaVideoRangeInfo** out) noexcept = 0;
  [[nodiscard]] virtual HRESULT CopyTo(IRovaVideoRangeInfo* destination) noexcept = 0;

 protected:
  ~IRovaVideoRangeInfo() = default;
};
PLATFORM_INTERFACE_ID(IRovaVideoRangeInfo, "CDBD4C93-07CD-41C3-B7B0-31D464E3835E");

// Colour description code points as the bitstream signals them (H.273);
// -1 when not signalled.
struct IRovaVideoColorDescriptionInfo : IUnknown {
  virtual HRESULT SetColorPrimaries(INT value) noexcept = 0;
  virtual HRESULT SetTransferCharacteristics(INT value) noexcept = 0;
  virtual HRESULT SetMatrixCoefficients(INT value) noexcept = 0;
  virtual INT GetColorPrimaries() noexcept = 0;
  virtual INT GetTransferCharacteristics() noexcept = 0;
  virtual INT GetMatrixCoefficients() noexcept = 0;
  [[nodiscard]] virtual HRESULT Clone(IRovaVideoColorDescriptionInfo** out) noexcept = 0;
  [[nodiscard]] virtual HRESULT CopyTo(IRovaVideoColorDescriptionInfo* destination) noexcept = 0;

 protected:
  ~IRovaVideoColorDescriptionInfo() = default;
};
PLATFORM_INTERFACE_ID(IRovaVideoColorDescriptionInfo, "5BBDCF65-F157-4EAF-8A12-3D7F2D11B0CA");

struct IRovaVideoInfo : IUnknown {
  // E_FAIL for a FourCC outside the table (kept anyway, canonical code 0).
  [[nodiscard]] virtual HRESULT SetFourCC(UINT fourCC) noexcept = 0;
  virtual HRESULT SetSize(UINT64 size) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetDisplayAspectRatio(UINT64 ratio) noexcept = 0;
  virtual HRESULT SetFrameRate(UINT64 rate) noexcept = 0;
  // -1 unknown, 0 top field first, 1 bottom field first, 2 progressive.
  virtual HRESULT SetFieldOrder(INT fieldOrder) noexcept = 0;
  // -1 unknown, 1 4:2:0, 2 4:2:2, 3 4:4:4.
  virtual HRESULT SetChromaFormat(INT chromaFormat) noexcept = 0;
  virtual HRESULT SetBitDepth(INT bitDepth) noexcept = 0;
  virtual HRESULT SetRangeInfo(IRovaVideoRangeInfo* range) noexcept = 0;
  virtual HRESULT SetColorDescriptionInfo(IRovaVideoColorDescriptionInfo* description) noexcept = 0;
  virtual UINT GetFourCC() noexcept = 0;
  virtual UINT GetCanonicalFourCC() noexcept = 0;
  virtual UINT64 GetSize() noexcept = 0;
  virtual UINT64 GetDisplayAspectRatio() noexcept = 0;
  virtual UINT64 GetPixelAspectRatio() noexcept = 0;
  virtual UINT64 GetFrameRate() noexcept = 0;
  virtual INT GetFieldOrder() noexcept = 0;
  virtual INT GetStride() noexcept = 0;
  virtual INT GetWidth() noexcept = 0;
  virtual INT GetHeight() noexcept = 0;
  virtual INT GetBitCount() noexcept = 0;
  virtual INT GetChromaFormat() noexcept = 0;
  virtual INT GetBitDepth() noexcept = 0;
  // E_NOINTERFACE when none is attached.
  [[nodiscard]] virtual HRESULT GetRangeInfo(IRovaVideoRangeInfo** out) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetColorDescriptionInfo(IRovaVideoColorDescriptionInfo** out) noexcept = 0;
  virtual INT GetFrameSize() noexcept = 0;
  // 1 when the formats match, 0 when not.
  virtual INT IsEqual(IRovaVideoInfo* other) noexcept = 0;
  [[nodiscard]] virtual HRESULT Clone(IRovaVideoInfo** out) noexcept = 0;
  [[nodiscard]] virtual HRESULT CopyTo(IRovaVideoInfo* destination) noexcept = 0;

 protected:
  ~IRovaVideoInfo() = default;
};
PLATFORM_INTERFACE_ID(IRovaVideoInfo, "5EECD6EE-D11B-43B3-8CA0-ECF0796FDA4E");

struct IRovaVideoInfo2 : IUnknown {
  [[nodiscard]] virtual HRESULT SetPixelAspectRatio(UINT64 ratio) noexcept = 0;

 protected:
  ~IRovaVideoInfo2() = default;
};
PLATFORM_INTERFACE_ID(IRovaVideoInfo2, "CD8DB2FE-1D30-49D8-9EC0-8D349097D740");

struct IRovaVideoInfo3 : IUnknown {
  [[nodiscard]] virtual HRESULT SetExactFrameRate(const RovaExactFrameRate* rate) noexcept = 0;
  // E_FAIL when none was set.
  [[nodiscard]] virtual HRESULT GetExactFrameRate(RovaExactFrameRate* rate) noexcept = 0;

 protected:
  ~IRovaVideoInfo3() = default;
};
PLATFORM_INTERFACE_ID(IRovaVideoInfo3, "97F77BAD-427B-413A-92B7-49F61DA39A2D");

// A stream's compression format (a RovaMediaFormatCode) and bitrate.
struct IRovaVideoStreamInfo : IUnknown {
  virtual HRESULT SetFormatCode(INT formatCode) noexcept = 0;
  virtual HRESULT SetBitrate(INT bitsPerSecond) noexcept = 0;
  virtual INT GetFormatCode() noexcept = 0;
  virtual INT GetBitrate() noexcept = 0;
  [[nodiscard]] virtual HRESULT Clone(IRovaVideoStreamInfo** out) noexcept = 0;
  [[nodiscard]] virtual HRESULT CopyTo(IRovaVideoStreamInfo* destination) noexcept = 0;

 protected:
  ~IRovaVideoStreamInfo() = default;
};
PLATFORM_INTERFACE_ID(IRovaVideoStreamInfo, "C9909C2A-896F-4238-A0D0-61EA85337121");

// The format records ignore the logger.
PLATFORM_EXPORT HRESULT CreateRovaVideoInfo(IRovaVideoInfo** out, IRovaLogger* logger);
PLATFORM_EXPORT HRESULT CreateRovaVideoRangeInfo(IRovaVideoRangeInfo** out, IRovaLogger* logger);
PLATFORM_EXPORT HRESULT CreateRovaVideoColorDescriptionInfo(IRovaVideoColorDescriptionInfo** out, IRovaLogger* logger);
PLATFORM_EXPORT HRESULT CreateRovaVideoStreamInfo(IRovaVideoStreamInfo** out, IRovaLogger* logger);
