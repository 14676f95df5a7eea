#pragma once
// The services as Qt gives them: real dialogs, the desktop's document
// opener and QDrag's own drag loop.

#include "platform/ui/Services.h"

namespace platform::ui {

Services QtServices();

}  // namespace platform::ui
