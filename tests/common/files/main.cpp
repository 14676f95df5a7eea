/*
 * Hands the program's arguments to RunQtTests and returns its result.
 */
#include "support/QtTestMain.h"

int main(int argc, char** argv) { return RunQtTests(argc, argv); }
