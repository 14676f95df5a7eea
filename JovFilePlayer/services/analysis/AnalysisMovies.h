#pragma once
// The movie files on the timeline as the analysis sees them: where each one
// lies on which track, and the list of folders with their movies that a
// plug-in run and a loading go through. Paths are compared without regard
// to letter case, as the result files' names are.

#include <string>
#include <vector>

#include "JovFilePlayer/services/analysis/AnalysisData.h"
#include "RovaTimeLineFilePlayer.h"
#include "platform/com/ComPtr.h"

// One place of a movie file on a track: frames start to end (exclusive).
struct AnalysisMovieEntry {
  INT track = 0;
  INT start = 0;
  INT end = 0;
  platform::ComPtr<IRovaFileReader> reader;
  std::wstring path;
};

// Every file of every track, track by track in file order; files whose
// reader gives no path are left out.
std::vector<AnalysisMovieEntry> TimelineMovieEntries(IRovaTimeLineFilePlayer* player);
// The entries whose path is the movie's.
std::vector<AnalysisMovieEntry> TimelineEntriesOf(IRovaTimeLineFilePlayer* player, const std::wstring& moviePath);

// The folders of the timeline's movies in the order they first appear, each
// with its movies named once; count is the number of movies. S_OK, also
// for an empty timeline.
HRESULT CollectAnalysisMovies(IRovaTimeLineFilePlayer* player, AnalysisMovieList& movies, INT& count);
