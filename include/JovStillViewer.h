#pragma once
// The still viewer library: the frame that shows the stills of a marker list
// one at a time (the player makes it through its runtime class) and the
// stand-alone viewer over files named on a command line. UI thread only.

#include "JovLogWriter.h"
#include "JovPlayerSetting.h"
#include "JovProductPlayerSetting.h"
#include "platform/com/Export.h"
#include "platform/com/Unknown.h"
#include "platform/ui/Handle.h"

// Called once when the frame closes, with the context given. The result is not used.
using JovStillViewerQuitCallback = LONG (*)(void* context);

struct IJovStillViewer : IUnknown {
  // Opens the stand-alone frame over the stills or the content description
  // file (".hdx") the command line names after its program word ("-file"
  // introduces files as well). frame receives the frame's handle. E_FAIL
  // when the frame or the content parser cannot be made (the frame then
  // stays open, empty).
  [[nodiscard]] virtual HRESULT Run(JovStillViewerQuitCallback quit, void* context, LPCWSTR commandLine,
                                    HWND* frame) noexcept = 0;

 protected:
  virtual ~IJovStillViewer() noexcept = default;
};
PLATFORM_INTERFACE_ID(IJovStillViewer, "EC15BA7F-0D42-4C61-8F87-497FE2EC9D93");

using CreateJovStillViewerFunction = HRESULT (*)(IJovStillViewer** viewer, IJovProductPlayerSetting* product,
                                                 IJovLogWriter* log, IJovPlayerSetting* playerSetting);

// Keeps a reference to each interface. E_OUTOFMEMORY or E_FAIL when the
// viewer cannot be made.
PLATFORM_EXPORT HRESULT CreateJovStillViewer(IJovStillViewer** viewer, IJovProductPlayerSetting* product,
                                             IJovLogWriter* log, IJovPlayerSetting* playerSetting);
