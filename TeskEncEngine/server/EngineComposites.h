#pragma once
// What the engine's class factory makes: the composite encoder of the
// output format the interface names, tried in the server's table order
// (IUnknown is the first row, HEVC + AAC in MP4). An interface in no row,
// or a composite that cannot be made: E_NOINTERFACE with a null out.

#include "TeskEncEngine/parts/EncodeParts.h"
#include "platform/com/Unknown.h"

[[nodiscard]] HRESULT CreateEngineComposite(REFIID iid, void** out, const EncodeParts& parts);

// Over the parts of this build; the server's creation function.
[[nodiscard]] HRESULT CreateEngineObject(REFIID iid, void** out);
