#include "VyraBrowser/CoreDumps.h"

#include <sys/prctl.h>
#include <sys/resource.h>

void KeepSecretsOutOfCoreDumps() {
  ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  // Also when a later change of identity made the process dumpable again.
  const struct rlimit none {};
  ::setrlimit(RLIMIT_CORE, &none);
}
