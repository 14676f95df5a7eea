#pragma once
// The DXVA2 device manager: one Direct3D 9 device shared by several users,
// each through a handle of its own, locked by one of them at a time. A new
// device set by ResetDevice makes every open handle stale: it can only be
// closed and opened again. HostDeviceManager9.cpp implements it.

#include "platform/gfx/D3D9.h"

using HANDLE = void*;

constexpr HRESULT DXVA2_E_NOT_INITIALIZED = static_cast<HRESULT>(0x80041000);
constexpr HRESULT DXVA2_E_NEW_VIDEO_DEVICE = static_cast<HRESULT>(0x80041001);
constexpr HRESULT DXVA2_E_VIDEO_DEVICE_LOCKED = static_cast<HRESULT>(0x80041002);

struct IDirect3DDeviceManager9 : IUnknown {
  // Sets the managed device; token is the one the manager was made with.
  [[nodiscard]] virtual HRESULT ResetDevice(IDirect3DDevice9Ex* device, UINT resetToken) noexcept = 0;
  virtual HRESULT OpenDeviceHandle(HANDLE* handle) noexcept = 0;
  [[nodiscard]] virtual HRESULT CloseDeviceHandle(HANDLE handle) noexcept = 0;
  // Hands out the device with a reference added, locked for handle. With
  // block set, waits while another handle holds the lock; without it, that
  // gives DXVA2_E_VIDEO_DEVICE_LOCKED, as does locking twice through one
  // handle.
  [[nodiscard]] virtual HRESULT LockDevice(HANDLE handle, IDirect3DDevice9Ex** device, BOOL block) noexcept = 0;
  virtual HRESULT UnlockDevice(HANDLE handle, BOOL saveState) noexcept = 0;

 protected:
  ~IDirect3DDeviceManager9() = default;
};
PLATFORM_INTERFACE_ID(IDirect3DDeviceManager9, "A0CADE0F-06D5-4CF4-A1C7-F3CDD725AA75");

[[nodiscard]] HRESULT DXVA2CreateDirect3DDeviceManager9(UINT* resetToken, IDirect3DDeviceManager9** manager);
