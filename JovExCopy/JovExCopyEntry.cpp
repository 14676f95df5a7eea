// The copy exporter plug-in's one entry.

#include "JovExCopy/exporter/CJovExCopy.h"
#include "platform/com/Boundary.h"
#include "platform/com/Export.h"

// Init runs as a step of the creation, inside the guarded lambda, so its result takes part in what
// the host receives.
PLATFORM_EXPORT HRESULT CreateJovExporter(IJovExporter** out, IJovProductPlayerSetting* product, IJovLogWriter* log) {
  return platform::GuardResult([&] {
    return platform::CreateComObject<CJovExCopy, IJovExporter>(
        out, [](CJovExCopy& exporter) { return exporter.Init(); }, product, log);
  });
}
