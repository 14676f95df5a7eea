/*
 * Gives the constants, records and interfaces for drawing video through Direct3D 9. Control starts
 * at Direct3DCreate9Ex, whose object creates the device; the device then makes surfaces and
 * textures, fills or stretches into its back buffer or draws textured triangles between BeginScene
 * and EndScene, and shows the result with Present. Calls answer with HRESULTs and hand out objects
 * through out pointers, held by COM references.
 */
#pragma once
// The Direct3D 9Ex calls video renderers make: the Direct3D object with its
// capabilities and device creation, the device's back buffer, surfaces,
// render-target textures, fills, stretches, the textured strip draw and
// Present. The host device (HostD3D9.h) implements them over host memory.

#include "platform/com/Unknown.h"
#include "platform/win/Records.h"
#include "platform/win/Types.h"

struct HWND__;
using HWND = HWND__*;

using D3DCOLOR = DWORD;

constexpr UINT D3D_SDK_VERSION = 32;
constexpr UINT D3DADAPTER_DEFAULT = 0;

// Puts the first character in the lowest byte: 'N', 'V', '1', '2' gives 0x3231564E. The cast to
// BYTE comes first because char may be signed, and a negative one would otherwise spread ones over
// the higher bytes. It is constexpr so that enumerators can use it.
constexpr DWORD MakeD3DFourCC(char a, char b, char c, char d) {
  return DWORD(BYTE(a)) | DWORD(BYTE(b)) << 8 | DWORD(BYTE(c)) << 16 | DWORD(BYTE(d)) << 24;
}

// The RGB codes are Direct3D's numbers; the YUV formats are their FourCCs.
enum D3DFORMAT : DWORD {
  D3DFMT_UNKNOWN = 0,
  D3DFMT_A8R8G8B8 = 21,
  D3DFMT_X8R8G8B8 = 22,
  D3DFMT_NV12 = MakeD3DFourCC('N', 'V', '1', '2'),
  D3DFMT_P010 = MakeD3DFourCC('P', '0', '1', '0'),
  D3DFMT_P016 = MakeD3DFourCC('P', '0', '1', '6'),
  D3DFMT_YUY2 = MakeD3DFourCC('Y', 'U', 'Y', '2'),
  D3DFMT_UYVY = MakeD3DFourCC('U', 'Y', 'V', 'Y'),
};

enum D3DDEVTYPE : DWORD {
  D3DDEVTYPE_HAL = 1,
  D3DDEVTYPE_REF = 2,
};

enum D3DPOOL : DWORD {
  D3DPOOL_DEFAULT = 0,
};

enum D3DBACKBUFFER_TYPE : DWORD {
  D3DBACKBUFFER_TYPE_MONO = 0,
};

// After Present the back buffer's contents are undefined, so each frame has to be drawn whole.
enum D3DSWAPEFFECT : DWORD {
  D3DSWAPEFFECT_DISCARD = 1,
};

enum D3DTEXTUREFILTERTYPE : DWORD {
  D3DTEXF_NONE = 0,
  D3DTEXF_POINT = 1,
  D3DTEXF_LINEAR = 2,
};

enum D3DPRIMITIVETYPE : DWORD {
  D3DPT_TRIANGLESTRIP = 5,
  D3DPT_TRIANGLEFAN = 6,
};

enum D3DSAMPLERSTATETYPE : DWORD {
  D3DSAMP_ADDRESSU = 1,
  D3DSAMP_ADDRESSV = 2,
  D3DSAMP_MAGFILTER = 5,
  D3DSAMP_MINFILTER = 6,
};

enum D3DTEXTUREADDRESS : DWORD {
  D3DTADDRESS_WRAP = 1,
  D3DTADDRESS_CLAMP = 3,
};

enum D3DRENDERSTATETYPE : DWORD {
  D3DRS_CULLMODE = 22,
  D3DRS_ALPHABLENDENABLE = 27,
  D3DRS_LIGHTING = 137,
};

enum D3DCULL : DWORD {
  D3DCULL_NONE = 1,
};

constexpr DWORD D3DCREATE_MULTITHREADED = 0x4;
constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;

constexpr DWORD D3DPRESENTFLAG_LOCKABLE_BACKBUFFER = 0x1;
constexpr DWORD D3DPRESENTFLAG_VIDEO = 0x10;
constexpr UINT D3DPRESENT_INTERVAL_DEFAULT = 0;
constexpr UINT D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000;

constexpr DWORD D3DUSAGE_RENDERTARGET = 0x1;
constexpr DWORD D3DLOCK_NOSYSLOCK = 0x800;
constexpr DWORD D3DLOCK_DISCARD = 0x2000;

// The flags also fix the vertex layout and its order: all three give 0x144, a vertex of four
// floats, a DWORD colour and two texture floats, so a stride of 16 + 4 + 8 = 28 bytes. XYZRHW
// positions are already in screen pixels.
constexpr DWORD D3DFVF_XYZRHW = 0x4;
constexpr DWORD D3DFVF_DIFFUSE = 0x40;
constexpr DWORD D3DFVF_TEX1 = 0x100;

constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086C);
constexpr HRESULT D3DERR_NOTAVAILABLE = static_cast<HRESULT>(0x8876086A);
// Present's answer when the window shows nothing: gone, or not a present
// target.
constexpr HRESULT S_PRESENT_OCCLUDED = static_cast<HRESULT>(0x08760868);

// Only the members video renderers read.
struct D3DCAPS9 {
  D3DDEVTYPE DeviceType;
  UINT AdapterOrdinal;
  DWORD MaxTextureWidth;
  DWORD MaxTextureHeight;
};

