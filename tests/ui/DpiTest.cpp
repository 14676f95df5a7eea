/*
 * Checks that GetDpiScale gives the screen's logical DPI divided by 96, so 144 gives 1.5, and that
 * an override in the services takes its place, even for a handle whose window is gone.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <memory>

#include "platform/ui/Dpi.h"
#include "platform/ui/Services.h"
#include "support/ScopedServices.h"

using platform::ui::GetDpiScale;
using platform::ui::HandleOf;

namespace {

TEST(DpiScale, ComesFromTheScreenUnlessOverridden) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  auto window = std::make_unique<QWidget>();
  const HWND handle = HandleOf(window.get());

  const auto scale = GetDpiScale(handle);
  EXPECT_FLOAT_EQ(scale.x, static_cast<float>(screen->logicalDotsPerInchX() / 96.0));
  EXPECT_FLOAT_EQ(scale.y, static_cast<float>(screen->logicalDotsPerInchY() / 96.0));

  ScopedServices services;
  // The two axes differ so that swapping them, or using one for both, would show.
  services->dpiOverride = platform::ui::DpiScale{1.5F, 2.0F};
  EXPECT_FLOAT_EQ(GetDpiScale(handle).x, 1.5F);
  EXPECT_FLOAT_EQ(GetDpiScale(handle).y, 2.0F);
  window.reset();
  EXPECT_FLOAT_EQ(GetDpiScale(handle).y, 2.0F) << "a gone window still gets an answer";
}

}  // namespace
