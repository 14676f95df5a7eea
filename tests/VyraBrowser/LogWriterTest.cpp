/*
 * Drives the log writer made by CreateLog4cxxWriter against real files: a case sets up a temporary
 * product folder, usually writes a log4cxx configuration into it, logs through one or both
 * interfaces and reads the files back. The folder reaches the writer through the environment
 * variable VYRA_DATA_FOLDER, and configuration happens at the first logged line, not when a writer
 * is created. So the folder and its configuration have to be in place before that line.
 * Environment, umask, working folder and logger state all belong to the process, which is why the
 * test bodies run in child processes.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <latch>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "VyraBrowser/CLog4cxxWriter.h"
#include "VyraBrowser/SharedLog4cxxLogger.h"
#include "platform/com/ComPtr.h"
#include "support/TemporaryFolder.h"
#include "support/WholeFile.h"

namespace {

namespace fs = std::filesystem;
using platform::ComPtr;

// The failures of the running test, on standard error, where a death test's
// parent shows what its child wrote.
void ReportFailuresOnStandardError() {
  // current_test_info() is null outside a running test, so this may only be called from within a
  // test body.
  const testing::TestResult* result = testing::UnitTest::GetInstance()->current_test_info()->result();
  for (int i = 0; i < result->total_part_count(); ++i) {
    const testing::TestPartResult& part = result->GetTestPartResult(i);
    if (part.failed()) std::fprintf(stderr, "%s:%d: %s\n", part.file_name(), part.line_number(), part.message());
  }
}

// The writers of a process share one log4cxx logger, configured once, so
// every case runs in a process of its own; what it expects fails its exit
// code.
template <typename Body>
void InFreshProcess(Body body) {
  // The "threadsafe" style starts the test program again and runs just this test in it, instead of
  // continuing in a bare fork. Code that stands before InFreshProcess in a test therefore runs in
  // the parent and in the child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Failures recorded in the child are unknown to the parent, so they travel as exit code 1. An
  // ASSERT_ in the body returns only from the body, so the report and the exit still run. The
  // body's locals are destroyed by then, which matters because std::exit does not unwind the
  // stack. The empty pattern accepts whatever the child printed.
  EXPECT_EXIT(
      {
        body();
        ReportFailuresOnStandardError();
        std::exit(testing::Test::HasFailure() ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
}

// A temporary "<data folder>/Zarvo/Vyra Browser" that the writer uses.
class ProductFolder {
 public:
  // root_ is a member and so exists before this body runs. The variable names the root and the
  // product folder is its direct child. The "Log" folder below it is left out on purpose: tests
  // check that the writer makes it, or that it stays absent.
  ProductFolder() {
    setenv("VYRA_DATA_FOLDER", root_.Path().c_str(), 1);
    fs::create_directories(Path());
  }
  fs::path Path() const { return root_.Path() / "Vyra Browser"; }
  fs::path Log() const { return Path() / "Log" / "Vyra Browser.log"; }
  // A file the configuration names for its appender, away from the log.
  fs::path Configured() const { return root_.Path() / "Elsewhere" / "Configured.log"; }

  // A configuration with a rolling file appender "File" on "Fernhill".
  void Configure(const std::string& level, const std::string& extraParams = "",
                 const std::string& layout = "%-5p %m%n") const {
    // The stream is a temporary, so the file is complete and closed when the statement ends. The
    // arguments go into the XML unescaped and must be valid there. The default layout pads the
    // level to five characters and adds a blank: "INFO" gives "INFO  first" with two blanks,
    // "ERROR" gives "ERROR error 4" with one.
    std::ofstream(Path() / "log4cxx.xml") << R"(<?xml version="1.0" encoding="UTF-8"?>
<log4j:configuration xmlns:log4j="http://jakarta.apache.org/log4j/">
  <appender name="File" class="org.apache.log4j.rolling.RollingFileAppender">
    <param name="File" value=")" << Configured().string()
                                          << R"("/>
    <param name="Encoding" value="UTF-8"/>)"
                                          << extraParams << R"(
    <layout class="org.apache.log4j.PatternLayout">
      <param name="ConversionPattern" value=")"
                                          << layout << R"("/>
    </layout>
  </appender>
  <logger name="Fernhill">
    <level value=")" << level << R"("/>
    <appender-ref ref="File"/>
  </logger>
</log4j:configuration>
)";
  }

 private:
  TemporaryFolder root_;
};

// Uses EXPECT_EQ because the ASSERT_ macros work only in functions that return void.
ComPtr<IJovLogWriter> NewWriter() {
  ComPtr<IJovLogWriter> writer;
  EXPECT_EQ(CreateLog4cxxWriter(writer.ReleaseAndGetAddressOf()), S_OK);
  return writer;
}

// A missing file gives an empty vector rather than an error, so a comparison with the expected
// lines also fails when no log was made.
std::vector<std::string> ReadLines(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Whether this process has the file open.
bool IsOpenHere(const fs::path& file) {
  // Each entry here is a link to what the descriptor has open. The comparison is by path text, so
  // the path asked for must be absolute and free of links. An entry that cannot be read yields an
  // empty path and simply does not match.
  for (const fs::directory_entry& fd : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (fs::read_symlink(fd.path(), error) == file) return true;
  }
  return false;
}

// The mask keeps the nine read, write and execute bits, so a test can compare with an exact mode
// such as 0600.
fs::perms PermissionsOf(const fs::path& path) { return fs::status(path).permissions() & fs::perms::all; }

// A va_list can only be started inside a variadic function, so this turns plain arguments into one
// for the methods that take it. The member pointer picks the level.
LONG CallV(IJovLogWriterV* writer, LONG (IJovLogWriterV::*method)(const wchar_t*, va_list), const wchar_t* format,
           ...) {
  va_list args;
  va_start(args, format);
  const LONG result = (writer->*method)(format, args);
  va_end(args);
  return result;
}

TEST(Log4cxxWriter, FirstLineCreatesThePrivateLogInTheProductFolderWhateverFileTheConfigurationNames) {
  InFreshProcess([] {
    const ProductFolder folder;
    folder.Configure("DEBUG");
    const ComPtr<IJovLogWriter> writer = NewWriter();
    EXPECT_FALSE(fs::exists(folder.Log())) << "creating a writer configures nothing";

    EXPECT_EQ(writer->InfoLog(L"first"), 0);

    EXPECT_EQ(ReadLines(folder.Log()), std::vector<std::string>{"INFO  first"});
    EXPECT_EQ(ReadWholeFile(folder.Configured()), "") << "the configured file gets no line";
    EXPECT_EQ(PermissionsOf(folder.Log()), fs::perms::owner_read | fs::perms::owner_write);
    // The folder did not exist before the first line, so mode 0700 is what the writer itself gave
    // it.
    EXPECT_EQ(PermissionsOf(folder.Log().parent_path()), fs::perms::owner_all);
  });
}

TEST(Log4cxxWriter, AnExistingLogIsAppendedToAndMadePrivate) {
  InFreshProcess([] {
    const ProductFolder folder;
    folder.Configure("DEBUG", R"(<param name="Append" value="true"/>)");
    fs::create_directories(folder.Log().parent_path());
    std::ofstream(folder.Log()) << "earlier\n";
    // Sets mode 0644 outright, whatever the umask made of the new file, so the 0600 found below
    // can only come from the writer tightening an existing log.
    fs::permissions(folder.Log(),
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);

    // The temporary writer is released at the end of this statement. As it holds the last
    // reference, the log is already closed when it is read.
    NewWriter()->InfoLog(L"later");

    EXPECT_EQ(ReadLines(folder.Log()), (std::vector<std::string>{"earlier", "INFO  later"}));
    EXPECT_EQ(PermissionsOf(folder.Log()), fs::perms::owner_read | fs::perms::owner_write);
  });
}

TEST(Log4cxxWriter, WithoutConfigurationEveryLevelAnswersZeroAndNothingIsWritten) {
  InFreshProcess([] {
    const ProductFolder folder;
    const ComPtr<IJovLogWriter> writer = NewWriter();
    ComPtr<IJovLogWriterV> twin;
    ASSERT_EQ(writer.As(twin), S_OK);

    EXPECT_EQ(writer->InfoLog(L"%s", L"a"), 0);
    EXPECT_EQ(writer->DebugLog(L"%s", L"a"), 0);
    EXPECT_EQ(writer->WarnLog(L"%s", L"a"), 0);
    EXPECT_EQ(writer->ErrorLog(L"%s", L"a"), 0);
    EXPECT_EQ(CallV(twin.Get(), &IJovLogWriterV::ErrorLogV, L"%s", L"a"), 0);

    // The product folder was created empty and got no configuration, so a stray "Log" folder would
    // show here even without a file in it.
    EXPECT_TRUE(fs::is_empty(folder.Path())) << "no log folder, no log file";
  });
}

// log4cxx on its own would configure from a file in the working folder or
// one named by LOG4CXX_CONFIGURATION; only the product's file may decide
// where the log goes.
TEST(Log4cxxWriter, NoOtherConfigurationThanTheProductsIsRead) {
  InFreshProcess([] {
    const ProductFolder folder;
    const TemporaryFolder working;
    const fs::path stray = working.File("stray.log");
    // One file sits where log4cxx looks by default, the other is named by the variable set below.
    // Both attach the appender to the root logger at DEBUG, so events of any logger would reach
    // it, and opening the appender alone would already create stray.log.
    for (const char* name : {"log4cxx.xml", "other.xml"}) {
      std::ofstream(working.File(name)) << R"(<?xml version="1.0" encoding="UTF-8"?>
<log4j:configuration xmlns:log4j="http://jakarta.apache.org/log4j/">
  <appender name="Stray" class="org.apache.log4j.FileAppender">
    <param name="File" value=")" << stray.string()
                                        << R"("/>
    <layout class="org.apache.log4j.PatternLayout"><param name="ConversionPattern" value="%m%n"/></layout>
  </appender>
  <root><level value="DEBUG"/><appender-ref ref="Stray"/></root>
</log4j:configuration>
)";
    }
    fs::current_path(working.Path());
    setenv("LOG4CXX_CONFIGURATION", working.File("other.xml").c_str(), 1);

    NewWriter()->InfoLog(L"nowhere");

    EXPECT_FALSE(fs::exists(stray));
    EXPECT_TRUE(fs::is_empty(folder.Path()));
  });
}

TEST(Log4cxxWriter, WithoutADataFolderNothingIsConfiguredUntilOneExists) {
  InFreshProcess([] {
    // With all three variables gone the writer finds no data folder. The line is lost, yet the
    // call still answers 0.
    unsetenv("VYRA_DATA_FOLDER");
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    const ComPtr<IJovLogWriter> writer = NewWriter();
    EXPECT_EQ(writer->InfoLog(L"lost"), 0);

    // The constructor sets VYRA_DATA_FOLDER again, and the writer made earlier now configures
    // itself. A first try without a folder must therefore not count as the one configuration of
    // the process.
    const ProductFolder folder;
    folder.Configure("DEBUG");
    EXPECT_EQ(writer->InfoLog(L"kept"), 0);
    EXPECT_EQ(ReadLines(folder.Log()), std::vector<std::string>{"INFO  kept"});
  });
}

// A level for the configuration and the exact log expected after one call at each of the four
// levels.
struct LevelCase {
  const char* configuredLevel;
  std::vector<std::string> lines;
};

class Log4cxxWriterLevel : public testing::TestWithParam<LevelCase> {};

TEST_P(Log4cxxWriterLevel, LinesBelowTheConfiguredLevelAreDropped) {
  // Runs in the child as well, which starts the same parameterised test again and so gets the same
  // case.
  const LevelCase c = GetParam();
  InFreshProcess([&c] {
    const ProductFolder folder;
    folder.Configure(c.configuredLevel);
    const ComPtr<IJovLogWriter> writer = NewWriter();
    writer->DebugLog(L"debug %d", 1);
    writer->InfoLog(L"info %d", 2);
    writer->WarnLog(L"warn %d", 3);
    writer->ErrorLog(L"error %d", 4);
    EXPECT_EQ(ReadLines(folder.Log()), c.lines);
  });
}

// The level becomes the last part of the test's name, so each must be unique and consist of
// letters, digits or underscores only.
INSTANTIATE_TEST_SUITE_P(
    Levels, Log4cxxWriterLevel,
    testing::Values(LevelCase{"DEBUG", {"DEBUG debug 1", "INFO  info 2", "WARN  warn 3", "ERROR error 4"}},
                    LevelCase{"INFO", {"INFO  info 2", "WARN  warn 3", "ERROR error 4"}},
                    LevelCase{"ERROR", {"ERROR error 4"}}),
    [](const testing::TestParamInfo<LevelCase>& level) { return std::string(level.param.configuredLevel); });

TEST(Log4cxxWriter, WindowsFormatsReadRightThroughBothFaces) {
  InFreshProcess([] {
    const ProductFolder folder;
    folder.Configure("DEBUG");
    const ComPtr<IJovLogWriter> writer = NewWriter();
    ComPtr<IJovLogWriterV> twin;
    ASSERT_EQ(writer.As(twin), S_OK);

    // In a wide Windows format %s takes a wide string, %S a narrow one and %I64d a 64-bit number,
    // unlike the C library here, where %s means narrow. The number does not fit 32 bits, so
    // reading it too short would show. In the log U+00FC becomes the bytes c3 bc and U+65E5
    // becomes e6 97 a5, while the narrow text is UTF-8 already and passes unchanged.
    writer->InfoLog(L"%s|%S|%I64d|%d", L"wide \u00fc\u65e5", "narrow \xc3\xa9", -1234567890123LL, 42);
    CallV(twin.Get(), &IJovLogWriterV::WarnLogV, L"%s|%S|%I64d|%d", L"wide \u00fc\u65e5", "narrow \xc3\xa9",
          -1234567890123LL, 42);
    // An empty text is still an event: it gives a line with just the padded level and the blank.
    writer->InfoLog(L"");

    EXPECT_EQ(
        ReadLines(folder.Log()),
        (std::vector<std::string>{"INFO  wide \xc3\xbc\xe6\x97\xa5|narrow \xc3\xa9|-1234567890123|42",
                                  "WARN  wide \xc3\xbc\xe6\x97\xa5|narrow \xc3\xa9|-1234567890123|42", "INFO  "}));
  });
}

// The log shows where a line was written from as the writer itself, whoever
// called it.
TEST(Log4cxxWriter, EventsNameTheWritersOwnMethodAsTheirLocation) {
  InFreshProcess([] {
    const ProductFolder folder;
    // The layout prints class, method and source file ahead of the message.
    folder.Configure("DEBUG", "", "%C::%M %F %m%n");
    const ComPtr<IJovLogWriter> writer = NewWriter();
    writer->InfoLog(L"a");
    writer->ErrorLog(L"b");

    const std::vector<std::string> lines = ReadLines(folder.Log());
    ASSERT_EQ(lines.size(), 2u);
    // The test calls InfoLog but the location is InfoLogV, because the variadic method logs
    // through its va_list counterpart. The blank after the name rules out a longer method name,
    // and the file is checked at the end of the line since it may carry a folder in front.
    EXPECT_TRUE(lines[0].starts_with("CLog4cxxWriter::InfoLogV ")) << lines[0];
    EXPECT_TRUE(lines[0].ends_with("CLog4cxxWriter.cpp a")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("CLog4cxxWriter::ErrorLogV ")) << lines[1];
  });
}

// Threads that all make their first call at once also race for the
// configuration; a second configuration would drop or double lines.
TEST(Log4cxxWriter, SixteenThreadsWriteExactlyTheirLinesWhole) {
  InFreshProcess([] {
    const ProductFolder folder;
    folder.Configure("DEBUG");
    const ComPtr<IJovLogWriter> writer = NewWriter();
    constexpr int kThreads = 16;
    constexpr int kLines = 1000;
    // Holds the threads until all sixteen have arrived, so that their first calls, and with them
    // the configuration, really collide.
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        start.arrive_and_wait();
        for (int i = 0; i < kLines; ++i) writer->InfoLog(L"thread %02d line %04d %s", t, i, L"--------------------");
      });
    }
    for (std::thread& thread : threads) thread.join();

    const std::vector<std::string> lines = ReadLines(folder.Log());
    EXPECT_EQ(lines.size(), size_t{kThreads * kLines});
    std::set<std::string> distinct;
    for (const std::string& line : lines) {
      int t = -1, i = -1;
      std::sscanf(line.c_str(), "INFO  thread %d line %d", &t, &i);
      char whole[64];
      std::snprintf(whole, sizeof whole, "INFO  thread %02d line %04d --------------------", t, i);
      EXPECT_EQ(line, whole);
      // One damaged line is enough; going on could report thousands of failures.
      if (line != whole) break;
      distinct.insert(line);
    }
    // The line count alone would miss one line dropped and another doubled, which still adds up to
    // 16000. The set counts a doubled line once.
    EXPECT_EQ(distinct.size(), size_t{kThreads * kLines}) << "every line exactly once";
  });
}

// Configuration and every line run under the one process-wide lock, which
// callers such as the engines' logger adapter take before it.
TEST(Log4cxxWriter, ALineWaitsWhileAnotherThreadHoldsTheLoggerLock) {
  InFreshProcess([] {
    const ProductFolder folder;
    folder.Configure("DEBUG");
    const ComPtr<IJovLogWriter> writer = NewWriter();
    ComPtr<IJovLogWriterV> twin;
    ASSERT_EQ(writer.As(twin), S_OK);
    std::atomic<bool> written{false};
    // Declared outside the block because the thread can be joined only after the lock is released;
    // joining it while the lock is held would wait forever.
    std::thread other;
    {
      std::lock_guard<std::recursive_mutex> held(SharedLog4cxxLoggerLock());
      other = std::thread([&] {
        CallV(twin.Get(), &IJovLogWriterV::InfoLogV, L"waited");
        written = true;
      });
      // Gives a writer that ignores the lock time to show itself. If the thread starts late the
      // checks still hold, so a slow machine cannot make a correct writer fail.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      EXPECT_FALSE(written);
      EXPECT_FALSE(fs::exists(folder.Log())) << "not even configured yet";
    }
    other.join();
    EXPECT_EQ(ReadLines(folder.Log()), std::vector<std::string>{"INFO  waited"});
  });
}

TEST(Log4cxxWriter, ReleasingTheLastReferenceClosesTheLogForGood) {
  InFreshProcess([] {
    const ProductFolder folder;
    folder.Configure("DEBUG");
    // Plain pointers instead of ComPtr, so that each release is explicit and its returned count
    // can be checked: creation gives one reference, QueryInterface a second, and the two releases
    // answer 1 and 0.
    IJovLogWriter* writer = nullptr;
    ASSERT_EQ(CreateLog4cxxWriter(&writer), S_OK);
    IJovLogWriterV* twin = nullptr;
    ASSERT_EQ(writer->QueryInterface(platform::IidOf<IJovLogWriterV>(), reinterpret_cast<void**>(&twin)), S_OK);
    writer->InfoLog(L"open");
    ASSERT_TRUE(IsOpenHere(folder.Log()));

    EXPECT_EQ(writer->Release(), 1u) << "both faces count on one reference count";
    EXPECT_TRUE(IsOpenHere(folder.Log()));
    EXPECT_EQ(twin->Release(), 0u);
    EXPECT_FALSE(IsOpenHere(folder.Log()));

    // Closing lasts for the rest of the process: a new writer can be created and called, but its
    // line goes nowhere.
    NewWriter()->InfoLog(L"after");
    EXPECT_EQ(ReadLines(folder.Log()), std::vector<std::string>{"INFO  open"}) << "a later writer reaches no appender";
  });
}

TEST(Log4cxxWriter, BackupsNamedAfterTheConfiguredFileRollOverBesideTheLog) {
  InFreshProcess([] {
    const ProductFolder folder;
    // A logged line here is 40 bytes with its newline, so 100 lines make 4000 bytes, enough to
    // pass 1KB three times. The third rollover has to drop the oldest backup instead of making a
    // ".3".
    folder.Configure("DEBUG", R"(
    <param name="MaxFileSize" value="1KB"/>
    <param name="MaxBackupIndex" value="2"/>)");
    // The usual umask, which would leave new files readable by everyone.
    umask(022);
    const ComPtr<IJovLogWriter> writer = NewWriter();
    for (int i = 0; i < 100; ++i) writer->InfoLog(L"line %03d of a log that rolls over", i);

    const fs::path logFolder = folder.Log().parent_path();
    EXPECT_TRUE(fs::exists(logFolder / "Vyra Browser.log.1"));
    EXPECT_TRUE(fs::exists(logFolder / "Vyra Browser.log.2"));
    EXPECT_FALSE(fs::exists(logFolder / "Vyra Browser.log.3"));
    for (const char* name : {"Vyra Browser.log", "Vyra Browser.log.1", "Vyra Browser.log.2"})
      EXPECT_EQ(PermissionsOf(logFolder / name), fs::perms::owner_read | fs::perms::owner_write) << name;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.Configured().parent_path()))
      EXPECT_EQ(entry.path(), folder.Configured()) << "nothing rolls over beside the configured file";
    // The live file must hold the newest line; the older ones are in the backups.
    EXPECT_EQ(ReadLines(folder.Log()).back(), "INFO  line 099 of a log that rolls over");
  });
}

TEST(Log4cxxWriter, TheShippedConfigurationWritesTheLogAndNothingElse) {
  InFreshProcess([] {
    const ProductFolder folder;
    // SHIPPED_LOG_CONFIGURATION is a macro that must be defined when this test is compiled and
    // gives the path of the file to copy.
    fs::copy_file(SHIPPED_LOG_CONFIGURATION, folder.Path() / "log4cxx.xml");
    const ComPtr<IJovLogWriter> writer = NewWriter();
    writer->DebugLog(L"debug is below the shipped level");
    writer->InfoLog(L"%s start", L"Vyra Browser");

    const std::vector<std::string> lines = ReadLines(folder.Log());
    ASSERT_EQ(lines.size(), 1u);
    // Only the end is compared, because the shipped layout puts further text before the level.
    EXPECT_TRUE(lines[0].ends_with(" INFO  Vyra Browser start")) << lines[0];
    EXPECT_EQ(PermissionsOf(folder.Log()), fs::perms::owner_read | fs::perms::owner_write);
    std::set<fs::path> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder.Path())) files.insert(entry.path());
    // The recursive walk lists folders too, so the "Log" folder itself belongs to the expected
    // set. Any additional file or folder fails the comparison.
    EXPECT_EQ(files, (std::set<fs::path>{folder.Path() / "log4cxx.xml", folder.Log().parent_path(), folder.Log()}));
  });
}

}  // namespace
