#pragma once
// The framework's event: a status-returning face of the platform event, so
// that a call on an event that was never made is a status, not a crash.

#include <cstdint>
#include <memory>

#include "common/media/UmcStatus.h"
#include "platform/win/Event.h"

namespace UMC {

class Event {
 public:
  Status Init(bool manualReset, bool initiallySet);
  // UMC_ERR_NOT_INITIALIZED before Init.
  Status Set();
  Status Reset();
  // UMC_OK when the event was set in time, UMC_ERR_NOT_ENOUGH_DATA when the
  // time ran out.
  Status Wait(std::uint32_t timeoutMs);

 private:
  std::unique_ptr<platform::Event> event_;
};

}  // namespace UMC
