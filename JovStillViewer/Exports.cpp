/*
 * Exports the factory of the still viewer, handing the caller's product, log and settings
 * interfaces to the new object.
 */
#include "JovStillViewer.h"
#include "JovStillViewer/standalone/CStillViewerImpl.h"

PLATFORM_EXPORT HRESULT CreateJovStillViewer(IJovStillViewer** viewer, IJovProductPlayerSetting* product,
                                             IJovLogWriter* log, IJovPlayerSetting* playerSetting) {
  return platform::CreateComObject<CStillViewerImpl>(viewer, platform::NoInit{}, product, log, playerSetting);
}
