/*
 * Declares what a video blit needs. An ID3D11VideoDevice turns a content description into an
 * enumerator, which then goes into the making of the processor and of its input and output views.
 * The video context stores rectangles, colour spaces and rotation for a processor, and
 * VideoProcessorBlt applies them to the views it is given. The interfaces derive from IUnknown, so
 * what the device makes is held by reference count.
 */
#pragma once
// The Direct3D 11 video processing calls a renderer makes: the video
// device that makes processor enumerators, processors and their views, and
// the video context that sets a processor's stream and output state and
// blits. The host device answers them through the graphics library
// (HostD3D11Video.h).

#include "platform/gfx/D3D11.h"
#include "platform/win/Records.h"

// A rate as a fraction keeps values such as 30000/1001 frames a second exact, which a float would
// round.
struct DXGI_RATIONAL {
  UINT Numerator;
  UINT Denominator;
};

// The names read in order: colour model, full or studio range, transfer curve, chroma siting,
// primaries. G2084 is the PQ curve and GHLG hybrid log-gamma. In the one name that ends in X601,
// the primaries are BT.709 but the YCbCr matrix is BT.601.
enum DXGI_COLOR_SPACE_TYPE : UINT {
  DXGI_COLOR_SPACE_RGB_FULL_G22_NONE_P709 = 0,
  DXGI_COLOR_SPACE_RGB_FULL_G10_NONE_P709 = 1,
  DXGI_COLOR_SPACE_RGB_STUDIO_G22_NONE_P709 = 2,
  DXGI_COLOR_SPACE_RGB_STUDIO_G22_NONE_P2020 = 3,
  DXGI_COLOR_SPACE_RESERVED = 4,
  DXGI_COLOR_SPACE_YCBCR_FULL_G22_NONE_P709_X601 = 5,
  DXGI_COLOR_SPACE_YCBCR_STUDIO_G22_LEFT_P601 = 6,
  DXGI_COLOR_SPACE_YCBCR_FULL_G22_LEFT_P601 = 7,
  DXGI_COLOR_SPACE_YCBCR_STUDIO_G22_LEFT_P709 = 8,
  DXGI_COLOR_SPACE_YCBCR_FULL_G22_LEFT_P709 = 9,
  DXGI_COLOR_SPACE_YCBCR_STUDIO_G22_LEFT_P2020 = 10,
  DXGI_COLOR_SPACE_YCBCR_FULL_G22_LEFT_P2020 = 11,
  DXGI_COLOR_SPACE_RGB_FULL_G2084_NONE_P2020 = 12,
  DXGI_COLOR_SPACE_YCBCR_STUDIO_G2084_LEFT_P2020 = 13,
  DXGI_COLOR_SPACE_RGB_STUDIO_G2084_NONE_P2020 = 14,
  DXGI_COLOR_SPACE_YCBCR_STUDIO_G22_TOPLEFT_P2020 = 15,
  DXGI_COLOR_SPACE_YCBCR_STUDIO_G2084_TOPLEFT_P2020 = 16,
  DXGI_COLOR_SPACE_RGB_FULL_G22_NONE_P2020 = 17,
  DXGI_COLOR_SPACE_YCBCR_STUDIO_GHLG_TOPLEFT_P2020 = 18,
  DXGI_COLOR_SPACE_YCBCR_FULL_GHLG_TOPLEFT_P2020 = 19,
  DXGI_COLOR_SPACE_CUSTOM = 0xFFFFFFFF,
};

enum D3D11_VIDEO_FRAME_FORMAT : UINT {
  D3D11_VIDEO_FRAME_FORMAT_PROGRESSIVE = 0,
  D3D11_VIDEO_FRAME_FORMAT_INTERLACED_TOP_FIELD_FIRST = 1,
  D3D11_VIDEO_FRAME_FORMAT_INTERLACED_BOTTOM_FIELD_FIRST = 2,
};

enum D3D11_VIDEO_USAGE : UINT {
  D3D11_VIDEO_USAGE_PLAYBACK_NORMAL = 0,
  D3D11_VIDEO_USAGE_OPTIMAL_SPEED = 1,
  D3D11_VIDEO_USAGE_OPTIMAL_QUALITY = 2,
};

// Describes the expected content before any processor exists. The sizes here do not crop or scale;
// the source and destination rectangles set on the context do that.
struct D3D11_VIDEO_PROCESSOR_CONTENT_DESC {
  D3D11_VIDEO_FRAME_FORMAT InputFrameFormat;
  DXGI_RATIONAL InputFrameRate;
  UINT InputWidth;
  UINT InputHeight;
  DXGI_RATIONAL OutputFrameRate;
  UINT OutputWidth;
  UINT OutputHeight;
  D3D11_VIDEO_USAGE Usage;
};

