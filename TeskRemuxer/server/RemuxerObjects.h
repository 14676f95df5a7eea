#pragma once
// The objects the server's class factory makes, by the interface asked for:
// the MP4 remuxer (also for IUnknown), the transport-stream remuxer, the
// partial copier and the generic copier, each with the engines it can make.
// Any other interface, and an object that cannot be made: E_NOINTERFACE
// with a null out.

#include "platform/com/Unknown.h"

[[nodiscard]] HRESULT CreateRemuxerObject(REFIID iid, void** out);
