#pragma once

#include "platform/win/Types.h"

// The next content id of the process: 1 for the first document, one more
// for every document made or loaded after it.
LONG NextContentId();