// Three of the counts are limits for later calls: RateConversionCapsCount bounds the index of
// GetVideoProcessorRateConversionCaps, MaxInputStreams the streams enabled in one blit, and
// MaxStreamStates the stream numbers given to the setters.
struct D3D11_VIDEO_PROCESSOR_CAPS {
  UINT DeviceCaps;
  UINT FeatureCaps;
  UINT FilterCaps;
  UINT InputFormatCaps;
  UINT AutoStreamCaps;
  UINT StereoCaps;
  UINT RateConversionCapsCount;
  UINT MaxInputStreams;
  UINT MaxStreamStates;
};

// Single bits that may be combined in ProcessorCaps: 0x3 means both blend and bob. Test with a
// mask, not with equality.
enum D3D11_VIDEO_PROCESSOR_PROCESSOR_CAPS : UINT {
  D3D11_VIDEO_PROCESSOR_PROCESSOR_CAPS_DEINTERLACE_BLEND = 0x1,
  D3D11_VIDEO_PROCESSOR_PROCESSOR_CAPS_DEINTERLACE_BOB = 0x2,
  D3D11_VIDEO_PROCESSOR_PROCESSOR_CAPS_DEINTERLACE_ADAPTIVE = 0x4,
  D3D11_VIDEO_PROCESSOR_PROCESSOR_CAPS_DEINTERLACE_MOTION_COMPENSATION = 0x8,
};

// PastFrames and FutureFrames say how many reference frames the processor can use around the
// current one; a stream fills its past and future arrays to match.
struct D3D11_VIDEO_PROCESSOR_RATE_CONVERSION_CAPS {
  UINT PastFrames;
  UINT FutureFrames;
  UINT ProcessorCaps;
  UINT ITelecineCaps;
  UINT CustomRateCount;
};

enum D3D11_VPIV_DIMENSION : UINT { D3D11_VPIV_DIMENSION_UNKNOWN = 0, D3D11_VPIV_DIMENSION_TEXTURE2D = 1 };
enum D3D11_VPOV_DIMENSION : UINT {
  D3D11_VPOV_DIMENSION_UNKNOWN = 0,
  D3D11_VPOV_DIMENSION_TEXTURE2D = 1,
  D3D11_VPOV_DIMENSION_TEXTURE2DARRAY = 2,
};

// A FourCC of 0 leaves the format to the one the texture was created with.
struct D3D11_VIDEO_PROCESSOR_INPUT_VIEW_DESC {
  UINT FourCC;
  D3D11_VPIV_DIMENSION ViewDimension;
  UINT MipSlice;
  UINT ArraySlice;
};

struct D3D11_VIDEO_PROCESSOR_OUTPUT_VIEW_DESC {
  D3D11_VPOV_DIMENSION ViewDimension;
  UINT MipSlice;
};

struct D3D11_VIDEO_COLOR_RGBA {
  float R;
  float G;
  float B;
  float A;
};

// The RGB member is the one used here; the YCbCr face shares its floats.
union D3D11_VIDEO_COLOR {
  D3D11_VIDEO_COLOR_RGBA RGBA;
};

enum D3D11_VIDEO_PROCESSOR_NOMINAL_RANGE : UINT {
  D3D11_VIDEO_PROCESSOR_NOMINAL_RANGE_UNDEFINED = 0,
  D3D11_VIDEO_PROCESSOR_NOMINAL_RANGE_16_235 = 1,
  D3D11_VIDEO_PROCESSOR_NOMINAL_RANGE_0_255 = 2,
};

// The widths add up to 32 bits, one UINT. RGB_Range 0 is 0-255 and 1 is 16-235; YCbCr_Matrix 0 is
// BT.601 and 1 is BT.709. Nominal_Range needs two bits for its values 0 to 2. With bit fields
// filled from the low end, BT.709 at 16-235 is 1 << 2 | 1 << 4 = 0x14.
struct D3D11_VIDEO_PROCESSOR_COLOR_SPACE {
  UINT Usage : 1;
  UINT RGB_Range : 1;
  UINT YCbCr_Matrix : 1;
  UINT YCbCr_xvYCC : 1;
  UINT Nominal_Range : 2;
  UINT Reserved : 26;
};

enum D3D11_VIDEO_PROCESSOR_ROTATION : UINT {
  D3D11_VIDEO_PROCESSOR_ROTATION_IDENTITY = 0,
  D3D11_VIDEO_PROCESSOR_ROTATION_90 = 1,
  D3D11_VIDEO_PROCESSOR_ROTATION_180 = 2,
  D3D11_VIDEO_PROCESSOR_ROTATION_270 = 3,
};

struct ID3D11VideoProcessorInputView;

