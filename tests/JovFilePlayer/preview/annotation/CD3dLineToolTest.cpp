// The line tool on a host device: what it draws into the back buffer, pixel
// by pixel, and how it reaches the device through the manager.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <thread>

#include "HostDeviceFixture.h"
#include "JovFilePlayer/preview/annotation/ID3dLineTool.h"

namespace {

// Draws through an ID3dLineTool into a small back buffer and compares single pixels with the
// colour the buffer was cleared to. The tool is given only the device manager, so the later tests
// also cover the manager's own rules for handles, locks and replaced devices. Two colour orders
// meet here: the tool takes 0xAABBGGRR, while pictures are read as 0xAARRGGBB, so 0xFF0000FF goes
// in and 0xFFFF0000 comes out. The background differs in all four channels and is not opaque,
// which makes a blended or swapped channel visible.
constexpr DWORD kUntouched = 0x40102030;  // 0xAARRGGBB

// Every test starts inside an open scene and must leave one open on host_.device, because TearDown
// expects EndScene to succeed. host_ is declared before tool_, so the tool is released before the
// device and manager it draws with.
class LineToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CreateD3dLineTool(tool_.ReleaseAndGetAddressOf(), host_.manager.Get()), S_OK);
    host_.Clear(kUntouched);
    ASSERT_EQ(host_.device->BeginScene(), S_OK);
  }
  void TearDown() override { EXPECT_EQ(host_.device->EndScene(), S_OK); }

  HostDeviceFixture host_{64, 48};
  platform::ComPtr<ID3dLineTool> tool_;
};

