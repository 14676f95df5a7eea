#pragma once
// A preset store of one data folder, as presets and search-folder settings
// name their owner. Only its identity is declared so far; nothing here calls
// the store's operations.
//
// Threads: a store serialises its operations with one lock of its own.

#include "platform/com/Unknown.h"

struct IYolCatalogInfoManager : IUnknown {
 protected:
  ~IYolCatalogInfoManager() = default;
};
PLATFORM_INTERFACE_ID(IYolCatalogInfoManager, "495FE9E2-E2FE-4AB0-BE06-803A39830F8A");
