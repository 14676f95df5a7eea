/*
 * Gathers the clip comment and the user markers of each timeline movie and writes them as one JSON
 * file per movie. SaveAnalysisCommentFiles groups the timeline's entries by path, the helpers turn
 * each group into a list of comments, and WriteAnalysisCommentFile builds the whole text before it
 * replaces the file. A failure for one movie does not stop the others.
 */
#include "JovFilePlayer/services/analysis/AnalysisCommentFile.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cwchar>
#include <limits>
#include <nlohmann/json.hpp>

#include "JovFilePlayer/services/analysis/AnalysisFileNames.h"
#include "JovFilePlayer/services/analysis/AnalysisMovies.h"
#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "RovaVideoInfo.h"
#include "common/files/FileAccess.h"
#include "common/log/JovLog.h"
#include "common/log/UrlForLog.h"
#include "platform/text/Utf.h"

namespace {

using Json = nlohmann::json;

constexpr UINT kStringCommentDescription = 367;

// The movie's rate from its reader; 0/0 when it has no video.
void MovieRate(IRovaFileReader* reader, INT& numerator, INT& denominator) {
  // Cleared first, so that each early return leaves 0/0, for which MillisecondsOf gives 0.
  numerator = denominator = 0;
  platform::ComPtr<IRovaVideoInfo> format;
  if (!reader || FAILED(reader->GetVideoInfo(format.ReleaseAndGetAddressOf())) || !format) return;
  numerator = RovaPairFirst(format->GetFrameRate());
  denominator = RovaPairSecond(format->GetFrameRate());
}

INT MillisecondsOf(INT frame, INT numerator, INT denominator) {
  if (numerator <= 0 || denominator <= 0) return 0;
  // Frame 100 at 30000/1001 gives 3336.67, cut to 3336. The product is formed in double because
  // frame * 1000 can exceed an INT.
  const double milliseconds = std::trunc(frame * 1000.0 * denominator / numerator);
  // Clamped before the cast, as converting a double outside the INT range is undefined.
  return static_cast<INT>(std::clamp(milliseconds, 0.0, static_cast<double>(std::numeric_limits<INT>::max())));
}

// The user markers of the current preset on the entry's track and frames.
void AddMarkerEntries(const CJovLog& log, const AnalysisMovieEntry& entry, IJovMarkerManager* markers,
                      std::vector<ANALYSIS_COMMENT_ENTRY>& entries) {
  INT numerator = 0;
  INT denominator = 0;
  MovieRate(entry.reader.Get(), numerator, denominator);
  const INT count = markers ? markers->GetMarkerCount() : 0;
  for (INT i = 0; i < count; ++i) {
    JOV_UI_STATE_MARKER_INFO_PTR marker;
    if (FAILED(markers->GetMarker(i, marker)) || !marker) continue;
    // The end is exclusive: for a place from 500 to 800, a marker at 799 is taken and one at 800
    // is not.
    if (marker->markerType != JOV_MARKER_TYPE_USER || marker->trackNo != entry.track ||
        marker->markerFrame < entry.start || marker->markerFrame >= entry.end)
      continue;
    ANALYSIS_COMMENT_ENTRY added;
    // The time below is derived from this relative frame, so both count from the same start:
    // marker 520 in a place starting at 500 becomes frame 20.
    added.eventFrame = marker->markerFrame - entry.start;
    added.eventMsec = MillisecondsOf(added.eventFrame, numerator, denominator);
    added.comment = marker->comment;
    log.Info(L"marker index : %d, frame : %d, msec : %d, comment length : %d", i, added.eventFrame, added.eventMsec,
             static_cast<INT>(added.comment.size()));
    entries.push_back(std::move(added));
  }
}

// The comment file of one movie with the entries of all its places.
void SaveAnalysisCommentFile(const CJovLog& log, const std::vector<AnalysisMovieEntry>& places,
                             IJovMarkerManager* markers, IServerApiClipComment* clipComment) {
  std::vector<ANALYSIS_COMMENT_ENTRY> entries;
  std::wstring comment;
  // Added once per movie, before the loop over its places, so it leads the file at frame 0 and is
  // not repeated for each place. A failed or empty query just leaves it out.
  if (clipComment && SUCCEEDED(clipComment->GetClipComment(&comment)) && !comment.empty()) {
    log.Info(L"clip comment length : %d", static_cast<INT>(comment.size()));
    entries.push_back({0, 0, comment});
  }
  for (const AnalysisMovieEntry& place : places) {
    // Out is logged as the last frame included, hence the - 1.
    log.Info(L"save analysis comment file. movie file : %s, track : %d, In : %d, Out : %d",
             PathForLog(place.path.c_str()).c_str(), place.track, place.start, place.end - 1);
    AddMarkerEntries(log, place, markers, entries);
  }
  (void)WriteAnalysisCommentFile(log.Get(), places.front().path, entries);  // errors are only logged
}

}  // namespace

