/*
 * Checks the helpers that turn facts about the machine into log text, first the plain conversions
 * and then the functions that write lines. The latter get a recording log, whose kept lines are
 * compared afterwards.
 */
#include <gtest/gtest.h>

#include "VyraBrowser/StartupEnvironmentLog.h"
#include "support/RecordingLogWriter.h"

namespace {

using Level = RecordingLogWriter::Level;

TEST(StartupEnvironmentLog, NamesTheProcessorArchitecture) {
  EXPECT_STREQ(ProcessorArchitectureName("x86_64"), L"x64");
  EXPECT_STREQ(ProcessorArchitectureName("i686"), L"x86");
  EXPECT_STREQ(ProcessorArchitectureName("ia64"), L"IA64");
  EXPECT_STREQ(ProcessorArchitectureName("aarch64"), L"Unknown");
  EXPECT_STREQ(ProcessorArchitectureName(""), L"Unknown");
}

// One byte short of a mebibyte still gives 0. In the last case 5 GiB is 5 * 1024 = 5120 MiB, and
// the extra 12345 bytes are dropped.
TEST(StartupEnvironmentLog, MemoryIsInWholeMebibytesRoundedDown) {
  EXPECT_EQ(Mebibytes(0), 0);
  EXPECT_EQ(Mebibytes((1ULL << 20) - 1), 0);
  EXPECT_EQ(Mebibytes(3ULL << 20), 3);
  EXPECT_EQ(Mebibytes((5ULL << 30) + 12345), 5120);
}

TEST(StartupEnvironmentLog, ADeviceWithoutDescriptionGivesNoLineAndTheOthersFollow) {
  auto log = RecordingLogWriter::Create();
  LogDeviceLines(log.Get(), {{L"Display", L"Card One"}, {L"Display", L""}, {L"MEDIA", L"Webcam"}});
  const auto lines = log->Lines();
  // Fatal on purpose, because the checks below index both lines.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, L"  Device : [Display] Card One");
  EXPECT_EQ(lines[1].text, L"  Device : [MEDIA] Webcam");
}

TEST(StartupEnvironmentLog, WritesTheVersionSystemAndMemoryLinesAndTheLoopbackAddress) {
  auto log = RecordingLogWriter::Create();
  EXPECT_EQ(LogVersionInformation(log.Get()), S_OK);
  LogIpAddresses(log.Get());
  // A count of exactly 1 fails for a repeated line as well as for a missing one.
  for (const wchar_t* line :
       {L"  ProductName : Vyra Browser", L"  File Version : 1.1.1.0", L"  Windows Version : ", L"  PlatformId : ",
        L"  CSDVersion : ", L"  Processor Architecture : ", L"  physical memory (total)     : ",
        L"  virtual memory (available)  : ", L"  IP Address : 127.0.0.1"})
    EXPECT_EQ(log->Count(Level::Info, line), 1) << testing::PrintToString(std::wstring(line));
}

}  // namespace
