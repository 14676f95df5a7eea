// The job logger writes one whole row of t_log per message, with its level,
// its job's queue id and the time, from any number of threads at once; a
// row the database refuses is E_FAIL and the driver's message goes to the
// host logger as text, never as a format.

#include "TeskDBJobRegister/logger/CDBLogger.h"

#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "JobDatabaseTest.h"
#include "platform/com/ComObject.h"
#include "platform/text/Format.h"
#include "platform/text/Utf.h"

namespace {

// Keeps the error lines a host logger is given.
class HostLog final : public platform::ComObject<ITeskLogger> {
 public:
  HRESULT InfoLog(const wchar_t*, ...) noexcept override { return S_OK; }
  HRESULT DebugLog(const wchar_t*, ...) noexcept override { return S_OK; }
  HRESULT WarnLog(const wchar_t*, ...) noexcept override { return S_OK; }
  // The line is kept after its arguments are put in, so a percent sign that came as an argument
  // survives, while one in the format itself would be read as a conversion.
  HRESULT ErrorLog(const wchar_t* format, ...) noexcept override {
    va_list args;
    va_start(args, format);
    errors.push_back(platform::FormatWideV(format, args));
    va_end(args);
    return S_OK;
  }
  std::vector<std::wstring> errors;
};

class JobLogger : public JobDatabaseTest {
 protected:
  // DebugLogV takes a va_list, which only a variadic function can build, so this wrapper starts
  // the list, passes it on and ends it after the call.
  HRESULT LogV(ITeskLoggerV& logger, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    const HRESULT hr = logger.DebugLogV(format, args);
    va_end(args);
    return hr;
  }
};

TEST_F(JobLogger, WritesEachMessageAsOneRowWithItsLevelQueueAndTime) {
  // The logger gets the address of the connection handle and, here, no host logger. The first
  // message is sent before SetQueueId and so is stored under queue 0.
  CDBLogger logger(&owner_, handle_, nullptr);
  ASSERT_EQ(logger.InfoLog(L"before any queue"), S_OK);
  ASSERT_EQ(logger.SetQueueId(77), S_OK);
  ASSERT_EQ(logger.ErrorLog(L"file %s failed: %d%%", L"/srv/山田/Müller.mp4", 42), S_OK);
  // I64 tells the formatter to read a 64-bit argument, and the cast makes the argument that wide
  // on every platform.
  ASSERT_EQ(LogV(logger, L"debug %I64d", static_cast<long long>(27000000)), S_OK);
  // The percent sign is in the argument, not in the format, and must be stored as it stands.
  ASSERT_EQ(logger.WarnLog(L"%s", L"100% sure"), S_OK);
  // Sorting by log_id gives the order of writing. The log_type values are 0 for debug, 1 for info,
  // 2 for warning and 3 for error.
  EXPECT_EQ(Query("SELECT queue_id, log_type, log_msg FROM t_log ORDER BY log_id"),
            "0|1|before any queue\n"
            "77|3|file /srv/山田/Müller.mp4 failed: 42%\n"
            "77|0|debug 27000000\n"
            "77|2|100% sure\n");
  EXPECT_EQ(Query("SELECT count(*) FROM t_log WHERE registration_date BETWEEN localtimestamp - interval '2 minutes'"
                  " AND localtimestamp + interval '2 minutes'"),
            "4\n")
      << "rows carry the time of writing";
}

TEST_F(JobLogger, StoresALongMessageWhole) {
  CDBLogger logger(&owner_, handle_, nullptr);
  std::wstring message;
  while (message.size() < 5000) message += L"Müller 山田 ";
  // The phrase has ten characters, so the loop already stops at exactly 5000; the resize keeps the
  // length right if the phrase is changed.
  message.resize(5000);
  ASSERT_EQ(logger.InfoLog(L"%s", message.c_str()), S_OK);
  // The server's length() counts characters, not bytes: the text is 5000 characters but 7500 bytes
  // in UTF-8, 15 for each phrase.
  EXPECT_EQ(Query("SELECT length(log_msg) FROM t_log"), "5000\n");
  EXPECT_EQ(Query("SELECT log_msg FROM t_log"), platform::WideToUtf8(message) + "\n");
}

TEST_F(JobLogger, ARefusedRowIsAFailureAndTheDriversTextGoesToTheHostLogger) {
  Run("DROP TABLE t_log");
  platform::ComPtr<ITeskLogger> host;
  ASSERT_EQ(platform::CreateComObject<HostLog>(host.ReleaseAndGetAddressOf(), platform::NoInit{}), S_OK);
  {
    CDBLogger logger(&owner_, handle_, host.Get());
    EXPECT_EQ(logger.InfoLog(L"lost %s", L"line"), E_FAIL);
    // A second failure on the same logger shows that the refused row did not leave it unusable,
    // and it must report its own error line.
    EXPECT_EQ(logger.InfoLog(L"still usable"), E_FAIL);
  }
  // This is a reference into the host object, so it also shows the line added by the second logger
  // below. It stays valid while host holds the object.
  const auto& errors = static_cast<HostLog*>(host.Get())->errors;
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find(L"t_log"), std::wstring::npos) << platform::WideToUtf8(errors[0]);

