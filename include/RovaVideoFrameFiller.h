#pragma once
// Paints a picture, or a rectangle of it, video black in its own pixel
// format: luma 16 and neutral chroma (as each format stores them), RGB all
// zero bytes.
// Threads: an instance holds no lock and never changes after creation, so
// several threads may fill different frames through it at once.

#include "RovaVideoFrame.h"
#include "platform/win/Records.h"

struct IRovaVideoFrameFiller : IUnknown {
  // rectangle (null for the whole picture) is clipped to the picture. E_FAIL
  // for a null frame or one without the storage interface of its memory
  // kind; a filled frame carries no image overlays any more.
  [[nodiscard]] virtual HRESULT FillFrame(IRovaVideoFrame* frame, const RECT* rectangle) noexcept = 0;
  // Always S_OK: a FourCC without a black of its own, a rectangle of no
  // area or a pitch too short for a row paints nothing.
  [[nodiscard]] virtual HRESULT FillRaw(UINT fourCC, BYTE* pointer, INT width, INT pitch, INT height,
                                        const RECT* rectangle) noexcept = 0;

 protected:
  ~IRovaVideoFrameFiller() = default;
};
PLATFORM_INTERFACE_ID(IRovaVideoFrameFiller, "5701F36C-0110-42CD-85ED-4374B3A8A24F");

PLATFORM_EXPORT HRESULT CreateRovaVideoFrameFiller(IRovaVideoFrameFiller** out, IRovaLogger* logger);
