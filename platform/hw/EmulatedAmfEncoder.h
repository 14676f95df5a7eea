#pragma once
// The emulated AMF runtime's encoder components: their capabilities and
// properties, as EmulatedAmfSettings describes them.

#include <memory>

#include "platform/hw/Amf.h"

namespace platform::hw {

// Null for a name that is no encoder component of the emulated runtime.
std::unique_ptr<AmfComponent> MakeEmulatedAmfEncoder(const wchar_t* name);

}  // namespace platform::hw
