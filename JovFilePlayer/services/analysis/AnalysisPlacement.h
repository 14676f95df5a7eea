#pragma once
// Where the findings of a result file land on the timeline, and the names
// their stills get. A result file may be any file: a finding before its
// movie's first frame or past its last adds nothing, and sums are taken in
// 64 bits so that no value can carry a mark elsewhere.

#include <optional>
#include <string>

#include "JovFilePlayer/services/analysis/AnalysisData.h"

struct AnalysisPlacement {
  INT frame = 0;
  // The OUT point of the finding's range, held to the movie's end; none
  // without a duration.
  std::optional<INT> out;
};

// For the movie's entry on the timeline, frames start to end (exclusive).
std::optional<AnalysisPlacement> PlaceAnalysisResult(const _ANALYSIS_RESULT& result, INT start, INT end);

// The name the stills of the file's markers start with: its display name
// when that is one plain file-name part (no separator or control character,
// no leading dot, at most 100 characters), else its tag.
std::wstring AnalysisStillBaseName(const ANALYSIS_DATA& data);
