#pragma once
// The mux-only rows of EngineContainersBench: the same encoded packets
// written into a transport stream, a program stream, a fast-start MP4 and a
// WebM file in /dev/shm by the engine's multiplexers and by libavformat's
// muxer of that container called directly, in alternating rounds. Figures
// in MB of packets a second, medians with their spread.

#include "AlternatingRounds.h"

// Prints one row a container, the median of rounds alternating rounds;
// false when a run failed.
bool RunMuxOnlyRows(const bench::RoundsTable& table, int rounds, double target);
