// The proxy-still exporter plug-in's one entry.

#include "JovExProxyStill/exporter/CJovExProxyStill.h"
#include "platform/com/Boundary.h"
#include "platform/com/Export.h"

// Both the creation and the Init call run inside GuardResult, so a failure in either passes
// through it on the way to the caller.
PLATFORM_EXPORT HRESULT CreateJovExporter(IJovExporter** out, IJovProductPlayerSetting* product, IJovLogWriter* log) {
  return platform::GuardResult([&] {
    return platform::CreateComObject<CJovExProxyStill, IJovExporter>(
        out, [](CJovExProxyStill& exporter) { return exporter.Init(); }, product, log);
  });
}
