/*
 * Groups the interlaced orders by the field coded first, so TB goes with TT and BT with BB.
 */
#include "platform/codecsdk/engine/FieldOrder.h"

#include "platform/codecsdk/records/VideoFormat.h"

namespace platform::codecsdk {

std::uint32_t InterlaceFlagsOf(AVFieldOrder order) {
  switch (order) {
    case AV_FIELD_TT:
    case AV_FIELD_TB:
      return kMcInterlaced;
    case AV_FIELD_BB:
    case AV_FIELD_BT:
      return kMcInterlaced | kMcBottomFieldFirst;
    default:
      return 0;
  }
}

}  // namespace platform::codecsdk
