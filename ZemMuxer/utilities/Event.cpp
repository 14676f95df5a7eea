/*
 * Forwards to a platform event that exists only after a successful Init; a further Init replaces
 * it, state included.
 */
#include "ZemMuxer/utilities/Event.h"

#include <new>

namespace UMC {

Status Event::Init(bool manualReset, bool initiallySet) {
  const auto mode = manualReset ? platform::Event::ResetMode::Manual : platform::Event::ResetMode::Automatic;
  event_.reset(new (std::nothrow) platform::Event(mode, initiallySet));
  return event_ ? UMC_OK : UMC_ERR_INIT;
}

Status Event::Set() {
  if (!event_) return UMC_ERR_NOT_INITIALIZED;
  event_->Set();
  return UMC_OK;
}

Status Event::Reset() {
  if (!event_) return UMC_ERR_NOT_INITIALIZED;
  event_->Reset();
  return UMC_OK;
}

Status Event::Wait(std::uint32_t timeoutMs) {
  if (!event_) return UMC_ERR_NOT_INITIALIZED;
  // Every result but WAIT_OBJECT_0, not just a timeout, becomes UMC_ERR_NOT_ENOUGH_DATA.
  return event_->Wait(timeoutMs) == WAIT_OBJECT_0 ? UMC_OK : UMC_ERR_NOT_ENOUGH_DATA;
}

}  // namespace UMC