// Reads the line's state straight after creation, before any draw call could have changed it. A
// pattern with all 32 bits set has no gaps.
TEST_F(LineToolTest, RecreateLeavesASolidAntialiasedGlLineOfWidthThree) {
  platform::ComPtr<ID3DXLine> line;
  ASSERT_EQ(tool_->GetLine(line.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(line->GetWidth(), 3.0f);
  EXPECT_TRUE(line->GetAntialias());
  EXPECT_TRUE(line->GetGLLines());
  EXPECT_EQ(line->GetPattern(), 0xFFFFFFFFu);
}

TEST_F(LineToolTest, AWidthThreePolylineCoversThreeRowsInTheExactColour) {
  const D3DXVECTOR2 points[] = {{4, 20}, {30, 20}, {60, 20}};
  // Opaque red in 0xAABBGGRR.
  ASSERT_EQ(tool_->DrawPolyline(points, 3, 0xFF0000FF, 3.0f, FALSE, 0.0f, 0.0f), S_OK);
  const QImage picture = host_.Picture();
  // Samples x = 8 to 52, clear of the ends at 4 and 60, where antialiasing may soften the edge.
  // The samples at 28 and 32 straddle the joint at x = 30.
  for (int x = 8; x < 56; x += 4) {
    EXPECT_EQ(picture.pixel(x, 19), 0xFFFF0000) << x;  // not 0xFEFE0000
    EXPECT_EQ(picture.pixel(x, 20), 0xFFFF0000) << x;
    EXPECT_EQ(picture.pixel(x, 21), 0xFFFF0000) << x;
    EXPECT_EQ(picture.pixel(x, 18), kUntouched) << x;
    EXPECT_EQ(picture.pixel(x, 22), kUntouched) << x;
  }
}

TEST_F(LineToolTest, TheOffsetShiftsEveryPoint) {
  const D3DXVECTOR2 points[] = {{4, 20}, {60, 20}};
  // The last two arguments are the x and y offsets: y = 20 plus 10 lands on row 30, and row 20
  // stays clear.
  ASSERT_EQ(tool_->DrawPolyline(points, 2, 0xFF00FF00, 1.0f, FALSE, 0.0f, 10.0f), S_OK);
  const QImage picture = host_.Picture();
  EXPECT_EQ(picture.pixel(30, 30), 0xFF00FF00);
  EXPECT_EQ(picture.pixel(30, 20), kUntouched);
}

TEST_F(LineToolTest, ADashedPolylineLeavesTenPixelGaps) {
  const D3DXVECTOR2 points[] = {{0, 10}, {63, 10}};
  ASSERT_EQ(tool_->DrawPolyline(points, 2, 0xFFFFFFFF, 3.0f, TRUE, 0.0f, 0.0f), S_OK);
  const QImage picture = host_.Picture();
  // The pattern repeats every 20 pixels: for dash 1, 21 to 28 must be drawn and 31 to 38 empty.
  // The pixels next to each change, such as 29 and 30, are left unchecked because their coverage
  // may be partial.
  for (int dash = 0; dash < 3; ++dash) {
    for (int x = dash * 20 + 1; x < dash * 20 + 9; ++x) EXPECT_EQ(picture.pixel(x, 10), 0xFFFFFFFF) << x;
    for (int x = dash * 20 + 11; x < dash * 20 + 19; ++x) EXPECT_EQ(picture.pixel(x, 10), kUntouched) << x;
  }
}

TEST_F(LineToolTest, PolylineColoursAreReadAsAlphaBlueGreenRed) {
  const D3DXVECTOR2 points[] = {{4, 20}, {60, 20}};
  ASSERT_EQ(tool_->DrawPolyline(points, 2, 0xFFFF0000, 3.0f, FALSE, 0.0f, 0.0f), S_OK);  // blue
  EXPECT_EQ(host_.Picture().pixel(30, 20), 0xFF0000FF);
}

TEST_F(LineToolTest, AFillReplacesThePixelsAlphaIncluded) {
  // A closed outline of 5 points: a fan of 3 triangles.
  const D3DXVECTOR2 square[] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}, {10, 10}};
  ASSERT_EQ(tool_->FillPolygon(square, 5, 0xAA0000FF, 0.0f, 0.0f), S_OK);  // red; the top byte is ignored
  const QImage picture = host_.Picture();
  for (int y = 0; y < 48; ++y) {
    for (int x = 0; x < 64; ++x) {
      // The right and bottom edges are exclusive: corners at 10 and 20 fill pixels 10 to 19, so
      // neighbouring shapes do not overlap.
      const bool inside = x >= 10 && x < 20 && y >= 10 && y < 20;
      // ASSERT stops at the first wrong pixel; EXPECT could report up to 64 x 48 = 3072 of them.
      ASSERT_EQ(picture.pixel(x, y), inside ? 0xFFFF0000 : kUntouched) << x << "," << y;
    }
  }
}

TEST_F(LineToolTest, AnAlphaFillWritesItsAlphaWithoutBlending) {
  const D3DXVECTOR2 triangle[] = {{0, 0}, {40, 0}, {0, 40}};
  // 0.25 x 255 is 63.75, cut to 63 = 0x3F. The blue stays 0xFF, so the colour is not multiplied by
  // alpha. The offset moves the corners to (5, 5), (45, 5) and (5, 45), which leaves (4, 10) to
  // the left and (40, 40) beyond the slanted edge.
  ASSERT_EQ(tool_->FillPolygonAlpha(triangle, 3, 0x00FF0000, 5.0f, 5.0f, 0.25f), S_OK);  // blue at int(0.25 x 255)
  const QImage picture = host_.Picture();
  EXPECT_EQ(picture.pixel(10, 10), 0x3F0000FFu);
  EXPECT_EQ(picture.pixel(4, 10), kUntouched);
  EXPECT_EQ(picture.pixel(40, 40), kUntouched);
  // Alpha 0 must still overwrite: with blending the blue would survive.
  ASSERT_EQ(tool_->FillPolygonAlpha(triangle, 3, 0x0000FF00, 5.0f, 5.0f, 0.0f), S_OK);  // green, a hole
  EXPECT_EQ(host_.Picture().pixel(10, 10), 0x0000FF00u);
}

