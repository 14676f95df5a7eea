// The reader engine's exports.

#include "RovaReader.h"
#include "RovaReader/CReaderBridge.h"
#include "platform/com/Boundary.h"

PLATFORM_EXPORT HRESULT CreateRovaFileReader(IRovaFileReader** out, IRovaLogger* logger) {
  return platform::GuardResult([&] {
    return platform::CreateComObject<CReaderBridge>(out, platform::NoInit{}, EngineReaderFactories(), logger);
  });
}

// The placeholder, frame-rate converting and section readers and the
// decoder checker are not part of this engine yet.
PLATFORM_EXPORT HRESULT CreateRovaDummyReader(IRovaFileReader** out, IRovaLogger*) {
  return out ? E_NOTIMPL : E_POINTER;
}

PLATFORM_EXPORT HRESULT CreateRovaFrameRateConvertReader(IRovaFileReader** out, UINT64, UINT, IRovaFileReader*,
                                                         IRovaLogger*) {
  return out ? E_NOTIMPL : E_POINTER;
}

PLATFORM_EXPORT HRESULT CreateRovaSectionFileReader(IRovaFileReader** out, INT, INT, IRovaFileReader*, IRovaLogger*) {
  return out ? E_NOTIMPL : E_POINTER;
}

PLATFORM_EXPORT HRESULT CreateRovaDecoderChecker(IRovaDecoderChecker** out, IRovaLogger*) {
  return out ? E_NOTIMPL : E_POINTER;
}
