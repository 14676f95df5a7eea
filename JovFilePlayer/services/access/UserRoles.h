#pragma once
// The user's roles as the browser's server tells them after each open;
// all 1 until it does, and when the player runs on its own.

#include "platform/win/Types.h"

struct _JOV_USER_ROLE {
  INT first = 1;
  INT second = 1;
  INT third = 1;
};
