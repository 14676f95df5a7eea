/*
 * Makes a short clip with one ffmpeg run from two generated lavfi sources, so no input file is
 * needed.
 */
#include "support/MediaFixture.h"

#include "support/RunProgram.h"

bool MakeTestMp4(const std::string& path) {
  return RunProgram({"ffmpeg",
                     "-nostdin",
                     "-loglevel",
                     "error",
                     "-y",
                     "-f",
                     "lavfi",
                     "-i",
                     "testsrc=duration=2:size=160x120:rate=25",
                     "-f",
                     "lavfi",
                     "-i",
                     "sine=frequency=440:duration=2",
                     "-c:v",
                     "mpeg4",
                     "-g",
                     "10",
                     "-c:a",
                     "aac",
                     "-shortest",
                     path})
             .exitCode == 0;
}
