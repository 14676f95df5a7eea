/*
 * Exports the creation function: CreateComObject builds a CYolImMovieFile from product and log and
 * runs its Init, all inside GuardResult.
 */
#include "YolImMovieFile/CYolImMovieFile.h"
#include "platform/com/Boundary.h"
#include "platform/com/Export.h"

PLATFORM_EXPORT HRESULT CreateYolImporter(IYolImporter** out, IYolProductBrowserSetting* product, IJovLogWriter* log) {
  return platform::GuardResult([&] {
    return platform::CreateComObject<CYolImMovieFile>(
        out, [](CYolImMovieFile& importer) { return importer.Init(); }, product, log);
  });
}
