#pragma once
// Everything the reader engine exports.
// Threads: the factories share no state and may be called on any thread; readers lock each operation
// (RovaFileReader.h).

#include "RovaFileReader.h"
#include "RovaReaderControls.h"

// The bits of GetDecoderCaps, one per hardware decoder and codec.
enum RovaDecoderCaps : INT {
  RovaDecoderCaps_NvdecMpeg2 = 0x1,
  RovaDecoderCaps_NvdecH264 = 0x2,
  RovaDecoderCaps_NvdecHevc = 0x4,
  RovaDecoderCaps_QuickSyncMpeg2 = 0x10,
  RovaDecoderCaps_QuickSyncH264 = 0x20,
  RovaDecoderCaps_QuickSyncHevc = 0x40,
  RovaDecoderCaps_AmdMpeg2 = 0x100,
  RovaDecoderCaps_AmdH264 = 0x200,
  RovaDecoderCaps_AmdHevc = 0x400,
};

// Hardware decoders the machine offers.
struct IRovaDecoderChecker : IUnknown {
  [[nodiscard]] virtual HRESULT GetDecoderCaps(INT* caps) noexcept = 0;

 protected:
  ~IRovaDecoderChecker() = default;
};
PLATFORM_INTERFACE_ID(IRovaDecoderChecker, "23E97696-5793-456A-B74A-63F927ABB2D1");

// The frame-rate converting reader's own face: where its frames come from.
// Neither it nor the section reader locks; read video from one thread at a time.
struct IRovaFrameRateConvertReader : IUnknown {
  // The source's frame rate (numerator in the low 32 bits); 0 when the
  // source gives no video format.
  virtual UINT64 GetFrameRate() noexcept = 0;
  // The source frame that a converted frame shows. E_INVALIDARG for a
  // negative frame or one whose source frame is past the 32-bit range.
  [[nodiscard]] virtual HRESULT ConvertFrameIndex(INT frame, INT* sourceFrame) noexcept = 0;

 protected:
  ~IRovaFrameRateConvertReader() = default;
};
PLATFORM_INTERFACE_ID(IRovaFrameRateConvertReader, "45BFFC33-F2B0-46F9-9731-40313F10B6D0");

// The section reader's window within its source.
struct IRovaSectionFileReader : IUnknown {
  [[nodiscard]] virtual HRESULT GetOffsetFrame(INT* frame) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetSourceTotalFrames(INT* frames) noexcept = 0;
  // In sample frames of the source's audio; E_FAIL when the source has none.
  [[nodiscard]] virtual HRESULT GetAudioOffset(INT64* sampleFrames) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetSourceAudioLength(INT64* sampleFrames) noexcept = 0;

 protected:
  ~IRovaSectionFileReader() = default;
};
PLATFORM_INTERFACE_ID(IRovaSectionFileReader, "B1BB1D19-5F88-4174-A68B-5045525C75C1");

// The reader that picks a concrete reader for each file it opens.
PLATFORM_EXPORT HRESULT CreateRovaFileReader(IRovaFileReader** out, IRovaLogger* logger);
// A reader of a placeholder picture and silence.
PLATFORM_EXPORT HRESULT CreateRovaDummyReader(IRovaFileReader** out, IRovaLogger* logger);
// A reader that presents source at another frame rate (numerator in the low
// 32 bits), with the given field order.
PLATFORM_EXPORT HRESULT CreateRovaFrameRateConvertReader(IRovaFileReader** out, UINT64 frameRate, UINT fieldOrder,
                                                         IRovaFileReader* source, IRovaLogger* logger);
// A reader of duration frames of source from offset on.
PLATFORM_EXPORT HRESULT CreateRovaSectionFileReader(IRovaFileReader** out, INT offset, INT duration,
                                                    IRovaFileReader* source, IRovaLogger* logger);
PLATFORM_EXPORT HRESULT CreateRovaDecoderChecker(IRovaDecoderChecker** out, IRovaLogger* logger);
