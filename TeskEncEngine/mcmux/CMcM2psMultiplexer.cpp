/*
 * Creates the program stream multiplexer and copies its container record once the common setup has
 * succeeded.
 */
#include "TeskEncEngine/mcmux/CMcM2psMultiplexer.h"

HRESULT CMcM2psMultiplexer::CreateInstance(ITeskMultiplexer** out, ITeskLogger* logger, const wchar_t* path,
                                           INT overwrite, const TeskM2psContainerParam* container) {
  return platform::CreateComObject<CMcM2psMultiplexer, ITeskMultiplexer>(
      out, [&](CMcM2psMultiplexer& object) { return object.Init(path, overwrite, container); }, logger);
}

HRESULT CMcM2psMultiplexer::Init(const wchar_t* path, INT overwrite, const TeskM2psContainerParam* container) {
  if (const HRESULT common = InitCommon(path, overwrite); FAILED(common)) return common;
  // A null record is no error; it leaves hasContainer_ false, which HasContainer() then reports.
  if (container) {
    container_ = *container;
    hasContainer_ = true;
  }
  return S_OK;
}
