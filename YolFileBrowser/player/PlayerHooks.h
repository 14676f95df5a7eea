#pragma once
// The player core's message filter and idle function, which the browser's
// loop calls first while an in-process player runs.

#include <functional>

#include "platform/ui/Message.h"

struct PlayerHooks {
  std::function<BOOL(MSG*)> filter;
  std::function<void()> idle;
};

// Where a launcher hands the hooks of the player core it loaded.
using PlayerHooksSink = std::function<void(PlayerHooks hooks)>;
