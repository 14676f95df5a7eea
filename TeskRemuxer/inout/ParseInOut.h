#pragma once
// IN and OUT (27 MHz ticks from the source's start, -1 when not given, with
// their margins) turned into the start and stop time of a run on the
// source's own time line, with the warnings of each rule.

#include <cstdint>

#include "TeskRemuxer/engine/RemuxEngineSettings.h"
#include "common/log/TeskLog.h"

struct RemuxRange {
  std::int64_t start;
  std::int64_t stop;
  // The stop is OUT's: nothing shown from it on belongs to the run.
  bool cut = false;
  // The start is IN's, after the stream's begin: what is shown before it
  // does not belong to the run.
  bool fromIn = false;
};

// Over a stream that begins at begin and ends at end: a start that does not
// lie before the stop takes the whole stream.
RemuxRange ParseInOutFromBegin(const CTeskLog& log, const RemuxEngineSettings& settings, std::int64_t begin,
                               std::int64_t end);

// How the duration-based form writes its closing line: the duration in
// seconds or in ticks.
enum class DurationText { Seconds, Ticks };

// Over a stream of the given duration that begins at 0, with the same rule
// for a start that does not lie before the stop.
RemuxRange ParseInOutOverDuration(const CTeskLog& log, const RemuxEngineSettings& settings, std::int64_t duration,
                                  DurationText text);
