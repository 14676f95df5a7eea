/*
 * Takes the reader from CreateRovaGenericFileReader through open, seek, read, time and close, on
 * real temporary files and on paths that must be refused. Each test makes its own reader, so no
 * open file carries over from one to the next. Where several back ends or causes could give the
 * same failure code, a recording logger shows which one was at work.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <future>
#include <string>
#include <thread>

#include "RovaTool.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Utf.h"
#include "support/RecordingLogger.h"
#include "support/TemporaryFolder.h"
#include "support/WaitFor.h"

namespace {

using platform::ComPtr;

// EXPECT_EQ records a failed creation without ending the test, so the caller goes on with the
// pointer as the factory left it.
ComPtr<IRovaGenericFileReader> MakeReader(IRovaLogger* logger = nullptr) {
  IRovaGenericFileReader* reader = nullptr;
  EXPECT_EQ(CreateRovaGenericFileReader(&reader, logger), S_OK);
  return ComPtr<IRovaGenericFileReader>::Adopt(reader);
}

// The file exists from construction to destruction, with its descriptor closed before a reader
// opens it by path. Declare it before the reader, so that the reader is destroyed first.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& content) {
    // mkstemp replaces the X characters in place, so this has to be a writable array, and path_
    // can be taken only after the call.
    char name[] = "/tmp/GenericFileReaderXXXXXX";
    const int file = mkstemp(name);
    path_ = name;
    EXPECT_EQ(write(file, content.data(), content.size()), static_cast<ssize_t>(content.size()));
    close(file);
  }
  ~TemporaryFile() { unlink(path_.c_str()); }
  std::wstring Path() const { return platform::Utf8ToWide(path_); }
  const std::string& Utf8Path() const { return path_; }

 private:
  std::string path_;
};

TEST(GenericFileReader, AnswersFromNothingOpenUntilOpened) {
  auto reader = MakeReader();
  // The two getters have no separate status: the error code comes back widened to INT64 in the
  // value that otherwise carries a position or size.
  const INT64 nothingOpen = static_cast<INT64>(E_INVALIDARG);
  EXPECT_EQ(reader->GetFilePosition(), nothingOpen);
  EXPECT_EQ(reader->GetFileSize(), nothingOpen);
  EXPECT_EQ(reader->Close(), S_FALSE);
  BYTE byte;
  UINT read = 0;
  EXPECT_EQ(reader->Read(&byte, 1, &read), E_INVALIDARG);
  EXPECT_EQ(reader->SetFilePosition(0, nullptr, FILE_BEGIN), E_INVALIDARG);
  SYSTEMTIME time;
  EXPECT_EQ(reader->GetLastModifiedTime(&time), E_INVALIDARG);
}

TEST(GenericFileReader, ChoosesTheBackEndByThePrefix) {
  struct Case {
    const wchar_t* path;
    const wchar_t* backEnd;
  } cases[] = {
      {nullptr, L"create native api file reader"},           {L"http:relative", L"create native api file reader"},
      {L"/no/such/file", L"create native api file reader"},  {L"HTTPS://127.0.0.1:1/x", L"create http file reader"},
      {L"http://127.0.0.1:1/x", L"create http file reader"},
  };
  for (const Case& c : cases) {
    auto logger = RecordingLogger::Create();
    auto reader = MakeReader(logger.Get());
    EXPECT_TRUE(FAILED(reader->Open(c.path))) << (c.path ? platform::WideToUtf8(c.path) : "null");
    EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Info, c.backEnd))
        << (c.path ? platform::WideToUtf8(c.path) : "null");
    EXPECT_EQ(reader->Close(), S_FALSE) << "a failed open leaves nothing open";
  }
}

TEST(GenericFileReader, RefusesLocalPathsThatAreNoReadableFile) {
  // A folder can be opened for reading on Linux, so a successful open call alone does not prove
  // that the path is a file.
  const std::wstring folder = platform::Utf8ToWide(testing::TempDir());
  // A device has no end: /dev/zero would read for ever.
  const wchar_t* cases[] = {nullptr, L"/no/such/file", folder.c_str(), L"/dev/zero", L"/dev/null"};
  for (const wchar_t* path : cases) {
    const std::string name = path ? platform::WideToUtf8(path) : "null";
    auto logger = RecordingLogger::Create();
    auto reader = MakeReader(logger.Get());
    EXPECT_EQ(reader->Open(path), E_FAIL) << name;
    EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Warn, L"CreateFile(GENERIC_READ) failed. ")) << name;
    EXPECT_EQ(reader->GetFileSize(), static_cast<INT64>(E_INVALIDARG)) << name << ": nothing is open";
  }
}

TEST(GenericFileReader, RefusesAFifoWithoutWaitingForAWriter) {
  TemporaryFolder folder;
  const std::string fifo = folder.File("pipe").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  auto logger = RecordingLogger::Create();
  auto reader = MakeReader(logger.Get());
  // Opening a FIFO to read normally blocks until a writer comes, so the open runs on a thread of
  // its own and the test can time it.
  std::future<HRESULT> opened =
      std::async(std::launch::async, [&] { return reader->Open(platform::Utf8ToWide(fifo).c_str()); });

  // An open that waits for a writer is given one, so that the test ends.
  const bool waited = opened.wait_for(kWaitCap) != std::future_status::ready;
  // O_NONBLOCK makes this open fail at once, not block, if no reader waits. Without a writer,
  // opened.get() below would never return.
  if (waited) close(open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  EXPECT_FALSE(waited) << "the open waited for a writer";
  EXPECT_EQ(opened.get(), E_FAIL);
  EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Warn, L"not a regular file"));
}

TEST(GenericFileReader, ReadsAndSeeksALocalFileWithAShortReadAtTheEnd) {
  const std::string content = "0123456789abcdefghij";
  TemporaryFile file(content);
  auto reader = MakeReader();
  ASSERT_EQ(reader->Open(file.Path().c_str()), S_OK);
  EXPECT_EQ(reader->GetFileSize(), 20);

  INT64 position = -1;
  // Five back from the end of 20 bytes is 15. The read of 100 then delivers the 5 bytes left and
  // still answers S_OK; the end shows only as a count of 0 in the next read.
  ASSERT_EQ(reader->SetFilePosition(-5, &position, FILE_END), S_OK);
  EXPECT_EQ(position, 15);
  BYTE bytes[100] = {};
  UINT read = 0;
  ASSERT_EQ(reader->Read(bytes, 100, &read), S_OK);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), read), "fghij");
  ASSERT_EQ(reader->Read(bytes, 100, &read), S_OK);
  EXPECT_EQ(read, 0u);

  ASSERT_EQ(reader->SetFilePosition(2, nullptr, FILE_BEGIN), S_OK);
  // Moves from the 2 just set, so 2 + 3 = 5, and the three bytes read there are "567".
  ASSERT_EQ(reader->SetFilePosition(3, &position, FILE_CURRENT), S_OK);
  EXPECT_EQ(position, 5);
  EXPECT_EQ(reader->GetFilePosition(), 5);
  ASSERT_EQ(reader->Read(bytes, 3, &read), S_OK);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), read), "567");
  EXPECT_EQ(reader->SetFilePosition(-100, nullptr, FILE_BEGIN), E_FAIL);

  EXPECT_EQ(reader->Close(), S_OK);
  EXPECT_EQ(reader->Close(), S_FALSE);
}

TEST(GenericFileReader, ReportsTheLocalModificationTimeOfAFile) {
  TemporaryFile file("x");
  struct stat status {};
  ASSERT_EQ(stat(file.Utf8Path().c_str(), &status), 0);
  // SYSTEMTIME holds the full year and counts months from 1, while tm counts years from 1900 and
  // months from 0, hence the offsets below.
  std::tm local{};
  localtime_r(&status.st_mtim.tv_sec, &local);

  auto reader = MakeReader();
  ASSERT_EQ(reader->Open(file.Path().c_str()), S_OK);
  SYSTEMTIME time{};
  ASSERT_EQ(reader->GetLastModifiedTime(&time), S_OK);
  EXPECT_EQ(time.wYear, local.tm_year + 1900);
  EXPECT_EQ(time.wMonth, local.tm_mon + 1);
  EXPECT_EQ(time.wDay, local.tm_mday);
  EXPECT_EQ(time.wHour, local.tm_hour);
  EXPECT_EQ(time.wMinute, local.tm_min);
  EXPECT_EQ(time.wSecond, local.tm_sec);
}

TEST(GenericFileReader, ReopeningSwitchesFiles) {
  TemporaryFile first("first"), second("second!");
  auto reader = MakeReader();
  ASSERT_EQ(reader->Open(first.Path().c_str()), S_OK);
  // There is no Close in between. The lengths differ, 5 and 7, so a size kept from the first file
  // would show.
  ASSERT_EQ(reader->Open(second.Path().c_str()), S_OK);
  EXPECT_EQ(reader->GetFileSize(), 7);
}

}  // namespace