// One input of a blit. PastFrames and FutureFrames are the lengths of ppPastSurfaces and
// ppFutureSurfaces, so with both 0 the current picture in pInputSurface is enough. The members
// ending in Right carry the second eye's pictures of stereo video.
struct D3D11_VIDEO_PROCESSOR_STREAM {
  BOOL Enable;
  UINT OutputIndex;
  UINT InputFrameOrField;
  UINT PastFrames;
  UINT FutureFrames;
  ID3D11VideoProcessorInputView** ppPastSurfaces;
  ID3D11VideoProcessorInputView* pInputSurface;
  ID3D11VideoProcessorInputView** ppFutureSurfaces;
  ID3D11VideoProcessorInputView** ppPastSurfacesRight;
  ID3D11VideoProcessorInputView* pInputSurfaceRight;
  ID3D11VideoProcessorInputView** ppFutureSurfacesRight;
};

struct ID3D11VideoProcessorEnumerator : IUnknown {
  [[nodiscard]] virtual HRESULT GetVideoProcessorContentDesc(D3D11_VIDEO_PROCESSOR_CONTENT_DESC* desc) noexcept = 0;
  virtual HRESULT GetVideoProcessorCaps(D3D11_VIDEO_PROCESSOR_CAPS* caps) noexcept = 0;
  // index runs from 0 to RateConversionCapsCount - 1; the same index picks the processor in
  // CreateVideoProcessor.
  [[nodiscard]] virtual HRESULT GetVideoProcessorRateConversionCaps(
      UINT index, D3D11_VIDEO_PROCESSOR_RATE_CONVERSION_CAPS* caps) noexcept = 0;

 protected:
  ~ID3D11VideoProcessorEnumerator() = default;
};
PLATFORM_INTERFACE_ID(ID3D11VideoProcessorEnumerator, "31627037-53AB-4200-9061-05FAA9AB45F9");

struct ID3D11VideoProcessorEnumerator1 : ID3D11VideoProcessorEnumerator {
  // Two answers come back: the HRESULT says whether the question could be answered, supported
  // whether the conversion works. Check both, as a success may come with supported FALSE.
  [[nodiscard]] virtual HRESULT CheckVideoProcessorFormatConversion(DXGI_FORMAT inputFormat,
                                                                    DXGI_COLOR_SPACE_TYPE inputColorSpace,
                                                                    DXGI_FORMAT outputFormat,
                                                                    DXGI_COLOR_SPACE_TYPE outputColorSpace,
                                                                    BOOL* supported) noexcept = 0;

 protected:
  ~ID3D11VideoProcessorEnumerator1() = default;
};
PLATFORM_INTERFACE_ID(ID3D11VideoProcessorEnumerator1, "465217F2-5568-43CF-B5B9-F61D54531CA1");

// Identifies the state that the context's setters change, so two processors keep separate
// rectangles and colours. GetRateConversionCaps takes no index, because the choice was made at
// creation.
struct ID3D11VideoProcessor : IUnknown {
  virtual void GetContentDesc(D3D11_VIDEO_PROCESSOR_CONTENT_DESC* desc) noexcept = 0;
  virtual void GetRateConversionCaps(D3D11_VIDEO_PROCESSOR_RATE_CONVERSION_CAPS* caps) noexcept = 0;

 protected:
  ~ID3D11VideoProcessor() = default;
};
PLATFORM_INTERFACE_ID(ID3D11VideoProcessor, "1D7B0652-185F-41C6-85CE-0C5BE3D4AE6C");

struct ID3D11VideoProcessorInputView : IUnknown {
  virtual void GetResource(ID3D11Resource** resource) noexcept = 0;
  virtual void GetDesc(D3D11_VIDEO_PROCESSOR_INPUT_VIEW_DESC* desc) noexcept = 0;

 protected:
  ~ID3D11VideoProcessorInputView() = default;
};
PLATFORM_INTERFACE_ID(ID3D11VideoProcessorInputView, "11EC5A5F-51DC-4945-AB34-6E8C21300EA5");

struct ID3D11VideoProcessorOutputView : IUnknown {
  virtual void GetResource(ID3D11Resource** resource) noexcept = 0;
  virtual void GetDesc(D3D11_VIDEO_PROCESSOR_OUTPUT_VIEW_DESC* desc) noexcept = 0;

 protected:
  ~ID3D11VideoProcessorOutputView() = default;
};
PLATFORM_INTERFACE_ID(ID3D11VideoProcessorOutputView, "A048285E-25A9-4527-BD93-D68B68C44254");

