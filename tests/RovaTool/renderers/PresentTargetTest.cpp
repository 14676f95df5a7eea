#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <thread>

#include "platform/gfx/D3D9.h"
#include "platform/gfx/PresentTarget.h"

namespace {

using platform::gfx::PresentTarget;
using platform::gfx::PresentToWindow;

TEST(PresentTarget, GoneWindowTakesNothing) {
  HWND handle;
  {
    PresentTarget target;
    handle = target.Handle();
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    EXPECT_EQ(PresentToWindow(handle, image, false), S_OK);
    EXPECT_EQ(target.LastPresented().pixel(0, 0), QColor(Qt::red).rgb());
    RECT rect;
    EXPECT_TRUE(platform::gfx::GetWindowRect(handle, &rect));
  }
  EXPECT_EQ(PresentToWindow(handle, QImage(4, 4, QImage::Format_RGB32), false), S_PRESENT_OCCLUDED);
  // Starts from nonzero values, so the comparison proves that the failing call clears the
  // rectangle instead of leaving it alone.
  RECT rect{1, 1, 1, 1};
  EXPECT_FALSE(platform::gfx::GetWindowRect(handle, &rect));
  EXPECT_EQ(rect, (RECT{0, 0, 0, 0}));
}

// A worker presents while the UI thread resizes the target, paints it and
// destroys it; nothing may be painted into a gone widget.
TEST(PresentTarget, PresentsFromAWorkerWhileTheTargetIsResizedAndDestroyed) {
  for (int round = 0; round < 1000; ++round) {
    auto target = std::make_unique<PresentTarget>();
    target->resize(32, 24);
    target->show();
    const HWND handle = target->Handle();
    std::atomic<bool> stop{false};
    std::thread worker([&] {
      QImage image(16, 12, QImage::Format_RGB32);
      image.fill(Qt::blue);
      // The window may go while a picture is handed over.
      while (!stop.load()) (void)PresentToWindow(handle, image, false);
    });
    target->resize(8 + round % 40, 6 + round % 30);
    QCoreApplication::processEvents();
    target.reset();
    QCoreApplication::processEvents();
    stop = true;
    worker.join();
    QCoreApplication::processEvents();
  }
}

}  // namespace
