#include "support/QtTestMain.h"

// libsmbclient keeps a talloc frame per thread that it never frees; the
// network share tests reach it through the share connector.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libtalloc.so\n";
}

int main(int argc, char** argv) { return RunQtTests(argc, argv); }
