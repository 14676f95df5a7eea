#pragma once
// The objects of the server's one class, chosen by the interface its
// factory is asked for.

#include "platform/com/Unknown.h"

// A new empty job description for ITeskDBRegisterJobInfo, a new connection
// object for ITeskDBConnector; E_NOINTERFACE for every other interface, and
// when the object cannot be made. out is not null and is written only on
// success.
[[nodiscard]] HRESULT CreateJobRegisterObject(REFIID iid, void** out);
