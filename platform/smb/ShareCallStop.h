#pragma once
// A stop for the share calls of one thread: while a ShareCallStop lives, a
// share call of its thread gives up with ECANCELED as soon as the event is
// set, even while a server it waits for has stalled. The call it left
// behind ends on its own; what it opened is closed then.

#include "platform/smb/SmbExport.h"

namespace platform {
class Event;
}

namespace platform::smb {

class PLATFORM_SMB_API ShareCallStop {
 public:
  // The event must outlive the object.
  explicit ShareCallStop(platform::Event* stop);
  ~ShareCallStop();
  ShareCallStop(const ShareCallStop&) = delete;
  ShareCallStop& operator=(const ShareCallStop&) = delete;

 private:
  platform::Event* outer_;
};

// The stop of the calling thread, or null: for the share layer's own calls,
// and for a caller that waits for share calls it left to a thread of its
// own, so that it stops waiting too.
PLATFORM_SMB_API platform::Event* ShareCallStopOfThisThread();

}  // namespace platform::smb
