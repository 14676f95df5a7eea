#pragma once
// A host Direct3D 9Ex device with a lockable A8R8G8B8 back buffer, behind a
// DXVA2 device manager, as an annotation layer makes them.

#include <gtest/gtest.h>

#include <QImage>

#include "platform/com/ComPtr.h"
#include "platform/gfx/Dxva2DeviceManager.h"
#include "platform/gfx/HostD3D9.h"
#include "platform/gfx/RgbSurfaceImage.h"

class HostDeviceFixture {
 public:
  HostDeviceFixture(UINT width, UINT height) {
    platform::ComPtr<IDirect3D9Ex> d3d;
    EXPECT_EQ(Direct3DCreate9Ex(D3D_SDK_VERSION, d3d.ReleaseAndGetAddressOf()), S_OK);
    D3DPRESENT_PARAMETERS parameters{};
    parameters.BackBufferWidth = width;
    parameters.BackBufferHeight = height;
    parameters.BackBufferFormat = D3DFMT_A8R8G8B8;
    parameters.BackBufferCount = 1;
    parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
    parameters.Windowed = TRUE;
    parameters.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    EXPECT_EQ(d3d->CreateDeviceEx(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr,
                                  D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED, &parameters, nullptr,
                                  device.ReleaseAndGetAddressOf()),
              S_OK);
    EXPECT_EQ(DXVA2CreateDirect3DDeviceManager9(&token, manager.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(manager->ResetDevice(device.Get(), token), S_OK);
  }

  // Sets every pixel of the back buffer to argb (0xAARRGGBB).
  void Clear(DWORD argb) {
    Locked([argb](QImage& image) { image.fill(argb); });
  }

  // A copy of the back buffer as the layer reads it.
  QImage Picture() {
    QImage copy;
    Locked([&copy](QImage& image) { copy = image.copy(); });
    return copy;
  }

  template <typename Work>
  void Locked(Work work) {
    platform::ComPtr<IDirect3DSurface9> backBuffer;
    ASSERT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, backBuffer.ReleaseAndGetAddressOf()), S_OK);
    D3DSURFACE_DESC desc{};
    ASSERT_EQ(backBuffer->GetDesc(&desc), S_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(backBuffer->LockRect(&locked, nullptr, 0), S_OK);
    QImage image = platform::gfx::LockedSurfaceImage(locked, desc);
    EXPECT_EQ(image.format(), QImage::Format_ARGB32);
    work(image);
    ASSERT_EQ(backBuffer->UnlockRect(), S_OK);
  }

  platform::ComPtr<IDirect3DDevice9Ex> device;
  platform::ComPtr<IDirect3DDeviceManager9> manager;
  UINT token = 0;
};
