/*
 * Carries a renderer from a Direct3D 9 device to a converted picture. DXVA2CreateVideoService
 * gives the service, which is asked with a DXVA2_VideoDesc of the stream for processor GUIDs, then
 * for the target formats, capabilities and ProcAmp ranges of the chosen one. CreateVideoProcessor
 * takes the same GUID, description and format, and the processor's VideoProcessBlt draws the
 * samples into a render target. Picture controls and alpha travel as 16.16 fixed-point values
 * throughout.
 */
#pragma once
// The DXVA2 video-processing calls video renderers make: the processor
// service of a Direct3D 9 device with its device GUIDs, capabilities and
// ProcAmp ranges, video surfaces, and the processor's blit. The host service
// (HostDxva2.h) implements them over host memory.

#include <cstdint>

#include "platform/gfx/D3D9.h"

using REFERENCE_TIME = std::int64_t;

enum DXVA2_SampleFormat : UINT {
  DXVA2_SampleProgressiveFrame = 2,
  DXVA2_SampleFieldInterleavedEvenFirst = 3,
  DXVA2_SampleFieldInterleavedOddFirst = 4,
};

// A set of siting bits: 0x7 is 0x5 plus the 0x2 bit for vertically cosited chroma.
constexpr UINT DXVA2_VideoChromaSubsampling_MPEG2 = 0x5;
constexpr UINT DXVA2_VideoChromaSubsampling_Cosited = 0x7;
constexpr UINT DXVA2_NominalRange_0_255 = 1;
constexpr UINT DXVA2_NominalRange_16_235 = 2;
constexpr UINT DXVA2_VideoTransferMatrix_BT709 = 1;
constexpr UINT DXVA2_VideoTransferMatrix_BT601 = 2;
constexpr UINT DXVA2_VideoLighting_dim = 3;
constexpr UINT DXVA2_VideoPrimaries_BT709 = 2;
constexpr UINT DXVA2_VideoTransFunc_709 = 5;

// Flags to be combined and tested bit by bit in VideoProcessorOperations.
constexpr UINT DXVA2_VideoProcess_YUV2RGB = 0x1;
constexpr UINT DXVA2_VideoProcess_StretchX = 0x2;
constexpr UINT DXVA2_VideoProcess_StretchY = 0x4;

// One bit per control, combined in ProcAmpControlCaps but passed singly to GetProcAmpRange. The
// bit's position is also the index in HostAdapterOffer's procAmpRanges: hue, 0x4, is entry 2.
constexpr UINT DXVA2_ProcAmp_Brightness = 0x1;
constexpr UINT DXVA2_ProcAmp_Contrast = 0x2;
constexpr UINT DXVA2_ProcAmp_Hue = 0x4;
constexpr UINT DXVA2_ProcAmp_Saturation = 0x8;

constexpr UINT DXVA2_DestData_TFF = 0x2;

constexpr DWORD DXVA2_VideoProcessorRenderTarget = 1;
constexpr DWORD DXVA2_VideoSoftwareRenderTarget = 2;

inline constexpr GUID DXVA2_VideoProcProgressiveDevice = platform::MakeGuid("5A54A0C9-C7EC-4BD9-8EDE-F3C75DC4393B");
inline constexpr GUID DXVA2_VideoProcBobDevice = platform::MakeGuid("335AA36E-7884-43A4-9C91-7F87FAF3E37E");
inline constexpr GUID DXVA2_VideoProcSoftwareDevice = platform::MakeGuid("4553D47F-EE7E-4E3F-9475-DBF1376C4810");

// The widths add up to 8 + 4 + 3 + 3 + 4 + 5 + 5 = 32 bits. A value too large for its field loses
// its upper bits, so NominalRange can hold no more than 7.
struct DXVA2_ExtendedFormat {
  UINT SampleFormat : 8;
  UINT VideoChromaSubsampling : 4;
  UINT NominalRange : 3;
  UINT VideoTransferMatrix : 3;
  UINT VideoLighting : 4;
  UINT VideoPrimaries : 5;
  UINT VideoTransferFunction : 5;
};
static_assert(sizeof(DXVA2_ExtendedFormat) == 4);

// A ratio, so that rates such as 30000/1001 stay exact.
struct DXVA2_Frequency {
  UINT Numerator;
  UINT Denominator;
};

struct DXVA2_VideoDesc {
  UINT SampleWidth;
  UINT SampleHeight;
  DXVA2_ExtendedFormat SampleFormat;
  D3DFORMAT Format;
  // The two rates differ when each field becomes a frame: interlaced input at 25/1 shown field by
  // field goes out at 50/1.
  DXVA2_Frequency InputSampleFreq;
  DXVA2_Frequency OutputFrameFreq;
  UINT UABProtectionLevel;
  UINT Reserved;
};

// A signed 16.16 fixed-point value.
struct DXVA2_Fixed32 {
  // The number is Value + Fraction / 65536. Fraction is never negative, so -0.5 is held as Value
  // -1 and Fraction 32768.
  WORD Fraction;
  std::int16_t Value;
};

// Scales by 65536, drops what is left towards zero and splits the result into halves. 0.01 gives
// 655.36, hence Fraction 655 and Value 0, slightly under the input. The input must be at least
// -32768 and below 32768, or the scaled value does not fit the 32-bit integer.
constexpr DXVA2_Fixed32 DXVA2FloatToFixed(double value) {
  const auto raw = static_cast<std::int32_t>(value * 65536.0);
  // The shift keeps the sign: -100 scales to -6553600, which splits into Fraction 0 and Value
  // -100.
  return {static_cast<WORD>(raw & 0xffff), static_cast<std::int16_t>(raw >> 16)};
}

