#pragma once
// The pieces of a remux job that are plain arithmetic: its sections by the
// split duration, its progress over the sections, the numbered output names
// a front object without its own numbering is given, and the choice between
// re-multiplexing and copying a transport stream.

#include <string>
#include <vector>

#include "platform/win/Types.h"

// One stretch of a source file; IN and OUT in 27 MHz ticks, -1 when unset.
struct RemuxSection {
  std::wstring path;
  INT64 in = -1;
  INT64 out = -1;
};

// Each source cut into sections of at most length ticks (0: no limit, one
// section per source). A source without length gives none.
std::vector<RemuxSection> MakeRemuxSections(const std::vector<RemuxSection>& sources, INT64 length);

// The job's progress in tenths of a percent with section current at value
// tenths of a percent: by the sections' lengths when all are set, else by
// their count.
INT RemuxProgress(const std::vector<RemuxSection>& sections, size_t current, INT value);

// path with "-%04d" (sequence) before its extension, when overwriting and
// the sequence is not 0; otherwise path itself.
std::wstring MakeSequencedOutputPath(const std::wstring& path, INT sequence, INT overwrite);

// What of a preset makes a transport-stream section be re-multiplexed
// rather than copied byte for byte.
struct TsRemuxReasons {
  bool audioRemoved = false;
  INT audioLevel = 0;
  bool channelMapping = false;
  bool forceRemux = false;
  bool Any() const { return audioRemoved || audioLevel != 0 || channelMapping || forceRemux; }
};
