// Writes 8 threads x 10,000 Info lines through the application log writer and
// the same number straight through log4cxx into an appender of the same kind,
// in 5 rounds that take turns, the side that goes first changing from round
// to round. Prints each side's median time per line with the spread of its
// rounds. The writer adds the wide formatting, the UTF-8 conversion and its
// process-wide lock on top of log4cxx.

#include <stdlib.h>

#include <log4cxx/logger.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "AlternatingRounds.h"
#include "BenchTable.h"
#include "VyraBrowser/CLog4cxxWriter.h"
#include "platform/com/ComPtr.h"

namespace {

namespace fs = std::filesystem;

constexpr int kThreads = 8;
constexpr int kLinesPerThread = 10000;
constexpr int kRounds = 5;

// Two rolling file appenders with the same layout: "File" on the writer's
// logger, "PeerFile" on a logger of its own.
void WriteConfiguration(const fs::path& productFolder) {
  // std::ofstream creates no folders, so the product folder has to exist before the file is
  // opened.
  fs::create_directories(productFolder);
  const std::string appenders[][2] = {{"File", "writer.log"}, {"PeerFile", "peer.log"}};
  std::ofstream out(productFolder / "log4cxx.xml");
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<log4j:configuration xmlns:log4j=\"http://jakarta.apache.org/log4j/\">\n";
  for (const auto& [name, file] : appenders) {
    // At well under 1 KB a line, 80,000 lines stay far below the 1GB limit, so no rollover splits
    // the output and one file can be counted whole.
    out << "  <appender name=\"" << name << "\" class=\"org.apache.log4j.rolling.RollingFileAppender\">\n"
        << "    <param name=\"File\" value=\"" << (productFolder / file).string() << "\"/>\n"
        << "    <param name=\"Encoding\" value=\"UTF-8\"/>\n"
        << "    <param name=\"MaxFileSize\" value=\"1GB\"/>\n"
        << "    <param name=\"MaxBackupIndex\" value=\"1\"/>\n"
        << "    <layout class=\"org.apache.log4j.PatternLayout\">\n"
        << "      <param name=\"ConversionPattern\" value=\"%d [%t] %-5p %m%n\"/>\n"
        << "    </layout>\n"
        << "  </appender>\n";
  }
  // With additivity off, an event stops at its own logger's appender; otherwise appenders further
  // up the logger tree would write the line again and add to its cost.
  out << "  <logger name=\"Fernhill\" additivity=\"false\"><level value=\"INFO\"/>"
         "<appender-ref ref=\"File\"/></logger>\n"
         "  <logger name=\"Peer\" additivity=\"false\"><level value=\"INFO\"/>"
         "<appender-ref ref=\"PeerFile\"/></logger>\n"
         "</log4j:configuration>\n";
}

// Microseconds per line of kThreads threads that each call
// writeLine(thread, line) kLinesPerThread times, all starting together.
double MicrosecondsPerLine(const std::function<void(int, int)>& writeLine) {
  std::latch start(kThreads + 1);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int i = 0; i < kLinesPerThread; ++i) writeLine(t, i);
    });
  }
  const auto begin = std::chrono::steady_clock::now();
  start.arrive_and_wait();
  for (std::thread& thread : threads) thread.join();
  const std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - begin;
  return elapsed.count() / (kThreads * kLinesPerThread);
}

// A file that can't be opened counts as 0 lines.
size_t CountLines(const fs::path& file) {
  std::ifstream in(file);
  size_t lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
}

}  // namespace

int main() {
  std::string pattern = (fs::temp_directory_path() / "vyra-bench-XXXXXX").string();
  if (!mkdtemp(pattern.data())) return 1;
  const fs::path root = pattern;
  setenv("VYRA_DATA_FOLDER", root.c_str(), 1);
  const fs::path productFolder = root / "Vyra Browser";
  WriteConfiguration(productFolder);

  platform::ComPtr<IJovLogWriter> writer;
  if (FAILED(CreateLog4cxxWriter(writer.ReleaseAndGetAddressOf()))) return 1;
  writer->InfoLog(L"configured");
  const log4cxx::LoggerPtr peer = log4cxx::Logger::getLogger("Peer");

  const bench::Rounds rounds = bench::Alternate(
      kRounds,
      [&] {
        return MicrosecondsPerLine([&](int t, int i) {
          writer->InfoLog(L"bench line %d of thread %d: %s", i, t, L"an ordinary log message");
        });
      },
      [&] {
        return MicrosecondsPerLine([&](int t, int i) {
          LOG4CXX_INFO(peer, "bench line " << i << " of thread " << t << ": "
                                           << "an ordinary log message");
        });
      });

  const size_t expected = size_t{kRounds} * kThreads * kLinesPerThread;
  const size_t ourLines = CountLines(productFolder / "Log" / "Vyra Browser.log") - 1;
  const size_t theirLines = CountLines(productFolder / "peer.log");
  writer = nullptr;
  fs::remove_all(root);
  if (ourLines != expected || theirLines != expected) {
    std::fprintf(stderr, "lines written: writer %zu, log4cxx %zu, expected %zu each\n", ourLines, theirLines, expected);
    return 1;
  }

  std::printf("log writer, %d threads x %d Info lines a round\n", kThreads, kLinesPerThread);
  const bench::RoundsTable table("us", kRounds, 22);
  table.Row("one line", rounds, "log4cxx called directly, same appender");
  return 0;
}
