/*
 * Returns E_NOTIMPL without touching the holder or the log.
 */
#include "YolFileBrowser/CExporterUtil.h"

HRESULT LoadExporterManager(CExporterUtil&, IJovLogWriter*) { return E_NOTIMPL; }
