/*
 * Checks the adapters that give a host's log sink two faces: IRovaLogger with variable arguments
 * and IRovaLoggerV with a va_list. AdapterOver builds one over either kind of sink, VFace asks it
 * for the second face, and CallV turns plain arguments into a va_list for that face. The tests
 * compare what the fake sinks recorded and answered, then look at reference counts, identity and
 * calls from several threads at once.
 */
#include <gtest/gtest.h>

#include <latch>
#include <thread>
#include <vector>

#include "common/log/RovaLoggerHelper.h"
#include "common/log/TeskRovaLoggerHelper.h"
#include "platform/com/ComPtr.h"
#include "support/FakeLogSink.h"

namespace {

using platform::ComPtr;

// EXPECT, because ASSERT cannot be used in a function that returns a value. After a failed
// creation the test goes on with whatever the factory left in the pointer.
ComPtr<IRovaLogger> AdapterOver(IJovLogWriter* writer) {
  ComPtr<IRovaLogger> adapter;
  EXPECT_EQ(CreateRovaLoggerHelper(writer, adapter.ReleaseAndGetAddressOf()), S_OK);
  return adapter;
}

ComPtr<IRovaLogger> AdapterOver(ITeskLogger* logger) {
  ComPtr<IRovaLogger> adapter;
  EXPECT_EQ(CreateRovaLoggerHelperOverTeskLogger(logger, adapter.ReleaseAndGetAddressOf()), S_OK);
  return adapter;
}

// The returned pointer owns a reference. In VFace(adapter).Get() the temporary lives until the end
// of the whole expression, so the raw pointer stays valid during the call.
ComPtr<IRovaLoggerV> VFace(const ComPtr<IRovaLogger>& adapter) {
  ComPtr<IRovaLoggerV> face;
  EXPECT_EQ(adapter.As(face), S_OK);
  return face;
}

// Calls a va_list method of the adapter the way an engine's own logging
// helper does: with its caller's arguments.
HRESULT CallV(IRovaLoggerV* logger, HRESULT (IRovaLoggerV::*method)(const wchar_t*, va_list), const wchar_t* format,
              ...) {
  va_list args;
  va_start(args, format);
  // The result is kept in a variable because va_end has to run before the function returns.
  const HRESULT hr = (logger->*method)(format, args);
  va_end(args);
  return hr;
}

TEST(RovaLoggerHelper, EachLevelGivesTheSameLineThroughBothFaces) {
  const auto writer = FakeLogWriter::Create();
  const ComPtr<IRovaLogger> adapter = AdapterOver(writer.Get());
  const ComPtr<IRovaLoggerV> face = VFace(adapter);

  EXPECT_EQ(adapter->InfoLog(L"%s : %d", L"open", 1), S_OK);
  EXPECT_EQ(CallV(face.Get(), &IRovaLoggerV::InfoLogV, L"%s : %d", L"open", 1), S_OK);
  // In these formats %s takes a wide string and %S a narrow one, the Microsoft reading; standard
  // wprintf takes %s as narrow.
  EXPECT_EQ(adapter->DebugLog(L"%S", "narrow"), S_OK);
  EXPECT_EQ(CallV(face.Get(), &IRovaLoggerV::DebugLogV, L"%S", "narrow"), S_OK);
  // 1 << 40 is 1099511627776 and needs more than 32 bits, so a format that read only an int would
  // print another number.
  EXPECT_EQ(adapter->WarnLog(L"%I64d frames", 1LL << 40), S_OK);
  EXPECT_EQ(CallV(face.Get(), &IRovaLoggerV::WarnLogV, L"%I64d frames", 1LL << 40), S_OK);
  EXPECT_EQ(adapter->ErrorLog(L"failed : 0x%08x", 0x80004005u), S_OK);
  EXPECT_EQ(CallV(face.Get(), &IRovaLoggerV::ErrorLogV, L"failed : 0x%08x", 0x80004005u), S_OK);

  const std::vector<SinkLine> expected = {
      {SinkLevel::Info, L"open : 1"},
      {SinkLevel::Info, L"open : 1"},
      {SinkLevel::Debug, L"narrow"},
      {SinkLevel::Debug, L"narrow"},
      {SinkLevel::Warn, L"1099511627776 frames"},
      {SinkLevel::Warn, L"1099511627776 frames"},
      {SinkLevel::Error, L"failed : 0x80004005"},
      {SinkLevel::Error, L"failed : 0x80004005"},
  };
  EXPECT_EQ(writer->Lines(), expected);
}

TEST(RovaLoggerHelper, EngineFamilyAdapterAnswersWhatItsLoggerAnswers) {
  const auto logger = FakeTeskLogger::Create();
  // A success code that is neither S_OK nor S_FALSE, so an adapter answering with a fixed code
  // would be found out.
  logger->AnswerWith(0x00041234);
  const ComPtr<IRovaLogger> adapter = AdapterOver(logger.Get());

  EXPECT_EQ(adapter->WarnLog(L"%s", L"slow"), 0x00041234);
  EXPECT_EQ(CallV(VFace(adapter).Get(), &IRovaLoggerV::WarnLogV, L"%s", L"slow"), 0x00041234);
  const std::vector<SinkLine> expected = {{SinkLevel::Warn, L"slow"}, {SinkLevel::Warn, L"slow"}};
  EXPECT_EQ(logger->Lines(), expected);
}

TEST(RovaLoggerHelper, WithoutAVaListSinkEveryCallAnswersSFalse) {
  const auto writer = FakeLogWriterWithoutV::Create();
  const auto logger = FakeTeskLoggerWithoutV::Create();
  // Creation succeeds for these sinks too, as AdapterOver expects S_OK. The lack shows only in the
  // calls, and S_FALSE is a success code, so a caller testing with FAILED does not notice it.
  for (const ComPtr<IRovaLogger>& adapter : {AdapterOver(writer.Get()), AdapterOver(logger.Get())}) {
    EXPECT_EQ(adapter->InfoLog(L"a"), S_FALSE);
    EXPECT_EQ(adapter->DebugLog(L"a"), S_FALSE);
    EXPECT_EQ(adapter->WarnLog(L"a"), S_FALSE);
    EXPECT_EQ(adapter->ErrorLog(L"a"), S_FALSE);
    EXPECT_EQ(CallV(VFace(adapter).Get(), &IRovaLoggerV::ErrorLogV, L"a"), S_FALSE);
  }
  EXPECT_TRUE(writer->Lines().empty());
  EXPECT_TRUE(logger->Lines().empty());
}

// A sink is a COM object and cannot throw; what it answers, a failure too,
// is the call's answer, and the lock is let go on the way out.
TEST(RovaLoggerHelper, AFailingSinkIsAnsweredAsItAnswersAndTheLockIsLetGo) {
  const auto writer = FakeLogWriter::Create();
  writer->AnswerWith(E_FAIL);
  const ComPtr<IRovaLogger> browserAdapter = AdapterOver(writer.Get());
  EXPECT_EQ(browserAdapter->InfoLog(L"a"), E_FAIL);
  EXPECT_EQ(CallV(VFace(browserAdapter).Get(), &IRovaLoggerV::ErrorLogV, L"a"), E_FAIL);

  const auto logger = FakeTeskLogger::Create();
  logger->AnswerWith(E_FAIL);
  const ComPtr<IRovaLogger> engineAdapter = AdapterOver(logger.Get());
  EXPECT_EQ(engineAdapter->InfoLog(L"a"), E_FAIL);
  EXPECT_EQ(CallV(VFace(engineAdapter).Get(), &IRovaLoggerV::ErrorLogV, L"a"), E_FAIL);

  // The lock was released on the way out: the next call goes through.
  EXPECT_EQ(AdapterOver(FakeLogWriter::Create().Get())->InfoLog(L"after"), S_OK);
}

TEST(RovaLoggerHelper, ANullHostLoggerIsRefusedAndOutStaysUntouched) {
  // Never dereferenced, only compared. It is not null, so a factory that cleared the out pointer
  // on failure would show as well.
  IRovaLogger* const untouched = reinterpret_cast<IRovaLogger*>(0x1);
  IRovaLogger* out = untouched;
  EXPECT_EQ(CreateRovaLoggerHelper(static_cast<IJovLogWriter*>(nullptr), &out), E_FAIL);
  EXPECT_EQ(out, untouched);
  EXPECT_EQ(CreateRovaLoggerHelperOverTeskLogger(nullptr, &out), E_FAIL);
  EXPECT_EQ(out, untouched);
}

TEST(RovaLoggerHelper, LastReleaseThroughTheVaListFaceReleasesTheWriterOnce) {
  const auto writer = FakeLogWriter::Create();
  // The counts below are relative to this one, since the test's own pointer holds a reference too.
  const ULONG before = writer->References();

  IRovaLogger* adapter = nullptr;
  ASSERT_EQ(CreateRovaLoggerHelper(writer.Get(), &adapter), S_OK);
  EXPECT_EQ(writer->References(), before + 1) << "the adapter holds one reference to its sink";
  IRovaLoggerV* face = nullptr;
  ASSERT_EQ(adapter->QueryInterface(platform::IidOf<IRovaLoggerV>(), reinterpret_cast<void**>(&face)), S_OK);

  // Creation and QueryInterface gave one reference each, so the first Release leaves 1 and the
  // sink must still be held.
  EXPECT_EQ(adapter->Release(), 1u) << "both faces count on one reference count";
  EXPECT_EQ(writer->References(), before + 1);
  // The last Release comes through the other face and must still destroy the whole adapter, which
  // then gives up its reference to the writer.
  EXPECT_EQ(face->Release(), 0u);
  EXPECT_EQ(writer->References(), before);
}

TEST(RovaLoggerHelper, AdapterAnswersOnlyItsTwoFacesAndIUnknownAsTheFirst) {
  // The temporary pointer to the writer is gone after this statement, so the adapter alone keeps
  // its sink alive.
  const ComPtr<IRovaLogger> adapter = AdapterOver(FakeLogWriter::Create().Get());
  ComPtr<IUnknown> unknown;
  ASSERT_EQ(adapter.As(unknown), S_OK);
  // COM identity requires one fixed address for IUnknown. The casts to void* compare the addresses
  // themselves.
  EXPECT_EQ(static_cast<void*>(unknown.Get()), static_cast<void*>(adapter.Get()));
  ComPtr<IJovLogWriterV> notAnAdapterFace;
  EXPECT_EQ(adapter.As(notAnAdapterFace), E_NOINTERFACE);
}

// Engines log from their decode, playback and preview threads at once; one
// call's line must never be cut into by another's, also across adapters.
TEST(RovaLoggerHelper, CallsFromManyThreadsAndAdaptersNeverOverlapInTheSink) {
  OverlapDetector detector;
  const auto writer = FakeLogWriter::Create();
  const auto logger = FakeTeskLogger::Create();
  // Both sinks report to one detector, so a writer call that overlaps a logger call counts too,
  // not just two calls in the same sink.
  writer->ShareOverlapDetector(&detector);
  logger->ShareOverlapDetector(&detector);
  // Two adapters share the writer and the third has the logger, so a lock held per adapter or per
  // sink would not be enough.
  const ComPtr<IRovaLogger> adapters[] = {AdapterOver(writer.Get()), AdapterOver(writer.Get()),
                                          AdapterOver(logger.Get())};

  constexpr int kThreads = 6;
  constexpr int kLines = 200;
  // Holds every thread until the last one is ready, so that the calls really compete.
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // With six threads, 0 and 3 share the first adapter, 1 and 4 the second, 2 and 5 the third.
      // The array outlives the threads because they are joined before the test ends.
      const ComPtr<IRovaLogger>& adapter = adapters[t % 3];
      const ComPtr<IRovaLoggerV> face = VFace(adapter);
      start.arrive_and_wait();
      for (int i = 0; i < kLines; ++i) {
        if (i % 2)
          adapter->InfoLog(L"thread %d line %d", t, i);
        else
          CallV(face.Get(), &IRovaLoggerV::InfoLogV, L"thread %d line %d", t, i);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  EXPECT_EQ(detector.overlaps, 0);
  // 6 * 200 = 1200 lines in all, 800 in the writer and 400 in the logger; none may get lost.
  // Reading them needs no lock after the joins.
  EXPECT_EQ(writer->Lines().size() + logger->Lines().size(), size_t{kThreads * kLines});
}

}  // namespace