HRESULT SaveAnalysisCommentFiles(IJovLogWriter* log, IRovaTimeLineFilePlayer* player, IJovMarkerManager* markers,
                                 IServerApi* server) {
  const CJovLog logger(log);
  const auto clipComment = platform::QueryAs<IServerApiClipComment>(server);
  std::vector<std::vector<AnalysisMovieEntry>> movies;
  for (AnalysisMovieEntry& entry : TimelineMovieEntries(player)) {
    // Places must be grouped before writing, because each write replaces the whole file and would
    // otherwise keep only the last place's comments. Paths differing only in case count as one
    // movie, and the first spelling names the file. A group is created with its first entry, so
    // front() is valid on each.
    auto movie = std::find_if(movies.begin(), movies.end(),
                              [&](const auto& places) { return EqualsIgnoringCase(places.front().path, entry.path); });
    if (movie == movies.end())
      movies.push_back({std::move(entry)});
    else
      movie->push_back(std::move(entry));
  }
  for (const auto& places : movies) SaveAnalysisCommentFile(logger, places, markers, clipComment.Get());
  return 0;
}

HRESULT WriteAnalysisCommentFile(IJovLogWriter* log, const std::wstring& moviePath,
                                 const std::vector<ANALYSIS_COMMENT_ENTRY>& entries) {
  const CJovLog logger(log);
  const std::wstring path = MakeAnalysisCommentFilePath(moviePath);
  std::string text;
  // dump() throws on text that is not valid UTF-8. Nothing has been written by then, so an
  // existing file stays untouched.
  try {
    Json results = Json::array();
    for (const ANALYSIS_COMMENT_ENTRY& entry : entries)
      results.push_back({{"comment", platform::WideToUtf8(entry.comment)},
                         {"eventFrame", entry.eventFrame},
                         {"eventMsec", entry.eventMsec}});
    const Json document = {{"analysisType", "tbtag"},
                           {"description", platform::WideToUtf8(LoadPlayerString(kStringCommentDescription))},
                           {"displayName", "User comment"},
                           {"results", std::move(results)},
                           {"videoPath", platform::WideToUtf8(moviePath)}};
    // Line breaks within comments are escaped by dump(), so the '\n' characters found here are
    // only those between JSON lines, and adding '\r' does not alter a comment.
    for (const char c : document.dump(2)) {
      if (c == '\n') text += '\r';
      text += c;
    }
    text += "\r\n";
  } catch (const Json::exception& error) {
    logger.Error(L"json create error : %S", error.what());
    return E_FAIL;
  }
  if (const int error = WriteFileReplacing(path, text); error != 0) {
    // The error code only selects the log text, telling a full or failing disk from other causes;
    // both cases return E_FAIL.
    if (error == ENOSPC || error == EIO || error == EFBIG || error == EDQUOT)
      logger.Error(L"Error occurred while writing to file. file : %s", PathForLog(path.c_str()).c_str());
    else
      logger.Error(L"Could not open file for writing. file : %s", PathForLog(path.c_str()).c_str());
    return E_FAIL;
  }
  return S_OK;
}