TEST_F(LineToolTest, AFillOfFewerThanThreePointsDrawsNothingAndSaysSo) {
  const D3DXVECTOR2 segment[] = {{0, 0}, {40, 40}};
  EXPECT_EQ(tool_->FillPolygon(segment, 2, 0xFFFFFF, 0.0f, 0.0f), E_INVALIDARG);
  EXPECT_EQ(host_.Picture().pixel(20, 20), kUntouched);
}

TEST_F(LineToolTest, FansReachingFarOutsideOrNowhereAreClippedToTheBackBuffer) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The corners lie far beyond the range of an int, yet the fan covers the whole buffer, so even
  // its last pixel (63, 47) must be filled.
  const D3DXVECTOR2 huge[] = {{-1e30f, -1e30f}, {1e30f, -1e30f}, {1e30f, 1e30f}, {-1e30f, 1e30f}};
  EXPECT_EQ(tool_->FillPolygon(huge, 4, 0x00FF00, 0.0f, 0.0f), S_OK);
  EXPECT_EQ(host_.Picture().pixel(63, 47), 0xFF00FF00u);
  const D3DXVECTOR2 broken[] = {{nan, 0}, {10, nan}, {20, 20}};
  // The huge fill painted everything green, so without this clear the next check would fail even
  // if the broken fan drew nothing.
  host_.Clear(kUntouched);
  // Points that are not numbers are no error: the call succeeds and draws nothing.
  EXPECT_EQ(tool_->FillPolygon(broken, 3, 0x00FF00, 0.0f, 0.0f), S_OK);
  EXPECT_EQ(host_.Picture().pixel(15, 15), kUntouched);
}

TEST_F(LineToolTest, FillsOutsideASceneAreRefused) {
  ASSERT_EQ(host_.device->EndScene(), S_OK);
  const D3DXVECTOR2 square[] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
  EXPECT_EQ(tool_->FillPolygon(square, 4, 0xFFFFFF, 0.0f, 0.0f), D3DERR_INVALIDCALL);
  EXPECT_EQ(host_.Picture().pixel(4, 4), kUntouched);
  // Reopens the scene for the EndScene in TearDown.
  host_.device->BeginScene();
}

TEST_F(LineToolTest, TheToolFollowsANewDeviceSetOnTheManager) {
  HostDeviceFixture other(32, 32);
  other.Clear(kUntouched);
  ASSERT_EQ(host_.manager->ResetDevice(other.device.Get(), host_.token), S_OK);
  // The scene opened in SetUp belongs to the first device; the new one needs its own before a fill
  // is accepted. The first scene stays open for TearDown.
  ASSERT_EQ(other.device->BeginScene(), S_OK);
  const D3DXVECTOR2 square[] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
  EXPECT_EQ(tool_->FillPolygon(square, 4, 0xFFFFFF, 0.0f, 0.0f), S_OK);
  EXPECT_EQ(other.Picture().pixel(4, 4), 0xFFFFFFFFu);
  EXPECT_EQ(host_.Picture().pixel(4, 4), kUntouched);
  EXPECT_EQ(other.device->EndScene(), S_OK);
}

// The manager exists but was never given a device through ResetDevice. Creation must pass on the
// manager's error and leave the pointer null.
TEST(LineToolCreation, AManagerWithoutADeviceMakesNoTool) {
  platform::ComPtr<IDirect3DDeviceManager9> manager;
  UINT token = 0;
  ASSERT_EQ(DXVA2CreateDirect3DDeviceManager9(&token, manager.ReleaseAndGetAddressOf()), S_OK);
  ID3dLineTool* tool = nullptr;
  EXPECT_EQ(CreateD3dLineTool(&tool, manager.Get()), DXVA2_E_NOT_INITIALIZED);
  EXPECT_EQ(tool, nullptr);
}

