// The reader engine's exports.

#include "RovaReader.h"
#include "RovaReader/bridge/CDummyReader.h"
#include "RovaReader/bridge/CFrameRateConvertReader.h"
#include "RovaReader/bridge/CReaderBridge.h"
#include "RovaReader/bridge/CSectionFileReader.h"
#include "RovaReader/hardwaredecoders/CDecoderChecker.h"
#include "platform/com/Boundary.h"

// The bridge gets the engine's shared factory table, which is built on the first use and then
// stays the same for every reader created here.
PLATFORM_EXPORT HRESULT CreateRovaFileReader(IRovaFileReader** out, IRovaLogger* logger) {
  return platform::GuardResult([&] {
    return platform::CreateComObject<CReaderBridge>(out, platform::NoInit{}, EngineReaderFactories(), logger);
  });
}

PLATFORM_EXPORT HRESULT CreateRovaDummyReader(IRovaFileReader** out, IRovaLogger* logger) {
  return platform::GuardResult([&] { return CDummyReader::CreateInstance(out, logger); });
}

// The rate, field order and source go on to CreateInstance as they come. Nothing is checked here,
// so a rule about their values belongs there.
PLATFORM_EXPORT HRESULT CreateRovaFrameRateConvertReader(IRovaFileReader** out, UINT64 frameRate, UINT fieldOrder,
                                                         IRovaFileReader* source, IRovaLogger* logger) {
  return platform::GuardResult(
      [&] { return CFrameRateConvertReader::CreateInstance(out, frameRate, fieldOrder, source, logger); });
}

// offset and duration are signed and unchecked at this point, so negative values and zero reach
// CreateInstance too.
PLATFORM_EXPORT HRESULT CreateRovaSectionFileReader(IRovaFileReader** out, INT offset, INT duration,
                                                    IRovaFileReader* source, IRovaLogger* logger) {
  return platform::GuardResult(
      [&] { return CSectionFileReader::CreateInstance(out, offset, duration, source, logger); });
}

PLATFORM_EXPORT HRESULT CreateRovaDecoderChecker(IRovaDecoderChecker** out, IRovaLogger* logger) {
  return platform::GuardResult([&] { return CDecoderChecker::CreateInstance(out, logger); });
}
