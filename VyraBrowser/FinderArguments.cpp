/*
 * Zeroes each argument that stands two places after a "-finder", keeping the vector's length.
 */
#include "VyraBrowser/FinderArguments.h"

#include <strings.h>
#include <cstring>

void BlankFinderValues(int argc, char** argv) {
  for (int i = 2; i < argc; ++i) {
    if (!argv[i] || !argv[i - 2] || ::strcasecmp(argv[i - 2], "-finder") != 0) continue;
    std::memset(argv[i], 0, std::strlen(argv[i]));
  }
}
