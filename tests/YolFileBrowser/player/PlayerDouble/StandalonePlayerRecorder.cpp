// A stand-alone player for the launcher's tests: writes its command line as
// the system shows it to every user (/proc/self/cmdline), then what came on
// its standard input, into the file the environment names.

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

int main() {
  const char* record = std::getenv("VYRA_TEST_PLAYER_RECORD");
  if (!record) return 2;
  std::ifstream commandLine("/proc/self/cmdline", std::ios::binary);
  std::stringstream arguments;
  arguments << commandLine.rdbuf();
  const std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
  const std::string temporary = std::string(record) + ".part";
  {
    std::ofstream out(temporary, std::ios::binary);
    out << arguments.str() << '\n' << "--input--\n" << input;
  }
  return std::rename(temporary.c_str(), record) == 0 ? 0 : 1;
}
