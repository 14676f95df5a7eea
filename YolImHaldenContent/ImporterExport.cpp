/*
 * Makes the importer object for the host, running Init after construction and keeping exceptions
 * from crossing the exported function as anything but an HRESULT.
 */
#include "YolImHaldenContent/CYolImHaldenContent.h"
#include "platform/com/Boundary.h"
#include "platform/com/Export.h"

PLATFORM_EXPORT HRESULT CreateYolImporter(IYolImporter** out, IYolProductBrowserSetting* product, IJovLogWriter* log) {
  return platform::GuardResult([&] {
    return platform::CreateComObject<CYolImHaldenContent>(
        out, [](CYolImHaldenContent& importer) { return importer.Init(); }, product, log);
  });
}
