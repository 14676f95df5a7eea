#include "YolFileBrowser/presetpanel/CExporterUtil.h"

HRESULT LoadExporterManager(CExporterUtil& holder, IJovLogWriter* log) { return holder.Load(log); }
