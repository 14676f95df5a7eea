#pragma once
// The clip markers of a content description file, read through the content
// parser's objects, as the marker manager holds them when no timeline player
// is bound: on a 30000/1001 frame grid, placed by their time from the
// content's start or by their offset when linked to no movie.

#include <string>
#include <vector>

#include "JovMarkerManager.h"
#include "common/JovLog.h"

// Empties markers, then fills it. E_FAIL for a content without channels.
HRESULT LoadContentMarkers(const CJovLog& log, IPaxContentParser* content, const std::wstring& contentPath,
                           std::vector<JOV_UI_STATE_MARKER_INFO_PTR>& markers);
