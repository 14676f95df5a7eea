#pragma once
// A swap chain's back buffer whose window shows it at its own size or
// smaller. A video processor that fills the whole buffer may then hand it
// the picture to be drawn for the screen at the size shown, which is all a
// present passes on, and leave the buffer's own pixels to be drawn at full
// size, exactly, only when something reads them.

#include <functional>
#include <memory>
#include <optional>

#include "platform/com/ComObject.h"
#include "platform/gfx/HostPictureOps.h"
#include "platform/gfx/ScreenPicture.h"
#include "platform/win/Records.h"

struct IHostScreenPicture : IUnknown {
  // The size the window shows the buffer at, when it is larger in neither
  // direction; none otherwise.
  virtual std::optional<SIZE> ShownSize() noexcept = 0;
  // screen: the whole buffer as the window shows it; drawExact draws the
  // whole buffer at its own size into the view it is given.
  virtual void SetScreenPicture(std::shared_ptr<const platform::gfx::ScreenPicture> screen,
                                std::function<HRESULT(const platform::gfx::SurfaceView&)> drawExact) noexcept = 0;

 protected:
  ~IHostScreenPicture() = default;
};
PLATFORM_INTERFACE_ID(IHostScreenPicture, "6C1B2E7A-4F0D-4B8E-9A3C-2D5E8F1A7B64");
