#pragma once

#include "PaxContentParser/CServerState.h"
#include "platform/com/ComObject.h"

// A COM object of the content parser: it keeps the server loaded while it
// lives.
template <typename Primary, typename... Others>
class CHdpObject : public platform::ComObject<Primary, Others...> {
 protected:
  CHdpObject() { CServerState::ObjectCreated(); }
  ~CHdpObject() override { CServerState::ObjectDestroyed(); }
};
