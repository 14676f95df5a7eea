// An outside program for the export's tests (the smart renderer, the
// content installer): writes its command line as every user of the system
// sees it (/proc/self/cmdline, arguments ending in a zero byte each), then
// "--input--" and what came on its standard input, into the file that
// VYRA_TEST_PROGRAM_RECORD names; then exits with VYRA_TEST_PROGRAM_EXIT
// (0 by default), or hangs when VYRA_TEST_PROGRAM_HANG is "1".

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

int main() {
  const char* record = std::getenv("VYRA_TEST_PROGRAM_RECORD");
  if (!record) return 2;
  std::ifstream commandLine("/proc/self/cmdline", std::ios::binary);
  std::stringstream arguments;
  arguments << commandLine.rdbuf();
  const std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  const std::string temporary = std::string(record) + ".part";
  {
    std::ofstream out(temporary, std::ios::binary);
    out << arguments.str() << "--input--\n" << input;
  }
  if (std::rename(temporary.c_str(), record) != 0) return 1;
  if (const char* hang = std::getenv("VYRA_TEST_PROGRAM_HANG"); hang && std::strcmp(hang, "1") == 0)
    for (;;) ::pause();
  const char* exitCode = std::getenv("VYRA_TEST_PROGRAM_EXIT");
  return exitCode ? std::atoi(exitCode) : 0;
}
