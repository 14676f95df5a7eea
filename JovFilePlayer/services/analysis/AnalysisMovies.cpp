/*
 * Turns the timeline's tracks into a flat list of movie entries and derives two views from it: the
 * places of one movie, and the movies grouped by folder. TimelineMovieEntries is the one function
 * that talks to the player; the other two call it afresh each time, so their results are snapshots
 * that later timeline edits do not change.
 */
#include "JovFilePlayer/services/analysis/AnalysisMovies.h"

#include <algorithm>

#include "JovFilePlayer/services/analysis/AnalysisFileNames.h"

std::vector<AnalysisMovieEntry> TimelineMovieEntries(IRovaTimeLineFilePlayer* player) {
  std::vector<AnalysisMovieEntry> entries;
  INT tracks = 0;
  // A null player or a failed track count gives an empty list, the same as an empty timeline.
  if (!player || FAILED(player->GetTrackCount(&tracks))) return entries;
  for (INT track = 0; track < tracks; ++track) {
    INT files = 0;
    // A track or file that fails is skipped alone, and the rest is still listed.
    if (FAILED(player->GetFileCount(track, &files))) continue;
    for (INT file = 0; file < files; ++file) {
      AnalysisMovieEntry entry;
      entry.track = track;
      const wchar_t* path = nullptr;
      if (FAILED(player->GetFileInfo(track, file, &entry.start, &entry.end, entry.reader.ReleaseAndGetAddressOf(),
                                     nullptr)) ||
          !entry.reader || FAILED(entry.reader->GetPath(&path)) || !path || !*path)
        continue;
      entry.path = path;
      entries.push_back(std::move(entry));
    }
  }
  return entries;
}

std::vector<AnalysisMovieEntry> TimelineEntriesOf(IRovaTimeLineFilePlayer* player, const std::wstring& moviePath) {
  std::vector<AnalysisMovieEntry> entries = TimelineMovieEntries(player);
  std::erase_if(entries, [&](const AnalysisMovieEntry& entry) { return !EqualsIgnoringCase(entry.path, moviePath); });
  return entries;
}

HRESULT CollectAnalysisMovies(IRovaTimeLineFilePlayer* player, AnalysisMovieList& movies, INT& count) {
  movies.clear();
  count = 0;
  for (const AnalysisMovieEntry& entry : TimelineMovieEntries(player)) {
    const std::size_t slash = entry.path.rfind(L'/');
    // "/v/a.mp4" gives the folder "/v", but "/a.mp4" keeps its slash and gives "/", as an empty
    // folder would no longer mean the root.
    const std::wstring folder = slash == std::wstring::npos ? L"" : entry.path.substr(0, slash == 0 ? 1 : slash);
    const std::wstring name = slash == std::wstring::npos ? entry.path : entry.path.substr(slash + 1);
    auto known = std::find_if(movies.begin(), movies.end(),
                              [&](const auto& listed) { return EqualsIgnoringCase(listed->folderPath, folder); });
    if (known == movies.end()) {
      movies.push_back(std::make_shared<ANALYSIS_MOVIE_PATH_INFO>(ANALYSIS_MOVIE_PATH_INFO{folder, {}}));
      // push_back may move the list's storage, so the iterator is taken anew.
      known = std::prev(movies.end());
    }
    auto& names = (*known)->fileNames;
    // A movie used in several places on the timeline is listed and counted once.
    if (std::none_of(names.begin(), names.end(),
                     [&](const auto& listed) { return EqualsIgnoringCase(listed, name); })) {
      names.push_back(name);
      ++count;
    }
  }
  return S_OK;
}
