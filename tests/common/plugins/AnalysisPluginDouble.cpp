// An analysis plug-in program for the tests: started as a plug-in is
// started ([program, movie, "/f"]), it follows a plan of one step a line,
// read from the file VYRA_TEST_PLUGIN_PLAN names, else from "<movie>.plan":
//
//   args <file>           writes its arguments to the file, one a line
//   pid <file>            writes its process id to the file
//   append <file>         adds its movie as a line to the file
//   print <text>          the text and a line feed on standard output
//   error <text>          the same on standard error
//   tail <text>           the text alone, without a line feed
//   flood <count>         that many 'x' and a line feed, in pieces
//   sleep <ms>
//   ignoreterm            SIGTERM is ignored from here on
//   spawn <file>          starts a child that sleeps 30 s, its id in the file
//   result <tag> <text>   writes the text as "<movie>.<tag>.tbtag"
//   exit <code>
//
// Without a plan it exits with code 0.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace {

void Sleep(long milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

void WriteOut(FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string movie = argc > 1 ? argv[1] : "";
  const char* named = std::getenv("VYRA_TEST_PLUGIN_PLAN");
  std::ifstream plan(named ? std::string(named) : movie + ".plan");
  for (std::string line; std::getline(plan, line);) {
    const std::size_t blank = line.find(' ');
    const std::string step = line.substr(0, blank);
    const std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
    if (step == "args") {
      std::ofstream out(rest);
      for (int i = 1; i < argc; ++i) out << argv[i] << '\n';
    } else if (step == "append") {
      std::ofstream(rest, std::ios::app) << movie << '\n';
    } else if (step == "pid") {
      std::ofstream(rest) << ::getpid() << '\n';
    } else if (step == "print") {
      WriteOut(stdout, rest + "\n");
    } else if (step == "error") {
      WriteOut(stderr, rest + "\n");
    } else if (step == "tail") {
      WriteOut(stdout, rest);
    } else if (step == "flood") {
      const long count = std::atol(rest.c_str());
      const std::string piece(1000, 'x');
      for (long written = 0; written < count; written += 1000)
        WriteOut(stdout, count - written >= 1000 ? piece : piece.substr(0, static_cast<std::size_t>(count - written)));
      WriteOut(stdout, "\n");
    } else if (step == "sleep") {
      Sleep(std::atol(rest.c_str()));
    } else if (step == "ignoreterm") {
      ::signal(SIGTERM, SIG_IGN);
    } else if (step == "spawn") {
      const pid_t child = ::fork();
      if (child == 0) {
        Sleep(30000);
        ::_exit(0);
      }
      std::ofstream(rest) << child << '\n';
    } else if (step == "result") {
      const std::size_t split = rest.find(' ');
      std::ofstream(movie + "." + rest.substr(0, split) + ".tbtag") << rest.substr(split + 1);
    } else if (step == "exit") {
      return std::atoi(rest.c_str());
    }
  }
  return 0;
}
