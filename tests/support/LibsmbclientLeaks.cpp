// Compiled into every test program that opens SMB sessions: libsmbclient
// keeps a talloc frame per thread that it never frees, which LeakSanitizer
// would report at the end of every such test.

extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libtalloc.so\n";
}
