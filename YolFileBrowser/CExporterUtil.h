#pragma once
// The holder of the exporter manager. The manager library is not part of
// this build yet, so the holder stays empty, which the browser takes as "no
// browser-side exporters".

#include "JovLogWriter.h"
#include "platform/com/Result.h"

class CExporterUtil {
 public:
  bool HasExporterManager() const { return false; }
};

// E_NOTIMPL: there is no exporter manager to load; the holder stays empty.
HRESULT LoadExporterManager(CExporterUtil& holder, IJovLogWriter* log);
