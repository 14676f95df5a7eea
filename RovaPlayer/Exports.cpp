// The timeline player engine's only export.

#include "RovaPlayer/timeline/CTimeLineFilePlayer.h"
#include "RovaTimeLineFilePlayer.h"
#include "platform/com/Boundary.h"

// The guard spans construction as well as Initialize, so an exception from either comes back as an
// HRESULT instead of crossing the export.
PLATFORM_EXPORT HRESULT CreateRovaTimeLineFilePlayer(IRovaTimeLineFilePlayer** out, IRovaLogger* logger) {
  return platform::GuardResult([&] {
    return platform::CreateComObject<CTimeLineFilePlayer>(
        out, [](CTimeLineFilePlayer& player) { return player.Initialize(); }, logger);
  });
}
