// A stand-alone player for the launcher's tests: writes its command line as
// the system shows it to every user (/proc/self/cmdline), then what came on
// its standard input, into the file the environment names; beside it, in
// "<file>.environment", its environment and the targets of the descriptors
// it was started with, one a line.

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

extern char** environ;

namespace {

void WriteInheritance(const std::string& path) {
  std::string lines;
  for (char** entry = environ; *entry; ++entry) lines += std::string(*entry) + '\n';
  if (DIR* folder = opendir("/proc/self/fd")) {
    while (const dirent* entry = readdir(folder)) {
      const std::string name = entry->d_name;
      if (name == "." || name == ".." || std::atoi(name.c_str()) == dirfd(folder)) continue;
      char target[4096] = {};
      const ssize_t length = readlink(("/proc/self/fd/" + name).c_str(), target, sizeof target - 1);
      lines += "fd " + name + ' ' + std::string(target, length > 0 ? static_cast<std::size_t>(length) : 0) + '\n';
    }
    closedir(folder);
  }
  std::ofstream(path, std::ios::binary) << lines;
}

}  // namespace

int main() {
  const char* record = std::getenv("VYRA_TEST_PLAYER_RECORD");
  if (!record) return 2;
  // Before the recorder opens anything of its own.
  WriteInheritance(std::string(record) + ".environment");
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
