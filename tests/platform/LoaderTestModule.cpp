/*
 * Exports one function whose fixed result, 42, proves a looked-up symbol callable.
 */
#include "platform/com/Export.h"

PLATFORM_EXPORT int LoaderTestAnswer() { return 42; }
