#pragma once
// The main of a test program that shows windows: one QApplication on the
// offscreen platform, with a fixed font so that sizes do not depend on the
// machine, then every GoogleTest test.

int RunQtTests(int argc, char** argv);
