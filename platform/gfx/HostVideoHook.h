#pragma once
// The host Direct3D 11 device and its immediate context live in the base
// library, which cannot hold the video processor (it needs libswscale and
// libyuv). The graphics library puts a maker in place that answers the
// video interfaces for them; until then they answer none.

#include "platform/com/Unknown.h"

namespace platform {

// Answers iid for owner (a host device or immediate context) with a new
// object, or E_NOINTERFACE.
using HostVideoMaker = HRESULT (*)(IUnknown* owner, REFIID iid, void** out);

void SetHostVideoMaker(HostVideoMaker maker);

// E_NOINTERFACE while no maker is in place.
[[nodiscard]] HRESULT MakeHostVideoInterface(IUnknown* owner, REFIID iid, void** out);

}  // namespace platform