  // A diagnostic with a percent sign reaches the host logger as it stands.
  MakeTables();
  // An info row has log_type 1, so the check refuses it, and the server names the constraint in
  // its message. Used as a format, that name would lose its %s and %d.
  Run("ALTER TABLE t_log ADD CONSTRAINT \"refused 100%s %d\" CHECK (log_type < 0)");
  {
    CDBLogger logger(&owner_, handle_, host.Get());
    EXPECT_EQ(logger.InfoLog(L"refused"), E_FAIL);
  }
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[2].find(L"\"refused 100%s %d\""), std::wstring::npos) << platform::WideToUtf8(errors[2]);

  CDBLogger withoutHost(&owner_, handle_, nullptr);
  EXPECT_EQ(withoutHost.InfoLog(L"nowhere"), E_FAIL);
  // The address passed is valid but the handle behind it is null, which stands for a connection
  // that was never opened.
  OdbcConnectionHandle none = nullptr;
  CDBLogger disconnected(&owner_, &none, nullptr);
  EXPECT_EQ(disconnected.InfoLog(L"nowhere"), E_FAIL);
  MakeTables();
}

TEST_F(JobLogger, AnswersItsThreeFacesAndLivesOnItsOwnersCount) {
  CDBLogger logger(&owner_, handle_, nullptr);
  // With several base interfaces the casts can give different addresses. IUnknown is expected at
  // the ITeskLogger address, since COM wants one IUnknown pointer per object.
  const struct {
    IID iid;
    void* face;
  } cases[] = {
      {IID_IUnknown, static_cast<ITeskLogger*>(&logger)},
      {IID_ITeskLogger, static_cast<ITeskLogger*>(&logger)},
      {IID_ITeskLoggerV, static_cast<ITeskLoggerV*>(&logger)},
      {IID_ITeskLoggerQueueSetting, static_cast<ITeskLoggerQueueSetting*>(&logger)},
  };
  for (const auto& c : cases) {
    void* face = nullptr;
    ASSERT_EQ(logger.QueryInterface(c.iid, &face), S_OK);
    EXPECT_EQ(face, c.face);
    // The fixture's owner starts with one reference and QueryInterface adds the second. The
    // Release below takes it back to one, so each round starts from the same count.
    EXPECT_EQ(owner_.references.load(), 2u);
    static_cast<IUnknown*>(face)->Release();
  }
  // Starting from a pointer that is not null proves that a refused QueryInterface clears its
  // result.
  void* none = reinterpret_cast<void*>(0x1234);
  EXPECT_EQ(logger.QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
}

TEST_F(JobLogger, ThreadsLoggingAtOnceLoseNoRowAndMixNone) {
  constexpr int kThreads = 8;
  constexpr int kMessages = 100;
  CDBLogger logger(&owner_, handle_, nullptr);
  std::vector<std::thread> threads;
  // Each thread adds to its own element only, and the elements are read after the joins, so no
  // lock is needed.
  std::vector<int> failures(kThreads, 0);
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value because the loop changes it while earlier threads
    // run; the rest is shared by reference until the joins.
    threads.emplace_back([&, t] {
      for (int m = 0; m < kMessages; ++m)
        if (logger.WarnLog(L"thread %d message %d of 山田", t, m) != S_OK) ++failures[static_cast<std::size_t>(t)];
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[static_cast<std::size_t>(t)], 0) << t;

  std::istringstream rows(Query("SELECT log_msg FROM t_log"));
  // The threads write in no fixed order, so rows are looked up in a set. With 8 threads and 100
  // messages, 800 different texts must be there.
  std::set<std::string> seen;
  for (std::string row; std::getline(rows, row);) seen.insert(row);
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kMessages));
  for (int t = 0; t < kThreads; ++t)
    for (int m = 0; m < kMessages; ++m)
      EXPECT_TRUE(seen.count(platform::WideToUtf8(platform::FormatWide(L"thread %d message %d of 山田", t, m))))
          << t << " " << m;
}

}  // namespace
