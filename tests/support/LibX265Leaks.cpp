// Compiled into every test program that encodes HEVC: libx265 keeps a little
// memory of every encoder it has opened after the encoder is closed, which
// LeakSanitizer would report at the end of the test program.

extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libx265.so\n";
}
