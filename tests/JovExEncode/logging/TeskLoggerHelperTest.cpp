/*
 * Drives the logger helper from the outside: printf-style calls go in, and a fake writer records
 * the finished lines with their levels. Most tests build a writer first, put a helper over it
 * through LoggerOver, log through one or both of the helper's faces, and then read the writer's
 * lines or the returned HRESULT. CallV supplies the va_list that the second face needs. The cases
 * cover formatting, failure answers, reference counts, the dummy logger and calls from many
 * threads at once.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "JovExEncode/logging/CTeskDummyDBLogger.h"
#include "JovExEncode/logging/CTeskLoggerHelper.h"
#include "common/log/TeskRovaLoggerHelper.h"
#include "platform/com/ComPtr.h"
#include "support/FakeLogSink.h"
#include "support/WaitFor.h"

namespace {

using platform::ComPtr;

// Uses EXPECT because a gtest ASSERT returns nothing and cannot stand in a function with a result.
// A failed creation is therefore recorded, and the test goes on with whatever pointer came back.
ComPtr<ITeskLogger> LoggerOver(IJovLogWriter* writer) {
  ComPtr<ITeskLogger> logger;
  EXPECT_EQ(CreateTeskLoggerHelper(writer, logger.ReleaseAndGetAddressOf()), S_OK);
  return logger;
}

// Turns a variadic call into one that takes a va_list. The method is a member pointer, so the same
// helper serves ITeskLoggerV and IRovaLoggerV. The result is held in a local because va_end has to
// run before the return.
template <typename Face, typename Method>
HRESULT CallV(Face* face, Method method, const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  const HRESULT hr = (face->*method)(format, args);
  va_end(args);
  return hr;
}

// The engines hand the media libraries a logger over their own: each level
// reaches the host's writer at that level through both adapters, with and
// without the va_list twins.
TEST(TeskLoggerHelperTest, EveryLevelReachesTheWriterThroughBothFacesAndTheMediaLibrariesAdapter) {
  const auto writer = FakeLogWriter::Create();
  const ComPtr<ITeskLogger> logger = LoggerOver(writer.Get());
  const auto loggerV = platform::QueryAs<ITeskLoggerV>(logger.Get());
  ASSERT_TRUE(loggerV);
  ComPtr<IRovaLogger> media;
  // Stacks the second adapter on the first, so a media line passes through media, then logger,
  // then the writer.
  ASSERT_EQ(CreateRovaLoggerHelperOverTeskLogger(logger.Get(), media.ReleaseAndGetAddressOf()), S_OK);
  const auto mediaV = platform::QueryAs<IRovaLoggerV>(media.Get());
  ASSERT_TRUE(mediaV);

  EXPECT_EQ(logger->InfoLog(L"%s %d", L"info", 1), S_OK);
  // In these wide formats %s takes a wide string and %S a narrow one, which is why this argument
  // has no L prefix.
  EXPECT_EQ(logger->DebugLog(L"%S %d", "debug", 2), S_OK);
  // 1 << 40 is 1099511627776 and its low 32 bits are all zero, so an argument cut to 32 bits would
  // print 0.
  EXPECT_EQ(logger->WarnLog(L"%I64d", 1LL << 40), S_OK);
  EXPECT_EQ(logger->ErrorLog(L"%s", L"山田"), S_OK);
  EXPECT_EQ(CallV(loggerV.Get(), &ITeskLoggerV::InfoLogV, L"v %d", 1), S_OK);
  EXPECT_EQ(CallV(loggerV.Get(), &ITeskLoggerV::DebugLogV, L"v %d", 2), S_OK);
  EXPECT_EQ(CallV(loggerV.Get(), &ITeskLoggerV::WarnLogV, L"v %d", 3), S_OK);
  EXPECT_EQ(CallV(loggerV.Get(), &ITeskLoggerV::ErrorLogV, L"v %d", 4), S_OK);
  EXPECT_EQ(media->InfoLog(L"media %d", 1), S_OK);
  EXPECT_EQ(media->DebugLog(L"media %d", 2), S_OK);
  EXPECT_EQ(media->WarnLog(L"media %d", 3), S_OK);
  EXPECT_EQ(media->ErrorLog(L"media %d", 4), S_OK);
  EXPECT_EQ(CallV(mediaV.Get(), &IRovaLoggerV::InfoLogV, L"media v %d", 1), S_OK);
  EXPECT_EQ(CallV(mediaV.Get(), &IRovaLoggerV::DebugLogV, L"media v %d", 2), S_OK);
  EXPECT_EQ(CallV(mediaV.Get(), &IRovaLoggerV::WarnLogV, L"media v %d", 3), S_OK);
  EXPECT_EQ(CallV(mediaV.Get(), &IRovaLoggerV::ErrorLogV, L"media v %d", 4), S_OK);

  // The whole list is compared in call order, so a line that is missing, doubled, moved or at the
  // wrong level fails the test.
  const std::vector<SinkLine> expected = {
      {SinkLevel::Info, L"info 1"},     {SinkLevel::Debug, L"debug 2"},   {SinkLevel::Warn, L"1099511627776"},
      {SinkLevel::Error, L"山田"},      {SinkLevel::Info, L"v 1"},        {SinkLevel::Debug, L"v 2"},
      {SinkLevel::Warn, L"v 3"},        {SinkLevel::Error, L"v 4"},       {SinkLevel::Info, L"media 1"},
      {SinkLevel::Debug, L"media 2"},   {SinkLevel::Warn, L"media 3"},    {SinkLevel::Error, L"media 4"},
      {SinkLevel::Info, L"media v 1"},  {SinkLevel::Debug, L"media v 2"}, {SinkLevel::Warn, L"media v 3"},
      {SinkLevel::Error, L"media v 4"},
  };
  EXPECT_EQ(writer->Lines(), expected);
}

// A writer is a COM object and cannot throw; its failure is the call's
// answer, and the lock is let go on the way out.
TEST(TeskLoggerHelperTest, AFailingWriterGivesItsAnswerAndLeavesTheLockFree) {
  const auto writer = FakeLogWriter::Create();
  writer->AnswerWith(E_FAIL);
  const ComPtr<ITeskLogger> logger = LoggerOver(writer.Get());
  EXPECT_EQ(logger->WarnLog(L"a"), E_FAIL);
  // The pointer returned by QueryAs is a temporary that lives until the end of this full
  // expression, long enough for CallV to use the raw face.
  EXPECT_EQ(CallV(platform::QueryAs<ITeskLoggerV>(logger.Get()).Get(), &ITeskLoggerV::ErrorLogV, L"a"), E_FAIL);

  // The lock is re-entrant, so only another thread shows that it was let go.
  const auto healthy = FakeLogWriter::Create();
  // This helper has its own healthy writer, so the E_FAIL above cannot colour the result. The call
  // can only be held up by a lock that both helpers share.
  const ComPtr<ITeskLogger> other = LoggerOver(healthy.Get());
  auto call = std::async(std::launch::async, [&] { return other->InfoLog(L"after"); });
  // The capped wait comes before get(), which would itself wait without a limit.
  ASSERT_EQ(call.wait_for(kWaitCap), std::future_status::ready);
  EXPECT_EQ(call.get(), S_OK);
}

TEST(TeskLoggerHelperTest, CreationNeedsAWriterAndAWriterWithoutTheTwinWritesNothing) {
  // A marker address that is only compared and never dereferenced. Starting from null would not
  // show whether a failed creation had cleared the output.
  ITeskLogger* const untouched = reinterpret_cast<ITeskLogger*>(0x1);
  ITeskLogger* out = untouched;
  EXPECT_EQ(CreateTeskLoggerHelper(nullptr, &out), E_FAIL);
  EXPECT_EQ(out, untouched);

  const auto writer = FakeLogWriterWithoutV::Create();
  const ComPtr<ITeskLogger> logger = LoggerOver(writer.Get());
  // S_FALSE is a success code, so a caller that tests only with SUCCEEDED does not notice that the
  // line was dropped.
  EXPECT_EQ(logger->ErrorLog(L"lost"), S_FALSE);
  EXPECT_TRUE(writer->Lines().empty());
}

TEST(TeskLoggerHelperTest, TheHelperKeepsOneReferenceToTheWriterAndAnswersOnlyItsFaces) {
  const auto writer = FakeLogWriter::Create();
  // The baseline already includes the test's own reference, so only the difference made by the
  // helper counts.
  const ULONG before = writer->References();
  {
    const ComPtr<ITeskLogger> logger = LoggerOver(writer.Get());
    EXPECT_EQ(writer->References(), before + 1);
    EXPECT_TRUE(platform::QueryAs<IUnknown>(logger.Get()));
    // IRovaLogger is reached through the separate adapter used in the first test, not by querying
    // the helper.
    EXPECT_FALSE(platform::QueryAs<IRovaLogger>(logger.Get()));
  }
  EXPECT_EQ(writer->References(), before);
}

TEST(TeskLoggerHelperTest, TheDummyDatabaseLoggerDropsEveryLine) {
  ComPtr<ITeskLogger> dummy;
  ASSERT_EQ(CreateTeskDummyDBLogger(dummy.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(dummy->InfoLog(L"%s", L"a"), S_OK);
  EXPECT_EQ(dummy->DebugLog(L"%s", L"a"), S_OK);
  EXPECT_EQ(dummy->WarnLog(L"%s", L"a"), S_OK);
  EXPECT_EQ(dummy->ErrorLog(L"%s", L"a"), S_OK);
  // Code that asks this logger for the va_list face gets an empty pointer and has to cope with it.
  EXPECT_FALSE(platform::QueryAs<ITeskLoggerV>(dummy.Get()));
}

// The coding processes log from their reader, encoder and audio threads at
// once through one helper: no line may be cut into by another.
TEST(TeskLoggerHelperTest, EightThreadsLoggingThroughOneHelperGiveWholeLines) {
  // Declared before the writer, which is given its address, so that it is destroyed after it.
  OverlapDetector detector;
  const auto writer = FakeLogWriter::Create();
  writer->ShareOverlapDetector(&detector);
  const ComPtr<ITeskLogger> logger = LoggerOver(writer.Get());
  const auto loggerV = platform::QueryAs<ITeskLoggerV>(logger.Get());

  constexpr int kThreads = 8;
  constexpr int kLines = 150;
  // Holds all eight threads until the last one arrives, so that their calls really compete.
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is copied because the loop changes it. The rest may be captured by reference, since the
    // threads are joined before those locals end.
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int i = 0; i < kLines; ++i) {
        // Odd lines take the variadic face and even ones the va_list face, so the two must exclude
        // each other as well.
        if (i % 2)
          logger->InfoLog(L"thread %d line %d", t, i);
        else
          CallV(loggerV.Get(), &ITeskLoggerV::WarnLogV, L"thread %d line %d", t, i);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  EXPECT_EQ(detector.overlaps, 0);
  const std::vector<SinkLine> lines = writer->Lines();
  ASSERT_EQ(lines.size(), std::size_t{kThreads * kLines});
  // Holds the next line number due from each thread. Lines of different threads may mix freely,
  // but each thread's own must run 0, 1, 2 up to 149.
  std::vector<int> next(kThreads, 0);
  for (const SinkLine& line : lines) {
    int thread = -1;
    int number = -1;
    ASSERT_EQ(std::swscanf(line.text.c_str(), L"thread %d line %d", &thread, &number), 2) << line.text;
    ASSERT_TRUE(thread >= 0 && thread < kThreads);
    EXPECT_EQ(number, next[static_cast<std::size_t>(thread)]++) << "each thread's lines in its order";
  }
}

}  // namespace