struct ID3D11VideoDevice : IUnknown {
  [[nodiscard]] virtual HRESULT CreateVideoProcessorEnumerator(
      const D3D11_VIDEO_PROCESSOR_CONTENT_DESC* desc, ID3D11VideoProcessorEnumerator** enumerator) noexcept = 0;
  [[nodiscard]] virtual HRESULT CreateVideoProcessor(ID3D11VideoProcessorEnumerator* enumerator,
                                                     UINT rateConversionIndex,
                                                     ID3D11VideoProcessor** processor) noexcept = 0;
  [[nodiscard]] virtual HRESULT CreateVideoProcessorInputView(ID3D11Resource* resource,
                                                              ID3D11VideoProcessorEnumerator* enumerator,
                                                              const D3D11_VIDEO_PROCESSOR_INPUT_VIEW_DESC* desc,
                                                              ID3D11VideoProcessorInputView** view) noexcept = 0;
  [[nodiscard]] virtual HRESULT CreateVideoProcessorOutputView(ID3D11Resource* resource,
                                                               ID3D11VideoProcessorEnumerator* enumerator,
                                                               const D3D11_VIDEO_PROCESSOR_OUTPUT_VIEW_DESC* desc,
                                                               ID3D11VideoProcessorOutputView** view) noexcept = 0;

 protected:
  ~ID3D11VideoDevice() = default;
};
PLATFORM_INTERFACE_ID(ID3D11VideoDevice, "10EC4D5B-975A-4689-B9E4-D0AAC30FE333");

// The setters return nothing; VideoProcessorBlt is the one call with a result to check. What they
// set stays with the processor from one blit to the next.
struct ID3D11VideoContext : IUnknown {
  // With enable FALSE the whole output surface is the target; otherwise pixels outside rect are
  // left as they are, and the background colour fills what the streams leave free inside it.
  virtual void VideoProcessorSetOutputTargetRect(ID3D11VideoProcessor* processor, BOOL enable,
                                                 const RECT* rect) noexcept = 0;
  virtual void VideoProcessorSetOutputBackgroundColor(ID3D11VideoProcessor* processor, BOOL yCbCr,
                                                      const D3D11_VIDEO_COLOR* color) noexcept = 0;
  virtual void VideoProcessorSetOutputColorSpace(ID3D11VideoProcessor* processor,
                                                 const D3D11_VIDEO_PROCESSOR_COLOR_SPACE* colorSpace) noexcept = 0;
  virtual void VideoProcessorSetStreamFrameFormat(ID3D11VideoProcessor* processor, UINT stream,
                                                  D3D11_VIDEO_FRAME_FORMAT format) noexcept = 0;
  virtual void VideoProcessorSetStreamColorSpace(ID3D11VideoProcessor* processor, UINT stream,
                                                 const D3D11_VIDEO_PROCESSOR_COLOR_SPACE* colorSpace) noexcept = 0;
  virtual void VideoProcessorSetStreamSourceRect(ID3D11VideoProcessor* processor, UINT stream, BOOL enable,
                                                 const RECT* rect) noexcept = 0;
  virtual void VideoProcessorSetStreamDestRect(ID3D11VideoProcessor* processor, UINT stream, BOOL enable,
                                               const RECT* rect) noexcept = 0;
  virtual void VideoProcessorSetStreamRotation(ID3D11VideoProcessor* processor, UINT stream, BOOL enable,
                                               D3D11_VIDEO_PROCESSOR_ROTATION rotation) noexcept = 0;
  // streamCount is the number of elements in streams, whose position is the stream number used by
  // the setters: streams[0] is drawn with the state set for stream 0.
  [[nodiscard]] virtual HRESULT VideoProcessorBlt(ID3D11VideoProcessor* processor, ID3D11VideoProcessorOutputView* view,
                                                  UINT outputFrame, UINT streamCount,
                                                  const D3D11_VIDEO_PROCESSOR_STREAM* streams) noexcept = 0;

 protected:
  ~ID3D11VideoContext() = default;
};
PLATFORM_INTERFACE_ID(ID3D11VideoContext, "61F21C45-3C0E-4A74-9CEA-67100D9AD5E4");

// Takes colour spaces as DXGI values, which can name BT.2020 primaries and the PQ and hybrid
// log-gamma curves; the bit fields above have one matrix bit and no place for a curve.
struct ID3D11VideoContext1 : ID3D11VideoContext {
  virtual void VideoProcessorSetStreamColorSpace1(ID3D11VideoProcessor* processor, UINT stream,
                                                  DXGI_COLOR_SPACE_TYPE colorSpace) noexcept = 0;
  virtual void VideoProcessorSetOutputColorSpace1(ID3D11VideoProcessor* processor,
                                                  DXGI_COLOR_SPACE_TYPE colorSpace) noexcept = 0;
  virtual void VideoProcessorSetOutputShaderUsage(ID3D11VideoProcessor* processor, BOOL shaderUsage) noexcept = 0;

 protected:
  ~ID3D11VideoContext1() = default;
};
PLATFORM_INTERFACE_ID(ID3D11VideoContext1, "A7F026DA-A5F8-4487-A564-15E34357651E");
