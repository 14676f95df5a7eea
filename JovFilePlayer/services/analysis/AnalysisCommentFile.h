#pragma once
// The player's own comment file beside each movie
// ("<movie>.browsercomment.tbtag"): the clip's comment and the user
// markers' comments in the result file format, so that other programs read
// them as they read analysis results. A movie placed on several tracks or
// several times gets one file with the entries of all its places. Comments
// are patient text: the log holds their lengths only.

#include <string>
#include <vector>

#include "JovLogWriter.h"
#include "JovMarkerManager.h"
#include "RovaTimeLineFilePlayer.h"
#include "ServerApi.h"
#include "platform/com/Result.h"

struct ANALYSIS_COMMENT_ENTRY {
  // Counted from the movie's first frame.
  INT eventFrame = 0;
  INT eventMsec = 0;
  std::wstring comment;
};

// Writes the comment file of every movie of the timeline; the clip's
// comment comes from the server when it offers it. Errors are only logged;
// returns 0. log and server may be null.
HRESULT SaveAnalysisCommentFiles(IJovLogWriter* log, IRovaTimeLineFilePlayer* player, IJovMarkerManager* markers,
                                 IServerApi* server);
// Replaces the movie's comment file by one with the entries in their order:
// sorted keys, two blanks of indent, CR LF line ends, written beside the
// file and renamed over it.
[[nodiscard]] HRESULT WriteAnalysisCommentFile(IJovLogWriter* log, const std::wstring& moviePath,
                                               const std::vector<ANALYSIS_COMMENT_ENTRY>& entries);
