#pragma once
// The image-mastering provider over libburn: recorders are the optical
// drives libburn finds, named by their device address.

#include "platform/imapi/Imapi.h"

namespace platform::imapi {

Provider& LibburnProvider();

}  // namespace platform::imapi
