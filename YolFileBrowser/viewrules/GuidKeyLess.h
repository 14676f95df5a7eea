#pragma once
// The key order of the content window's maps keyed by GUID: descending in
// the GUIDs' text form (hex digits without braces, case ignored).

#include "platform/com/Guid.h"

bool GuidKeyLess(const GUID& first, const GUID& second);
