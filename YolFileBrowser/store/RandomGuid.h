#pragma once
// New random GUIDs (version 4) for records that need an identity of their own.

#include "platform/com/Guid.h"

GUID NewRandomGuid();
