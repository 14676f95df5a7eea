/*
 * Gives access by reference, so a replaced service reaches later callers.
 */
#include "platform/ui/Services.h"

#include "platform/ui/SharedState.h"

namespace platform::ui {

Services& CurrentServices() { return TheSharedState().services; }

}  // namespace platform::ui
