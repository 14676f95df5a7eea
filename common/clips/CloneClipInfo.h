#pragma once
// A detached copy of any clip, whichever class implements it, for the copy
// and DVD commands.

#include "YolClipInfo.h"

// Copies the source's values, movie files, chapters, presets, copy paths
// and additional information, and gives the clone copies of the medical
// and DICOM information and the source's own log writer; tag texts are not
// copied. Interfaces the source lacks contribute nothing. E_FAIL when no
// record can be made.
[[nodiscard]] HRESULT CloneClipInfo(IYolClipInfo* source, IYolClipInfo** clone);
