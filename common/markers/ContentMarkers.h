#pragma once
// The clip markers of a content description file, read through the content
// parser's objects. With a timeline player a marker linked to a movie is
// placed on the player's timeline through the file of its track that holds
// the movie (and section); without one (the still viewer) markers stand on
// a 30000/1001 grid, placed by their time from the content's start or by
// their offset when linked to no movie.

#include <string>
#include <vector>

#include "JovMarkerManager.h"
#include "RovaTimeLineFilePlayer.h"
#include "common/log/JovLog.h"

namespace ContentParserMarkerHelper {

// Empties markers, then fills it. E_FAIL for a content without channels.
// player may be null; recordStart27MHz is the distance of the timeline's
// frame 0 from the recording's start.
[[nodiscard]] HRESULT LoadFromContentParser(const CJovLog& log, IPaxContentParser* content,
                                            const std::wstring& contentPath, IRovaTimeLineFilePlayer* player,
                                            INT64 recordStart27MHz, std::vector<JOV_UI_STATE_MARKER_INFO_PTR>& markers);

}  // namespace ContentParserMarkerHelper
