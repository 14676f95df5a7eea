// A plug-in library that serves no class: the manager skips it.

#include "platform/com/Export.h"
#include "platform/com/Unknown.h"

PLATFORM_EXPORT HRESULT DllGetClassObject(REFCLSID, REFIID, void** out) {
  if (out) *out = nullptr;
  return CLASS_E_CLASSNOTAVAILABLE;
}
