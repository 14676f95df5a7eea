#pragma once
// NVIDIA's loader headers (the driver's function tables) beside the
// platform's own GUID, which they would otherwise declare again. Their
// load functions stay quiet: a machine without the driver is an ordinary
// case that the callers report themselves.

#include "platform/com/Guid.h"

#define GUID_DEFINED
#define FFNV_LOG_FUNC(context, message, ...) ((void)(context))
#define FFNV_DEBUG_LOG_FUNC(context, message, ...) ((void)(context))
#include <ffnvcodec/dynlink_loader.h>
