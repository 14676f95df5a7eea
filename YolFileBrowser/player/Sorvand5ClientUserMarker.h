#pragma once
// The user-marker exchange file between the browser and the in-process
// player: the clip's user chapters written for the player to read, and the
// player's file read back in their place. UI thread only, like the clip
// record.

#include <string>

#include "JovLogWriter.h"
#include "YolClipInfo.h"

namespace Sorvand5ClientUserMarker {

// Writes the clip's user markers into the file, grouped by track. The
// save's result, or the chapter query's failure (nothing is written).
[[nodiscard]] HRESULT DownloadUserMarker(IJovLogWriter* log, IYolClipInfo* clip, const std::wstring& path);

// Replaces the clip's user markers with the file's. The load's result,
// E_FAIL for a file whose root is not "sov5client", or the chapter query's
// failure; the clip is left as it was on every failure.
[[nodiscard]] HRESULT UploadUserMarker(IJovLogWriter* log, IYolClipInfo* clip, const std::wstring& path);

}  // namespace Sorvand5ClientUserMarker
