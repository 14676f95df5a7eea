/*
 * Checks the file access that a codec library reaches through a record of function pointers, for a
 * local file and for an address served over HTTP. Init learns the size; open or openW then yields
 * a handle, which read, seek and close take together with the record's context. The tests also pin
 * what may appear in the log, and how a cancel event shared with the owner stops reads and seeks.
 * The fixture supplies a 16-byte file whose byte at each offset is that offset's hexadecimal
 * digit.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/codecsdk/CMCExtIO.h"
#include "platform/text/Utf.h"
#include "support/LoopbackHttpServer.h"
#include "support/MediaFixture.h"
#include "support/RecordingLogger.h"

namespace {

using platform::codecsdk::kExternalIoCancelled;

class MCExtIO : public testing::Test {
 protected:
  void SetUp() override {
    // The name has letters outside ASCII, so both the UTF-8 path of open and the wide path of
    // openW must be converted correctly to find the file.
    path_ = (folder_.Path() / "Ünïcode clip.bin").string();
    std::ofstream(path_, std::ios::binary) << "0123456789abcdef";
  }
  std::wstring WidePath() const { return platform::Utf8ToWide(path_); }

  TemporaryFolder folder_;
  std::string path_;
  platform::ComPtr<RecordingLogger> logger_ = RecordingLogger::Create();
};

TEST_F(MCExtIO, InitLearnsTheSizeOrReturnsTheOpenError) {
  CMCExtIO io(logger_.Get(), nullptr);
  EXPECT_EQ(io.Init(WidePath().c_str()), S_OK);
  EXPECT_EQ(io.fileSize, 16u);
  // Every function of the record gets this pointer back as its first argument and finds its object
  // through it.
  EXPECT_EQ(io.context, &io);

  // Both the logger and the cancel event may be null.
  CMCExtIO missing(nullptr, nullptr);
  EXPECT_EQ(missing.Init(L"/no/such/clip.mp4"), E_FAIL);
  EXPECT_EQ(missing.fileSize, 0u);
}

TEST_F(MCExtIO, InitLogsAddressesWithoutCredentialsOrQuery) {
  LoopbackHttpServer server("0123456789", {});
  std::string secretUrl = server.Url("/clip.mp4?token=hidden");
  // User name and password go directly in front of the host, so the address carries a secret there
  // and another in its query.
  secretUrl.insert(secretUrl.find("127.0.0.1"), "user:secret@");
  struct Case {
    std::string path;
    // A local path may appear only as its file name, and an address only without credentials and
    // query.
    std::string logged;
  } cases[] = {
      {path_, std::filesystem::path(path_).filename().string()},
      {secretUrl, server.Url("/clip.mp4")},
  };
  for (const Case& c : cases) {
    // A logger for each case keeps the lines of one out of the checks of the other.
    auto logger = RecordingLogger::Create();
    CMCExtIO io(logger.Get(), nullptr);
    ASSERT_EQ(io.Init(platform::Utf8ToWide(c.path).c_str()), S_OK) << c.logged;
    EXPECT_EQ(io.fileSize, c.path == path_ ? 16u : 10u);
    EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Info, L"CMCExtIO::Init : " + platform::Utf8ToWide(c.logged)));
    // The search covers every line, not only the one from Init, so a secret in any other message
    // fails too.
    for (const auto& line : logger->Lines()) {
      EXPECT_EQ(line.text.find(L"secret"), std::wstring::npos) << platform::WideToUtf8(line.text);
      EXPECT_EQ(line.text.find(L"hidden"), std::wstring::npos) << platform::WideToUtf8(line.text);
    }
  }
}

TEST_F(MCExtIO, ReadsSeeksAndClosesThroughTheRecord) {
  CMCExtIO io(logger_.Get(), nullptr);
  // Calls through the base record take the route of the codec library, by function pointer and
  // context.
  const platform::codecsdk::ExternalIo& record = io;
  void* handle = nullptr;
  ASSERT_EQ(record.open(record.context, path_.c_str(), &handle), S_OK);
  ASSERT_NE(handle, nullptr);

  std::uint8_t bytes[32] = {};
  ASSERT_EQ(record.read(record.context, handle, bytes, 4), 4u);
  EXPECT_EQ(std::string(bytes, bytes + 4), "0123");
  ASSERT_EQ(record.seek(record.context, handle, 12), 0u);
  // From offset 12 only 4 of the 16 bytes remain. A short read returns their count, and the next
  // read returns 0 for the end of the file.
  ASSERT_EQ(record.read(record.context, handle, bytes, 32), 4u);
  EXPECT_EQ(std::string(bytes, bytes + 4), "cdef");
  EXPECT_EQ(record.read(record.context, handle, bytes, 32), 0u);
  EXPECT_TRUE(logger_->Contains(RecordingLogger::Level::Info, L"CMCExtIO::ExternalRead() read size 0"));
  // A count beyond the reader's signed range still reads what there is. The
  // buffer must really span the count, or the kernel refuses the read.
  ASSERT_EQ(record.seek(record.context, handle, 0), 0u);
  constexpr std::size_t kHugeCount = 0x80000000u;
  // With MAP_NORESERVE the 2 GiB are only address space; memory is used just for the pages the 16
  // bytes touch.
  void* huge = mmap(nullptr, kHugeCount, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  ASSERT_NE(huge, MAP_FAILED);
  EXPECT_EQ(record.read(record.context, handle, static_cast<std::uint8_t*>(huge), kHugeCount), 16u);
  munmap(huge, kHugeCount);

  // Close takes the address of the handle so that it can set it to null, which makes a second
  // close harmless.
  record.close(record.context, &handle);
  EXPECT_EQ(handle, nullptr);
  record.close(record.context, &handle);  // a null handle does nothing

  // This made-up value is never used as a handle. It only shows that a failed open leaves the
  // caller's variable as it was.
  void* missing = reinterpret_cast<void*>(0x1);
  EXPECT_TRUE(FAILED(record.openW(record.context, L"/no/such/clip.mp4", &missing)));
  EXPECT_EQ(missing, reinterpret_cast<void*>(0x1));

  // A handle left open is released with the record.
  ASSERT_EQ(record.openW(record.context, WidePath().c_str(), &handle), S_OK);
}

TEST_F(MCExtIO, CancelsSeeksAndReadsOnlyWhileTheOwnerOpens) {
  // The event starts out set, and with manual reset it stays set through all the checks until it
  // is cleared. With automatic reset the first successful wait would clear it.
  platform::Event cancel(platform::Event::ResetMode::Manual, true);
  CMCExtIO io(nullptr, &cancel);
  const platform::codecsdk::ExternalIo& record = io;
  void* handle = nullptr;
  // Opening succeeds even while the cancel event is set; only reads and seeks are refused.
  ASSERT_EQ(record.openW(record.context, WidePath().c_str(), &handle), S_OK);
  std::uint8_t bytes[4] = {0xEE};
  // The cancel value comes back in place of a byte count, so a caller has to test for it before
  // using the result as a length.
  EXPECT_EQ(record.read(record.context, handle, bytes, 4), kExternalIoCancelled);
  EXPECT_EQ(bytes[0], 0xEE) << "nothing is read";
  EXPECT_EQ(record.seek(record.context, handle, 4), kExternalIoCancelled);
  EXPECT_EQ(CMCExtIO::CancelInterrupt(&io), 1);

  io.ClearCancelEvent();
  EXPECT_EQ(CMCExtIO::CancelInterrupt(&io), 0);
  EXPECT_EQ(record.read(record.context, handle, bytes, 4), 4u);
  // Had the seek to 4 taken effect before it was refused, this byte would be '4'.
  EXPECT_EQ(bytes[0], '0') << "the cancelled seek moved nothing";
  record.close(record.context, &handle);
}

}  // namespace