struct D3DPRESENT_PARAMETERS {
  UINT BackBufferWidth;
  UINT BackBufferHeight;
  D3DFORMAT BackBufferFormat;
  UINT BackBufferCount;
  DWORD MultiSampleType;
  DWORD MultiSampleQuality;
  D3DSWAPEFFECT SwapEffect;
  HWND hDeviceWindow;
  BOOL Windowed;
  BOOL EnableAutoDepthStencil;
  D3DFORMAT AutoDepthStencilFormat;
  DWORD Flags;
  UINT FullScreen_RefreshRateInHz;
  UINT PresentationInterval;
};

// Left incomplete because only a pointer to it is passed; a windowed device takes null there.
struct D3DDISPLAYMODEEX;

struct D3DSURFACE_DESC {
  D3DFORMAT Format;
  DWORD Type;
  DWORD Usage;
  D3DPOOL Pool;
  DWORD MultiSampleType;
  DWORD MultiSampleQuality;
  UINT Width;
  UINT Height;
};

// Rows lie Pitch bytes apart, which can be more than the pixels of a row take, so step by Pitch
// and not by width. pBits holds until UnlockRect.
struct D3DLOCKED_RECT {
  INT Pitch;
  void* pBits;
};

struct IDirect3DSurface9 : IUnknown {
  [[nodiscard]] virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) noexcept = 0;
  // rect null locks the whole surface; only whole-surface locks are made.
  [[nodiscard]] virtual HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) noexcept = 0;
  virtual HRESULT UnlockRect() noexcept = 0;

 protected:
  ~IDirect3DSurface9() = default;
};
PLATFORM_INTERFACE_ID(IDirect3DSurface9, "0CFBAF3A-9FF6-429A-99B3-A2796AF8B89B");

struct IDirect3DBaseTexture9 : IUnknown {
 protected:
  ~IDirect3DBaseTexture9() = default;
};
PLATFORM_INTERFACE_ID(IDirect3DBaseTexture9, "580CA87E-1D3C-4D54-991D-B7D3E3C298CE");

struct IDirect3DTexture9 : IDirect3DBaseTexture9 {
  // Level 0 is the full-size picture. The surface shares the texture's pixels, so drawing to it
  // changes what the texture shows, and the caller releases it.
  [[nodiscard]] virtual HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) noexcept = 0;

 protected:
  ~IDirect3DTexture9() = default;
};
PLATFORM_INTERFACE_ID(IDirect3DTexture9, "85C31227-3DE5-4F00-9B3A-F11AC38C18B5");

struct IDirect3DDevice9Ex : IUnknown {
  [[nodiscard]] virtual HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                                              IDirect3DSurface9** backBuffer) noexcept = 0;
  [[nodiscard]] virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                              D3DPOOL pool, IDirect3DTexture9** texture,
                                              void** sharedHandle) noexcept = 0;
  [[nodiscard]] virtual HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                                            IDirect3DSurface9** surface,
                                                            void** sharedHandle) noexcept = 0;
  // A null rectangle stands for the whole surface; rectangles of different sizes make it scale
  // with filter.
  [[nodiscard]] virtual HRESULT StretchRect(IDirect3DSurface9* source, const RECT* sourceRect,
                                            IDirect3DSurface9* destination, const RECT* destinationRect,
                                            D3DTEXTUREFILTERTYPE filter) noexcept = 0;
  [[nodiscard]] virtual HRESULT ColorFill(IDirect3DSurface9* surface, const RECT* rect, D3DCOLOR colour) noexcept = 0;
  virtual HRESULT BeginScene() noexcept = 0;
  [[nodiscard]] virtual HRESULT EndScene() noexcept = 0;
  virtual HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) noexcept = 0;
  virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetFVF(DWORD fvf) noexcept = 0;
  // Reads the vertices from the caller's memory during the call. The count is of triangles, not
  // vertices: a strip of 2 needs 2 + 2 = 4 vertices, enough for a rectangle.
  virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertices,
                                  UINT stride) noexcept = 0;
  // S_PRESENT_OCCLUDED has its top bit clear and so counts as success; a caller that tests only
  // for failure does not notice that nothing was shown.
  [[nodiscard]] virtual HRESULT Present(const RECT* sourceRect, const RECT* destinationRect, HWND destinationWindow,
                                        const void* dirtyRegion) noexcept = 0;

 protected:
  ~IDirect3DDevice9Ex() = default;
};
PLATFORM_INTERFACE_ID(IDirect3DDevice9Ex, "B18B10CE-2649-405A-870F-95F777D4313A");

struct IDirect3D9Ex : IUnknown {
  [[nodiscard]] virtual HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) noexcept = 0;
  // parameters is not const: Direct3D may write back the values it settled on, such as the size
  // for a back buffer given as 0 by 0.
  virtual HRESULT CreateDeviceEx(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                                 D3DPRESENT_PARAMETERS* parameters, D3DDISPLAYMODEEX* fullScreenMode,
                                 IDirect3DDevice9Ex** device) noexcept = 0;

 protected:
  ~IDirect3D9Ex() = default;
};
PLATFORM_INTERFACE_ID(IDirect3D9Ex, "02177241-69FC-400C-8FF1-93A44DF6861D");

// Callers pass D3D_SDK_VERSION; the object handed out comes with a reference they release.
[[nodiscard]] HRESULT Direct3DCreate9Ex(UINT sdkVersion, IDirect3D9Ex** out);
