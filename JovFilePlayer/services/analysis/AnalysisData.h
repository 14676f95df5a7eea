#pragma once
// The records of analysis results: one finding, one parsed result file and
// one folder of the timeline's movies. Results are read from files anyone
// may put beside a movie, so every value is checked where it is used.

#include <memory>
#include <string>
#include <vector>

#include "platform/win/Types.h"

// One finding of an analysis. Numbers were read as 32-bit ints, cut toward
// zero and held to the 32-bit range.
struct _ANALYSIS_RESULT {
  // Counted from the movie's first frame.
  INT eventFrame = 0;
  INT eventMsec = 0;
  std::wstring comment;
  double confidence = 0;
  // Greater than 0: the finding also marks an in/out range this long.
  INT durationFrame = 0;
  INT durationMsec = 0;
};
using ANALYSIS_RESULT_PTR = std::shared_ptr<_ANALYSIS_RESULT>;

// One result file ("<movie>.<tag>.tbtag").
struct ANALYSIS_DATA {
  std::wstring filePath;
  std::wstring tag;
  std::wstring analysisType;
  std::wstring videoPath;
  // The tag when the file names none.
  std::wstring displayName;
  std::wstring description;
  std::vector<ANALYSIS_RESULT_PTR> results;
};
using ANALYSIS_DATA_PTR = std::shared_ptr<ANALYSIS_DATA>;

// The movie files of the timeline that lie in one folder, each named once.
struct ANALYSIS_MOVIE_PATH_INFO {
  std::wstring folderPath;
  std::vector<std::wstring> fileNames;
};
using ANALYSIS_MOVIE_PATH_INFO_PTR = std::shared_ptr<ANALYSIS_MOVIE_PATH_INFO>;
using AnalysisMovieList = std::vector<ANALYSIS_MOVIE_PATH_INFO_PTR>;

// Posted by the workers of the loading and run dialogs to their dialog:
// progress (wParam the position) and the end of the work.
constexpr UINT WM_ANALYSIS_PROGRESS = 0x9001;
constexpr UINT WM_ANALYSIS_FINISHED = 0x9002;
