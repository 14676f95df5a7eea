#pragma once
// The decoders the AVI reader hands each frame's stored bytes to. Each one
// tells the reader's video format which FourCC its pictures have, and
// converts to any other FourCC with the colour converter. They work on the
// caller's thread under the reader's lock.

#include "RovaTool.h"
#include "platform/codecsdk/VideoDecoder.h"

struct AviBitmapInfo;

struct IAviVideoDecoder : IUnknown {
  // Writes the picture of source (length bytes, the frame's own) into the
  // destination planes, whose FourCC may differ from the decoder's.
  [[nodiscard]] virtual HRESULT Decode(const BYTE* source, INT length,
                                       const platform::codecsdk::McFrameDescriptor& destination) noexcept = 0;

 protected:
  ~IAviVideoDecoder() = default;
};
PLATFORM_INTERFACE_ID(IAviVideoDecoder, "A98DA684-F54B-43E3-BFAC-62AB464CDE87");

// Compressed streams by their FourCC. ROVA_E_NOT_SUPPORTED when no codec
// takes it.
[[nodiscard]] HRESULT CreateAviVfwDecoder(IAviVideoDecoder** out, const AviBitmapInfo& format,
                                          IRovaVideoInfo* videoInfo, IRovaLogger* logger);
// Motion JPEG; the format FourCC is that of the first picture.
[[nodiscard]] HRESULT CreateAviMFMJPGDecoder(IAviVideoDecoder** out, IRovaVideoInfo* videoInfo, IRovaLogger* logger);
// Pictures stored as they are shown. E_FAIL for a layout it cannot read.
[[nodiscard]] HRESULT CreateAviUncompressDecoder(IAviVideoDecoder** out, const AviBitmapInfo& format,
                                                 IRovaVideoInfo* videoInfo, IRovaLogger* logger);
