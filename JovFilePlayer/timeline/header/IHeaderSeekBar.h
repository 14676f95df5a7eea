#pragma once
// What the timeline header asks of the seek bar it stands beside: the
// heights its label rows follow, the zoom and the cursor. The seek bar
// window answers it. UI thread only.

#include "platform/ui/Handle.h"
#include "platform/win/Types.h"

// The seek bar's Ctrl+wheel, posted to its parent, which hands it on to the
// header: one zoom step, the sign of wParam its direction.
inline constexpr UINT WM_SEEKBAR_ZOOM_STEP = 0x9028;

class IHeaderSeekBar {
 public:
  // The header band above the track rows, in pixels.
  virtual INT GetHeaderBandHeight() = 0;
  // A track row at the normal height: the row image's height times the DPI
  // y scale, truncated.
  virtual INT GetTrackRowBaseHeight() = 0;
  // One of the two waveform rows under each track row; 0 when none is shown.
  virtual INT GetWaveformRowHeight() = 0;
  virtual INT GetTotalFrameCount() = 0;
  virtual INT64 GetViewLength() const = 0;
  virtual void SetViewLength(INT64 frames) = 0;
  virtual void SetCursorPosition(INT64 frame) = 0;
  // The window that takes the scroll message of the near-end step.
  virtual HWND GetWindow() = 0;

 protected:
  ~IHeaderSeekBar() = default;
};
