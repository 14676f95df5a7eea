/*
 * Leads a caller from the factory to a picture on a window. CreateDXGIFactory gives the factory,
 * whose adapters and their outputs are found by counting an index up, while CreateSwapChainForHwnd
 * turns a window and a filled description into a swap chain. The caller then draws into what
 * GetBuffer hands out and shows it with Present1. Colour space and HDR metadata belong to the
 * derived swap chain interfaces, reached through QueryInterface with the ids registered beside the
 * types.
 */
#pragma once
// The DXGI calls a presenter makes: the factory, its adapters and their
// display outputs, and the flip-model swap chain of a window with its
// colour space and HDR metadata. The host factory (HostDxgi.h) has one
// adapter whose outputs are the screens of the Qt application, and its
// swap chains present into the window's present target (PresentTarget.h).

#include <cstddef>

#include "platform/gfx/D3D11Video.h"
#include "platform/ui/Handle.h"

// In DXGI an enumeration ends with this code once the index is past the last item, so a loop over
// adapters or outputs treats it as the end and not as a fault.
constexpr HRESULT DXGI_ERROR_NOT_FOUND = static_cast<HRESULT>(0x887A0002);
constexpr HRESULT DXGI_ERROR_INVALID_CALL = static_cast<HRESULT>(0x887A0001);
// The top bit is clear, so SUCCEEDED accepts this value. It differs from DXGI_ERROR_INVALID_CALL
// in that bit alone, and a presenter that wants to notice a hidden window must compare for it by
// name.
constexpr HRESULT DXGI_STATUS_OCCLUDED = static_cast<HRESULT>(0x087A0001);

constexpr UINT kDxgiVendorNvidia = 0x10DE;
constexpr UINT kDxgiVendorIntel = 0x8086;

// One 64-bit identity in two halves, so two adapters match only if both halves are equal.
struct LUID {
  DWORD LowPart;
  LONG HighPart;
};

struct DXGI_ADAPTER_DESC {
  WCHAR Description[128];
  UINT VendorId;
  UINT DeviceId;
  UINT SubSysId;
  UINT Revision;
  std::size_t DedicatedVideoMemory;
  std::size_t DedicatedSystemMemory;
  std::size_t SharedSystemMemory;
  LUID AdapterLuid;
};

enum DXGI_MODE_ROTATION : UINT { DXGI_MODE_ROTATION_UNSPECIFIED = 0, DXGI_MODE_ROTATION_IDENTITY = 1 };

struct DXGI_OUTPUT_DESC1 {
  WCHAR DeviceName[32];
  RECT DesktopCoordinates;
  BOOL AttachedToDesktop;
  DXGI_MODE_ROTATION Rotation;
  void* Monitor;
  UINT BitsPerColor;
  DXGI_COLOR_SPACE_TYPE ColorSpace;
  // Chromaticities are CIE x then y as plain fractions, such as 0.3127 and 0.3290 for D65 white.
  // The HDR10 metadata below holds the same quantities as scaled integers.
  float RedPrimary[2];
  float GreenPrimary[2];
  float BluePrimary[2];
  float WhitePoint[2];
  float MinLuminance;
  float MaxLuminance;
  float MaxFullFrameLuminance;
};

enum DXGI_SCALING : UINT { DXGI_SCALING_STRETCH = 0, DXGI_SCALING_NONE = 1, DXGI_SCALING_ASPECT_RATIO_STRETCH = 2 };
// The values are DXGI's own, with 2 unassigned. The two flip effects need at least two buffers and
// a sample count of 1.
enum DXGI_SWAP_EFFECT : UINT {
  DXGI_SWAP_EFFECT_DISCARD = 0,
  DXGI_SWAP_EFFECT_SEQUENTIAL = 1,
  DXGI_SWAP_EFFECT_FLIP_SEQUENTIAL = 3,
  DXGI_SWAP_EFFECT_FLIP_DISCARD = 4,
};
enum DXGI_ALPHA_MODE : UINT { DXGI_ALPHA_MODE_UNSPECIFIED = 0, DXGI_ALPHA_MODE_PREMULTIPLIED = 1 };
constexpr UINT DXGI_USAGE_RENDER_TARGET_OUTPUT = 0x20;

struct DXGI_SWAP_CHAIN_DESC1 {
  UINT Width;
  UINT Height;
  DXGI_FORMAT Format;
  BOOL Stereo;
  DXGI_SAMPLE_DESC SampleDesc;
  UINT BufferUsage;
  UINT BufferCount;
  DXGI_SCALING Scaling;
  DXGI_SWAP_EFFECT SwapEffect;
  DXGI_ALPHA_MODE AlphaMode;
  UINT Flags;
};

// A count of 0 with null pointers means that the whole frame is new.
struct DXGI_PRESENT_PARAMETERS {
  UINT DirtyRectsCount;
  RECT* pDirtyRects;
  RECT* pScrollRect;
  POINT* pScrollOffset;
};

enum DXGI_HDR_METADATA_TYPE : UINT { DXGI_HDR_METADATA_TYPE_NONE = 0, DXGI_HDR_METADATA_TYPE_HDR10 = 1 };

