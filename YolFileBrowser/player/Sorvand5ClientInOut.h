#pragma once
// The in/out exchange file between the browser and the in-process player:
// the clip's six in/out sets (0 the current points, 1 to 5 the presets)
// written for the player to read, and the player's file read back into the
// clip. UI thread only, like the clip record.

#include <string>

#include <tinyxml2.h>

#include "JovLogWriter.h"
#include "YolClipAdditionalInfo.h"
#include "YolClipInfo.h"

namespace Sorvand5ClientInOut {

// Writes every set of the clip into the file. The save's result, or
// E_NOINTERFACE for a clip without in/out sets (nothing is written).
[[nodiscard]] HRESULT DownloadInOut(IJovLogWriter* log, IYolClipInfo* clip, const std::wstring& path);

// Replaces set 0 and every preset set the file carries with the file's
// points. The load's result, E_FAIL for a file whose root is not
// "sov5client", E_NOINTERFACE for a clip without in/out sets; the clip is
// left as it was on every failure.
[[nodiscard]] HRESULT UploadInOut(IJovLogWriter* log, IYolClipInfo* clip, const std::wstring& path);

}  // namespace Sorvand5ClientInOut

// Appends the "trackList" of one set to parent; nothing for an empty set.
// Returns 0.
int CreatePresetInOutList(IJovLogWriter* log, tinyxml2::XMLElement* parent, LONG set,
                          IYolClipUserMovieInOutPresetInfo* presets);

// Adds the points of the element's "trackList" to the set. 0 when a
// "trackList" was found, 1 when none was.
int ReadPresetInOutList(IJovLogWriter* log, const tinyxml2::XMLElement* element, LONG set,
                        IYolClipUserMovieInOutPresetInfo* presets);
