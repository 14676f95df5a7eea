// The host's test plug-ins: one movie exporter named after the build
// ("versioned" or "plain"); TestExHostVersioned also tells its file version.

#include "JovExporter.h"
#include "platform/com/Boundary.h"
#include "platform/com/ComObject.h"
#include "platform/com/Export.h"

namespace {

class CHostTestExporter final : public platform::ComObject<IJovExporter> {
 public:
  HRESULT GetExporterDesc(_JOV_EXPORTER_DESC* out) noexcept override {
    if (!out) return E_POINTER;
#ifdef TEST_EXPORTER_VERSION
    *out = {GUID_NULL, L"versioned", L"Versioned", L"", JOV_EXPORTER_KIND_MOVIE};
#else
    *out = {GUID_NULL, L"plain", L"Plain", L"", JOV_EXPORTER_KIND_MOVIE};
#endif
    return S_OK;
  }
};

}  // namespace

PLATFORM_EXPORT HRESULT CreateJovExporter(IJovExporter** out, IJovProductPlayerSetting*, IJovLogWriter*) {
  return platform::GuardResult(
      [&] { return platform::CreateComObject<CHostTestExporter, IJovExporter>(out, platform::NoInit{}); });
}

#ifdef TEST_EXPORTER_VERSION
PLATFORM_EXPORT const wchar_t* JovExporterFileVersion() { return TEST_EXPORTER_VERSION; }
#endif
