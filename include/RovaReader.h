#pragma once
// Everything the reader engine exports.
// Threads: the factories share no state and may be called on any thread; readers lock each operation
// (RovaFileReader.h).

#include "RovaFileReader.h"
#include "RovaReaderControls.h"

// Hardware decoders the machine offers.
struct IRovaDecoderChecker : IUnknown {
  virtual HRESULT GetDecoderCaps(INT* caps) = 0;

 protected:
  ~IRovaDecoderChecker() = default;
};
PLATFORM_INTERFACE_ID(IRovaDecoderChecker, "23E97696-5793-456A-B74A-63F927ABB2D1");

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