struct DXVA2_ValueRange {
  DXVA2_Fixed32 MinValue;
  DXVA2_Fixed32 MaxValue;
  DXVA2_Fixed32 DefaultValue;
  DXVA2_Fixed32 StepSize;
};

struct DXVA2_ProcAmpValues {
  DXVA2_Fixed32 Brightness;
  DXVA2_Fixed32 Contrast;
  DXVA2_Fixed32 Hue;
  DXVA2_Fixed32 Saturation;
};

struct DXVA2_VideoProcessorCaps {
  UINT DeviceCaps;
  D3DPOOL InputPool;
  // The reference counts tell how many pictures beside the current one the processor wants, and so
  // how many a renderer must keep.
  UINT NumForwardRefSamples;
  UINT NumBackwardRefSamples;
  UINT Reserved;
  UINT DeinterlaceTechnology;
  UINT ProcAmpControlCaps;
  UINT VideoProcessorOperations;
  UINT NoiseFilterTechnology;
  UINT DetailFilterTechnology;
};

// Sixteen bits a component, so 8-bit levels move up by eight bits: video black 16 becomes 0x1000
// and neutral chroma 128 becomes 0x8000.
struct DXVA2_AYUVSample16 {
  WORD Cr;
  WORD Cb;
  WORD Y;
  WORD Alpha;
};

// Only the members video renderers set.
struct DXVA2_VideoSample {
  // Times are in units of 100 nanoseconds, so a 40 ms picture ends 400000 after its start.
  REFERENCE_TIME Start;
  REFERENCE_TIME End;
  DXVA2_ExtendedFormat SampleFormat;
  // A plain pointer that holds no reference of its own, so the caller keeps the surface alive
  // through the blit.
  IDirect3DSurface9* SrcSurface;
  RECT SrcRect;
  RECT DstRect;
  DXVA2_Fixed32 PlanarAlpha;
  DWORD SampleData;
};

struct DXVA2_VideoProcessBltParams {
  REFERENCE_TIME TargetFrame;
  RECT TargetRect;
  // Fills the part of TargetRect that no sample's DstRect covers.
  DXVA2_AYUVSample16 BackgroundColor;
  DXVA2_ExtendedFormat DestFormat;
  DXVA2_ProcAmpValues ProcAmpValues;
  DXVA2_Fixed32 Alpha;
  UINT DestData;
};

struct IDirectXVideoProcessor : IUnknown {
  // samples are the past references, oldest first, then the current picture.
  [[nodiscard]] virtual HRESULT VideoProcessBlt(IDirect3DSurface9* renderTarget,
                                                const DXVA2_VideoProcessBltParams* parameters,
                                                const DXVA2_VideoSample* samples, UINT sampleCount,
                                                void** complete) noexcept = 0;

 protected:
  ~IDirectXVideoProcessor() = default;
};
PLATFORM_INTERFACE_ID(IDirectXVideoProcessor, "8C3A39F0-916E-4690-804F-4C8001355D25");

struct IDirectXVideoProcessorService : IUnknown {
  // DXVA2 makes backBuffers + 1 surfaces, so surface must point to room for that many pointers:
  // one for 0, four for 3.
  [[nodiscard]] virtual HRESULT CreateSurface(UINT width, UINT height, UINT backBuffers, D3DFORMAT format, D3DPOOL pool,
                                              DWORD usage, DWORD dxvaType, IDirect3DSurface9** surface,
                                              void** sharedHandle) noexcept = 0;
  // The GUID array is the caller's, freed with CoTaskMemFree.
  [[nodiscard]] virtual HRESULT GetVideoProcessorDeviceGuids(const DXVA2_VideoDesc* desc, UINT* count,
                                                             GUID** guids) noexcept = 0;
  // The format array is the caller's, freed with CoTaskMemFree.
  [[nodiscard]] virtual HRESULT GetVideoProcessorRenderTargets(REFGUID device, const DXVA2_VideoDesc* desc, UINT* count,
                                                               D3DFORMAT** formats) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetVideoProcessorCaps(REFGUID device, const DXVA2_VideoDesc* desc,
                                                      D3DFORMAT renderTargetFormat,
                                                      DXVA2_VideoProcessorCaps* caps) noexcept = 0;
  // Ranges belong to one GUID, description and format, so ask again after changing any of them.
  [[nodiscard]] virtual HRESULT GetProcAmpRange(REFGUID device, const DXVA2_VideoDesc* desc,
                                                D3DFORMAT renderTargetFormat, UINT control,
                                                DXVA2_ValueRange* range) noexcept = 0;
  [[nodiscard]] virtual HRESULT CreateVideoProcessor(REFGUID device, const DXVA2_VideoDesc* desc,
                                                     D3DFORMAT renderTargetFormat, UINT maxSubStreams,
                                                     IDirectXVideoProcessor** processor) noexcept = 0;

 protected:
  ~IDirectXVideoProcessorService() = default;
};
PLATFORM_INTERFACE_ID(IDirectXVideoProcessorService, "FC51A552-D5E7-11D9-AF55-00054E43FF02");

[[nodiscard]] HRESULT DXVA2CreateVideoService(IDirect3DDevice9Ex* device, REFIID iid, void** service);

// Pairs with CoTaskMemFree. Arrays handed to a caller must come from here, as the caller frees
// them without knowing who made them.
void* CoTaskMemAlloc(std::size_t bytes);
void CoTaskMemFree(void* block);
