#pragma once

#include "platform/win/Types.h"

// The server-wide counts: live objects (every factory, document and model
// object), server locks, and the content ids handed out in this process.
class CServerState {
 public:
  static void ObjectCreated();
  static void ObjectDestroyed();
  static void Lock();
  static void Unlock();
  static bool CanUnload();
  // The next content id: 1 for the first document of the process.
  static LONG NextContentId();
};
