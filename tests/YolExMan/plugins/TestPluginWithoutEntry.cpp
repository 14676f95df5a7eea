// A library with the plug-in extension but without DllGetClassObject: the
// manager skips it.

#include "platform/com/Export.h"

PLATFORM_EXPORT int NotAnExporterPlugin() { return 1; }
