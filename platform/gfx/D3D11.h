#pragma once
// The Direct3D 11 device interfaces the media code calls: a device that
// makes 2-D textures and answers format support, and its immediate context
// that maps, unmaps and copies them. The host device (HostD3D11Device.h)
// implements them over host memory.

#include "platform/com/Unknown.h"
#include "platform/gfx/Dxgi.h"

enum D3D11_USAGE : UINT {
  D3D11_USAGE_DEFAULT = 0,
  D3D11_USAGE_IMMUTABLE = 1,
  D3D11_USAGE_DYNAMIC = 2,
  D3D11_USAGE_STAGING = 3,
};

enum D3D11_CPU_ACCESS_FLAG : UINT {
  D3D11_CPU_ACCESS_WRITE = 0x10000,
  D3D11_CPU_ACCESS_READ = 0x20000,
};

enum D3D11_MAP : UINT {
  D3D11_MAP_READ = 1,
  D3D11_MAP_WRITE = 2,
  D3D11_MAP_READ_WRITE = 3,
  D3D11_MAP_WRITE_DISCARD = 4,
  D3D11_MAP_WRITE_NO_OVERWRITE = 5,
};

enum D3D11_BIND_FLAG : UINT {
  D3D11_BIND_SHADER_RESOURCE = 0x8,
  D3D11_BIND_RENDER_TARGET = 0x20,
};

enum D3D11_FORMAT_SUPPORT : UINT {
  D3D11_FORMAT_SUPPORT_TEXTURE2D = 0x20,
  D3D11_FORMAT_SUPPORT_CPU_LOCKABLE = 0x20000,
};

struct D3D11_TEXTURE2D_DESC {
  UINT Width;
  UINT Height;
  UINT MipLevels;
  UINT ArraySize;
  DXGI_FORMAT Format;
  DXGI_SAMPLE_DESC SampleDesc;
  D3D11_USAGE Usage;
  UINT BindFlags;
  UINT CPUAccessFlags;
  UINT MiscFlags;
};

// Planar formats are given as one block: the chroma rows follow the luma
// rows at the same pitch.
struct D3D11_SUBRESOURCE_DATA {
  const void* pSysMem;
  UINT SysMemPitch;
  UINT SysMemSlicePitch;
};

struct D3D11_BOX {
  UINT left;
  UINT top;
  UINT front;
  UINT right;
  UINT bottom;
  UINT back;
};

struct D3D11_MAPPED_SUBRESOURCE {
  void* pData;
  UINT RowPitch;
  UINT DepthPitch;
};

struct ID3D11Resource : IUnknown {
 protected:
  ~ID3D11Resource() = default;
};
PLATFORM_INTERFACE_ID(ID3D11Resource, "DC8E63F3-D12B-4952-B47B-5E45026A862D");

struct ID3D11Texture2D : ID3D11Resource {
  virtual void GetDesc(D3D11_TEXTURE2D_DESC* desc) noexcept = 0;

 protected:
  ~ID3D11Texture2D() = default;
};
PLATFORM_INTERFACE_ID(ID3D11Texture2D, "6F15AAF2-D208-4E89-9AB4-489535D34F9C");

struct ID3D11DeviceContext : IUnknown {
  // Only subresource 0 exists. The mapping type must match the texture's
  // CPU access flags.
  [[nodiscard]] virtual HRESULT Map(ID3D11Resource* resource, UINT subresource, D3D11_MAP type, UINT flags,
                                    D3D11_MAPPED_SUBRESOURCE* mapped) noexcept = 0;
  virtual void Unmap(ID3D11Resource* resource, UINT subresource) noexcept = 0;
  // Copies nothing unless both textures have the same size and format.
  virtual void CopyResource(ID3D11Resource* destination, ID3D11Resource* source) noexcept = 0;
  // Writes the whole of subresource 0 (box null) from rows pitch apart,
  // planar chroma rows following the luma rows; a box is not supported.
  virtual void UpdateSubresource(ID3D11Resource* destination, UINT subresource, const D3D11_BOX* box, const void* data,
                                 UINT rowPitch, UINT depthPitch) noexcept = 0;

 protected:
  ~ID3D11DeviceContext() = default;
};
PLATFORM_INTERFACE_ID(ID3D11DeviceContext, "C0BFA96C-E089-44FB-8EAF-26F8796190DA");

struct ID3D11Device : IUnknown {
  [[nodiscard]] virtual HRESULT CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc,
                                                const D3D11_SUBRESOURCE_DATA* initialData,
                                                ID3D11Texture2D** texture) noexcept = 0;
  // E_FAIL with support 0 for a format the device cannot hold.
  [[nodiscard]] virtual HRESULT CheckFormatSupport(DXGI_FORMAT format, UINT* support) noexcept = 0;
  virtual void GetImmediateContext(ID3D11DeviceContext** context) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetDeviceRemovedReason() noexcept = 0;

 protected:
  ~ID3D11Device() = default;
};
PLATFORM_INTERFACE_ID(ID3D11Device, "DB6F6DDB-AC77-4E88-8253-819DF9BBF140");

// The lock a device's immediate context takes around each call when asked
// to; the host context runs every call at once, so it only keeps the flag.
struct ID3D10Multithread : IUnknown {
  virtual BOOL SetMultithreadProtected(BOOL protect) noexcept = 0;
  virtual BOOL GetMultithreadProtected() noexcept = 0;

 protected:
  ~ID3D10Multithread() = default;
};
PLATFORM_INTERFACE_ID(ID3D10Multithread, "9B7E4E00-342C-4106-A19F-4F2704F689F0");

enum D3D_DRIVER_TYPE : UINT {
  D3D_DRIVER_TYPE_UNKNOWN = 0,
  D3D_DRIVER_TYPE_HARDWARE = 1,
  D3D_DRIVER_TYPE_REFERENCE = 2,
  D3D_DRIVER_TYPE_NULL = 3,
  D3D_DRIVER_TYPE_SOFTWARE = 4,
  D3D_DRIVER_TYPE_WARP = 5,
};

enum D3D_FEATURE_LEVEL : UINT {
  D3D_FEATURE_LEVEL_10_0 = 0xa000,
  D3D_FEATURE_LEVEL_10_1 = 0xa100,
  D3D_FEATURE_LEVEL_11_0 = 0xb000,
  D3D_FEATURE_LEVEL_11_1 = 0xb100,
};

constexpr UINT D3D11_SDK_VERSION = 7;

struct IDXGIAdapter;

// A host device (HostD3D11Device.h) for the hardware, WARP and reference
// driver types on the one host adapter (adapter null). The feature level is
// the first of levels the host offers (11.1 and below); without a list,
// 11.0. E_INVALIDARG for an adapter, another driver type, a software module
// or a list the host offers nothing of.
[[nodiscard]] HRESULT D3D11CreateDevice(IDXGIAdapter* adapter, D3D_DRIVER_TYPE driverType, void* software, UINT flags,
                                        const D3D_FEATURE_LEVEL* levels, UINT levelCount, UINT sdkVersion,
                                        ID3D11Device** device, D3D_FEATURE_LEVEL* level, ID3D11DeviceContext** context);
