#pragma once
// The mux-only rows of EngineContainersBench: the same encoded packets
// written into a transport stream, a program stream, a fast-start MP4 and a
// WebM file in /dev/shm by the engine's multiplexers and by libavformat's
// muxer of that container called directly. Figures in MB of packets a second.

#include "BenchTable.h"

// Prints one row a container; false when a run failed.
bool RunMuxOnlyRows(const bench::Table& table, int runs, double target);