// Chromaticities are in steps of 1/50000, so a white point x of 0.3127 is stored as 15635. Floats
// from DXGI_OUTPUT_DESC1 must be scaled before they go here.
struct DXGI_HDR_METADATA_HDR10 {
  WORD RedPrimary[2];
  WORD GreenPrimary[2];
  WORD BluePrimary[2];
  WORD WhitePoint[2];
  UINT MaxMasteringLuminance;
  UINT MinMasteringLuminance;
  WORD MaxContentLightLevel;
  WORD MaxFrameAverageLightLevel;
};
// Eight 16-bit coordinates, two 32-bit luminances and two 16-bit light levels make 16 + 8 + 4 = 28
// bytes, without padding.
static_assert(sizeof(DXGI_HDR_METADATA_HDR10) == 28);

struct IDXGIOutput : IUnknown {
  // The adapter the output belongs to.
  [[nodiscard]] virtual HRESULT GetParent(REFIID iid, void** parent) noexcept = 0;

 protected:
  // Protected and not virtual, so deleting through an interface pointer does not compile. Release
  // is the way to give an object up.
  ~IDXGIOutput() = default;
};
PLATFORM_INTERFACE_ID(IDXGIOutput, "AE02EEDB-C735-4690-8D52-5A8DC20213AA");

struct IDXGIOutput6 : IDXGIOutput {
  [[nodiscard]] virtual HRESULT GetDesc1(DXGI_OUTPUT_DESC1* desc) noexcept = 0;

 protected:
  ~IDXGIOutput6() = default;
};
PLATFORM_INTERFACE_ID(IDXGIOutput6, "068346E8-AAEC-4B84-ADD7-137F513F77A1");

struct IDXGIAdapter : IUnknown {
  [[nodiscard]] virtual HRESULT EnumOutputs(UINT index, IDXGIOutput** output) noexcept = 0;
  virtual HRESULT GetDesc(DXGI_ADAPTER_DESC* desc) noexcept = 0;

 protected:
  ~IDXGIAdapter() = default;
};
PLATFORM_INTERFACE_ID(IDXGIAdapter, "2411E7E1-12AC-4CCF-BD14-9798E8534DC0");

// Adds no method, but its own id lets QueryInterface tell it from the base.
struct IDXGIAdapter1 : IDXGIAdapter {
 protected:
  ~IDXGIAdapter1() = default;
};
PLATFORM_INTERFACE_ID(IDXGIAdapter1, "29038F61-3839-4626-91FD-086879011A05");

struct IDXGISwapChain1 : IUnknown {
  [[nodiscard]] virtual HRESULT GetBuffer(UINT buffer, REFIID iid, void** surface) noexcept = 0;
  virtual HRESULT GetDesc1(DXGI_SWAP_CHAIN_DESC1* desc) noexcept = 0;
  // syncInterval counts the vertical blanks to wait for, and 0 does not wait.
  [[nodiscard]] virtual HRESULT Present1(UINT syncInterval, UINT flags,
                                         const DXGI_PRESENT_PARAMETERS* parameters) noexcept = 0;
  virtual HRESULT GetContainingOutput(IDXGIOutput** output) noexcept = 0;

 protected:
  ~IDXGISwapChain1() = default;
};
PLATFORM_INTERFACE_ID(IDXGISwapChain1, "790A45F7-0D42-4876-983A-0A55CFE6F4AA");

struct IDXGISwapChain3 : IDXGISwapChain1 {
  [[nodiscard]] virtual HRESULT SetColorSpace1(DXGI_COLOR_SPACE_TYPE colorSpace) noexcept = 0;

 protected:
  ~IDXGISwapChain3() = default;
};
PLATFORM_INTERFACE_ID(IDXGISwapChain3, "94D99BDB-F1F8-4AB0-B236-7DA0170EDAB1");

struct IDXGISwapChain4 : IDXGISwapChain3 {
  // type says what metadata points to: for HDR10 a DXGI_HDR_METADATA_HDR10, with size its 28
  // bytes. The untyped pointer leaves the compiler unable to check that the two agree.
  [[nodiscard]] virtual HRESULT SetHDRMetaData(DXGI_HDR_METADATA_TYPE type, UINT size, void* metadata) noexcept = 0;

 protected:
  ~IDXGISwapChain4() = default;
};
PLATFORM_INTERFACE_ID(IDXGISwapChain4, "3D585D5A-BD4A-489E-B1F4-3DBCB6452FFB");

struct IDXGIFactory2 : IUnknown {
  [[nodiscard]] virtual HRESULT EnumAdapters1(UINT index, IDXGIAdapter1** adapter) noexcept = 0;
  virtual HRESULT CreateSwapChainForHwnd(IUnknown* device, HWND window, const DXGI_SWAP_CHAIN_DESC1* desc,
                                         const void* fullscreenDesc, IDXGIOutput* restrictToOutput,
                                         IDXGISwapChain1** swapChain) noexcept = 0;

 protected:
  ~IDXGIFactory2() = default;
};
PLATFORM_INTERFACE_ID(IDXGIFactory2, "50C83A1C-E072-4C48-87B0-3630FA36A6D0");

// The host factory. Its outputs are read from the Qt application's screens,
// so make it on the thread that runs the application.
[[nodiscard]] HRESULT CreateDXGIFactory(REFIID iid, void** factory);
