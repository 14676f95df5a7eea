/*
 * Prints one error line and flushes at once, so it is not left buffered.
 */
#include "TeskEncEngine/qsv/QsvErrorLine.h"

#include <cstdio>

void PrintQsvErrorLine(mfxStatus status, int line) {
  std::printf("\nReturn on error: error code %d,\t%s\t%d\n\n", static_cast<int>(status), "TeskEncEngine/QSVEncTask",
              line);
  std::fflush(stdout);
}
