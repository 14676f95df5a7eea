#pragma once
// The holder of the exporter manager. The manager library is not part of
// this build yet, so LoadExporterManager leaves the holder empty, which the
// browser takes as "no browser-side exporters".

#include "JovLogWriter.h"
#include "YolExporterManager.h"
#include "platform/com/ComPtr.h"

class CExporterUtil {
 public:
  // Null while no manager is held.
  IYolExporterManager* Manager() const { return manager_.Get(); }
  void SetManager(IYolExporterManager* manager) { manager_ = platform::ComPtr<IYolExporterManager>(manager); }

 private:
  platform::ComPtr<IYolExporterManager> manager_;
};

// E_NOTIMPL: there is no exporter manager to load; the holder stays empty.
HRESULT LoadExporterManager(CExporterUtil& holder, IJovLogWriter* log);
