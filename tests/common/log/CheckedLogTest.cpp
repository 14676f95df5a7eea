/*
 * Checks that CRovaLog formats a line and passes it on at the level of the method called, drops it
 * without a logger, and keeps its logger alive.
 */
#include <gtest/gtest.h>

#include "common/log/RovaLog.h"
#include "support/RecordingLogger.h"

namespace {

using Level = RecordingLogger::Level;

// Pairs a level with a lambda that captures nothing, so a plain function pointer can hold it.
struct LevelCase {
  Level level;
  void (*write)(const CRovaLog&);
};

const LevelCase kLevels[] = {
    {Level::Info, [](const CRovaLog& log) { log.Info(L"line %d of %s", 7, L"seven"); }},
    {Level::Debug, [](const CRovaLog& log) { log.Debug(L"line %d of %s", 7, L"seven"); }},
    {Level::Warn, [](const CRovaLog& log) { log.Warn(L"line %d of %s", 7, L"seven"); }},
    {Level::Error, [](const CRovaLog& log) { log.Error(L"line %d of %s", 7, L"seven"); }},
};

TEST(CheckedLog, EachLevelReachesTheLoggerAtThatLevelWithItsArguments) {
  for (const LevelCase& c : kLevels) {
    const auto logger = RecordingLogger::Create();
    c.write(CRovaLog(logger.Get()));
    const std::vector<RecordingLogger::Line> expected = {{c.level, L"line 7 of seven"}};
    EXPECT_EQ(logger->Lines(), expected) << static_cast<int>(c.level);
  }
}

TEST(CheckedLog, WithoutALoggerEveryLevelIsDropped) {
  const CRovaLog log;
  EXPECT_EQ(log.Get(), nullptr);
  // There is no result to compare; the test passes if no call crashes.
  for (const LevelCase& c : kLevels) c.write(log);
}

TEST(CheckedLog, HoldsTheLoggerAfterItsCreatorLetsGo) {
  auto logger = RecordingLogger::Create();
  RecordingLogger* const raw = logger.Get();
  const CRovaLog log(raw);
  // raw owns no reference, so from here the logger lives only through the one that log took.
  logger = nullptr;
  log.Info(L"still here");
  EXPECT_EQ(raw->Texts(Level::Info), std::vector<std::wstring>{L"still here"});
}

}  // namespace
