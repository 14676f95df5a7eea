// The encode exporter plug-in's one entry.

#include "JovExEncode/exporter/CJovExEncode.h"
#include "platform/com/Boundary.h"
#include "platform/com/Export.h"

// Creates the encode exporter inside GuardResult, handing the creation helper a callback that runs
// Init, with default-constructed engine names as the last constructor argument.
PLATFORM_EXPORT HRESULT CreateJovExporter(IJovExporter** out, IJovProductPlayerSetting* product, IJovLogWriter* log) {
  return platform::GuardResult([&] {
    return platform::CreateComObject<CJovExEncode, IJovExporter>(
        out, [](CJovExEncode& exporter) { return exporter.Init(); }, product, log, EncodeEngineNames{});
  });
}