TEST(DeviceManager, HandlesLockOneAtATimeAndGoStaleOnANewDevice) {
  HostDeviceFixture host(8, 8);
  HANDLE first = nullptr;
  HANDLE second = nullptr;
  ASSERT_EQ(host.manager->OpenDeviceHandle(&first), S_OK);
  ASSERT_EQ(host.manager->OpenDeviceHandle(&second), S_OK);
  platform::ComPtr<IDirect3DDevice9Ex> device;
  ASSERT_EQ(host.manager->LockDevice(first, device.ReleaseAndGetAddressOf(), TRUE), S_OK);
  EXPECT_EQ(device.Get(), host.device.Get());
  platform::ComPtr<IDirect3DDevice9Ex> refused;
  // Without the blocking flag, a lock held through another handle is reported at once.
  EXPECT_EQ(host.manager->LockDevice(second, refused.ReleaseAndGetAddressOf(), FALSE), DXVA2_E_VIDEO_DEVICE_LOCKED);
  // Locking again through the handle that already holds the lock is refused even with the blocking
  // flag; waiting here would hang the test on itself.
  EXPECT_EQ(host.manager->LockDevice(first, refused.ReleaseAndGetAddressOf(), TRUE), DXVA2_E_VIDEO_DEVICE_LOCKED);
  EXPECT_EQ(host.manager->UnlockDevice(second, FALSE), E_INVALIDARG);
  EXPECT_EQ(host.manager->UnlockDevice(first, FALSE), S_OK);
  EXPECT_EQ(host.manager->ResetDevice(host.device.Get(), host.token + 1), E_INVALIDARG);
  // Setting the very same device again is enough to make the open handles stale. A stale handle
  // can no longer lock, but it must still be closed, and only once.
  ASSERT_EQ(host.manager->ResetDevice(host.device.Get(), host.token), S_OK);
  EXPECT_EQ(host.manager->LockDevice(second, refused.ReleaseAndGetAddressOf(), TRUE), DXVA2_E_NEW_VIDEO_DEVICE);
  EXPECT_EQ(host.manager->CloseDeviceHandle(first), S_OK);
  EXPECT_EQ(host.manager->CloseDeviceHandle(first), E_HANDLE);
  EXPECT_EQ(host.manager->CloseDeviceHandle(second), S_OK);
}

TEST(DeviceManager, ABlockingLockWaitsForTheHolderOnAnotherThread) {
  HostDeviceFixture host(8, 8);
  HANDLE first = nullptr;
  HANDLE second = nullptr;
  ASSERT_EQ(host.manager->OpenDeviceHandle(&first), S_OK);
  ASSERT_EQ(host.manager->OpenDeviceHandle(&second), S_OK);
  platform::ComPtr<IDirect3DDevice9Ex> held;
  ASSERT_EQ(host.manager->LockDevice(first, held.ReleaseAndGetAddressOf(), TRUE), S_OK);
  std::atomic<bool> released{false};
  std::atomic<bool> lockedAfterRelease{false};
  std::thread waiter([&] {
    platform::ComPtr<IDirect3DDevice9Ex> device;
    const HRESULT hr = host.manager->LockDevice(second, device.ReleaseAndGetAddressOf(), TRUE);
    // Locking before the holder let go would read released as false. The result is kept in an
    // atomic and checked on the main thread after the join.
    lockedAfterRelease = SUCCEEDED(hr) && released.load();
    if (SUCCEEDED(hr)) host.manager->UnlockDevice(second, FALSE);
  });
  // Gives the waiter time to reach LockDevice. If it starts later than that, the test still passes
  // but no longer exercises the wait.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Must come before UnlockDevice: the waiter may wake at once and would otherwise read false
  // after a correct wait.
  released = true;
  // EXPECT, not ASSERT: returning here would destroy a thread that has not been joined, which ends
  // the whole program.
  EXPECT_EQ(host.manager->UnlockDevice(first, FALSE), S_OK);
  waiter.join();
  EXPECT_TRUE(lockedAfterRelease);
  EXPECT_EQ(host.manager->CloseDeviceHandle(first), S_OK);
  EXPECT_EQ(host.manager->CloseDeviceHandle(second), S_OK);
}

}  // namespace
