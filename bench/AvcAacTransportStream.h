#pragma once
// The stream the muxer benchmarks start from: 300 s of 1080p25 H.264 at
// 8 Mbit/s (two B pictures, a key picture every 2 s) with a 440 Hz tone in
// 192 kbit/s AAC, as an MPEG transport stream that ffmpeg makes.

#include <string>

#include "RunFfmpeg.h"

namespace bench {

inline bool MakeAvcAacTransportStream(const std::string& path) {
  return RunFfmpeg({"-f",   "lavfi",   "-i",       "testsrc2=size=1920x1080:rate=25:duration=300",
                    "-f",   "lavfi",   "-i",       "sine=frequency=440:sample_rate=48000:duration=300",
                    "-map", "0",       "-map",     "1",
                    "-c:v", "libx264", "-preset",  "veryfast",
                    "-b:v", "8M",      "-bf",      "2",
                    "-g",   "50",      "-threads", "6",
                    "-c:a", "aac",     "-b:a",     "192k",
                    "-f",   "mpegts",  path});
}

}  // namespace bench
