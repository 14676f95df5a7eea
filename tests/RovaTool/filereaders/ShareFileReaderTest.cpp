#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>

#include "RovaTool.h"
#include "platform/com/ComPtr.h"
#include "platform/smb/ShareCallStop.h"
#include "platform/smb/SmbSessions.h"
#include "platform/win/Event.h"
#include "support/SambaServer.h"
#include "support/TestSettings.h"

namespace {

namespace fs = std::filesystem;
using platform::ComPtr;

// The i / 509 term breaks the 256-byte period of i * 13, so data delivered from a wrong block
// shows up. Byte 0 is 0 but byte 1048576 is 12: the product is a multiple of 256 there, and
// 1048576 / 509 gives 2060, which leaves 12.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 13 + i / 509) & 0xFF);
  return bytes;
}

// A share that is not mounted, reached only through the session that the
// test opens in its own copy of the session registry's library: the reader
// library must find the same session.
class ShareFileReader : public testing::Test {
 protected:
  void SetUp() override {
    if (!BuildHasTestSettings()) GTEST_SKIP() << "a Release build takes no test port";
    server_ = std::make_unique<SambaServer>();
    if (!server_->Failure().empty()) GTEST_SKIP() << "no Samba server for this test: " << server_->Failure();
    setenv("VYRA_TEST_SMB_PORT", std::to_string(server_->Port()).c_str(), 1);
    // A session left open by an earlier test would let the first Open succeed where the test
    // expects it to fail.
    smb_sessions::CloseAll();
    bytes_ = Pattern(5 * 1024 * 1024 + 333);
    std::ofstream(std::filesystem::path(server_->WritableFolder()) / "Müller 山田.mp4", std::ios::binary) << bytes_;
    IRovaGenericFileReader* reader = nullptr;
    ASSERT_EQ(CreateRovaGenericFileReader(&reader, nullptr), S_OK);
    reader_ = ComPtr<IRovaGenericFileReader>::Adopt(reader);
  }
  // The reader goes first, while the session and the server still exist. gtest also runs this
  // after a skipped SetUp, when both pointers may still be null.
  void TearDown() override {
    reader_ = nullptr;
    smb_sessions::CloseAll();
    server_.reset();
  }

  std::string ReadAll(size_t chunk) {
    std::string all;
    std::string buffer(chunk, '\0');
    for (;;) {
      UINT read = 0;
      if (reader_->Read(reinterpret_cast<BYTE*>(buffer.data()), static_cast<INT>(chunk), &read) != S_OK) break;
      if (read == 0) break;
      all.append(buffer, 0, read);
    }
    return all;
  }

  const wchar_t* path_ = L"\\\\127.0.0.1\\writable\\Müller 山田.mp4";
  std::unique_ptr<SambaServer> server_;
  std::string bytes_;
  ComPtr<IRovaGenericFileReader> reader_;
};

}  // namespace

TEST_F(ShareFileReader, ReadsEveryByteInOrderAndAtAnyPosition) {
  EXPECT_EQ(reader_->Open(path_), E_FAIL) << "no session: the share is not reached";
  ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  ASSERT_EQ(reader_->Open(path_), S_OK);
  EXPECT_EQ(reader_->GetFileSize(), static_cast<INT64>(bytes_.size()));
  SYSTEMTIME time{};
  EXPECT_EQ(reader_->GetLastModifiedTime(&time), S_OK);
  EXPECT_GE(time.wYear, 2020);

  // Chunks that straddle the blocks, with the read-ahead under way.
  EXPECT_TRUE(ReadAll(65537) == bytes_);
  EXPECT_EQ(reader_->GetFilePosition(), static_cast<INT64>(bytes_.size()));
  // Whole blocks in order, each straight into the buffer, and the tail.
  ASSERT_EQ(reader_->SetFilePosition(0, nullptr, FILE_BEGIN), S_OK);
  EXPECT_TRUE(ReadAll(1024 * 1024) == bytes_);

  for (const INT64 position : {INT64{3 * 1024 * 1024 - 2}, INT64{17}, INT64{5 * 1024 * 1024}, INT64{1024 * 1024}}) {
    INT64 moved = -1;
    ASSERT_EQ(reader_->SetFilePosition(position, &moved, FILE_BEGIN), S_OK);
    EXPECT_EQ(moved, position);
    std::string buffer(1024 * 1024 + 7, '\0');
    UINT read = 0;
    ASSERT_EQ(reader_->Read(reinterpret_cast<BYTE*>(buffer.data()), static_cast<INT>(buffer.size()), &read), S_OK);
    const size_t expected = std::min(buffer.size(), bytes_.size() - static_cast<size_t>(position));
    ASSERT_EQ(read, expected) << position;
    EXPECT_TRUE(buffer.substr(0, read) == bytes_.substr(static_cast<size_t>(position), read)) << position;
  }
  ASSERT_EQ(reader_->SetFilePosition(-10, nullptr, FILE_END), S_OK);
  EXPECT_TRUE(ReadAll(4) == bytes_.substr(bytes_.size() - 10));
  EXPECT_EQ(reader_->Close(), S_OK);
}

// Reads of every shape, each checked against the file: small ones that
// start a run elsewhere, runs in order across the blocks, reads that go
// back into a block held, large ones, and reads at and past the end.
TEST_F(ShareFileReader, EveryReadGivesTheFilesBytesWhereverItFalls) {
  constexpr INT64 kMiB = 1024 * 1024;
  constexpr INT64 kStay = -1;
  const auto size = static_cast<INT64>(bytes_.size());
  const struct {
    INT64 moveTo;  // kStay: the read goes on where the one before it ended
    INT wanted;
  } reads[] = {
      {kStay, 100},                    // the first read
      {kStay, 4096},                   // goes on: a block from 100
      {kStay, 1024 * 1024 - 4000},     // across that block's end
      {3 * kMiB - 5, 10},              // small, elsewhere, across a 1 MiB edge
      {kStay, 4096},                   // goes on: a block from 3 MiB + 5
      {17, 4096},                      // back before every block
      {3 * kMiB + 100, 64 * 1024},     // back into the block held
      {4 * kMiB, 64 * 1024},           // the held block's last bytes, then more
      {kMiB - 1, 1024 * 1024 + 2},     // a large read across two edges
      {2 * kMiB + 7, 64 * 1024},       // small, elsewhere, inside no block
      {size - 10, 4096},               // past the end
      {kStay, 4096},                   // at the end
      {size + 100, 10},                // beyond the end
      {5 * kMiB - 3, 2 * 1024 * 1024}  // a large read past the end
  };
  ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  ASSERT_EQ(reader_->Open(path_), S_OK);
  INT64 position = 0;
  for (const auto& r : reads) {
    if (r.moveTo != kStay) {
      ASSERT_EQ(reader_->SetFilePosition(r.moveTo, nullptr, FILE_BEGIN), S_OK);
      position = r.moveTo;
    }
    SCOPED_TRACE(testing::Message() << r.wanted << " bytes at " << position);
    std::string buffer(static_cast<size_t>(r.wanted), '\0');
    UINT read = 0;
    ASSERT_EQ(reader_->Read(reinterpret_cast<BYTE*>(buffer.data()), r.wanted, &read), S_OK);
    const INT64 left = std::max<INT64>(size - position, 0);
    ASSERT_EQ(read, static_cast<UINT>(std::min<INT64>(r.wanted, left)));
    EXPECT_TRUE(buffer.substr(0, read) == bytes_.substr(static_cast<size_t>(std::min(position, size)), read));
    position += read;
    EXPECT_EQ(reader_->GetFilePosition(), position);
  }
}

// A small read that begins elsewhere fetches its own bytes and no block
// after them; small reads in order are served from a block. Once the server
// has gone, what was fetched shows: the rest of the block reads, the bytes
// after the small read do not, and the read that fails delivers nothing.
TEST_F(ShareFileReader, ASmallReadElsewhereFetchesOnlyItsOwnBytes) {
  constexpr INT64 kMiB = 1024 * 1024;
  ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  ASSERT_EQ(reader_->Open(path_), S_OK);
  std::string buffer(4096, '\0');
  UINT read = 0;
  const auto readAt = [&](INT64 position) {
    read = 1;
    EXPECT_EQ(reader_->SetFilePosition(position, nullptr, FILE_BEGIN), S_OK);
    const HRESULT answer = reader_->Read(reinterpret_cast<BYTE*>(buffer.data()), 4096, &read);
    if (answer == S_OK) {
      EXPECT_EQ(read, 4096u);
      EXPECT_TRUE(buffer.substr(0, read) == bytes_.substr(static_cast<size_t>(position), read)) << position;
    }
    return answer;
  };
  ASSERT_EQ(readAt(2 * kMiB), S_OK);
  ASSERT_EQ(reader_->Read(reinterpret_cast<BYTE*>(buffer.data()), 4096, &read), S_OK);  // in order
  ASSERT_EQ(readAt(4 * kMiB), S_OK);
  server_->Stop();

  // Not where the small read ended, which a read in order would take a
  // block from.
  EXPECT_EQ(readAt(4 * kMiB + 8192), E_FAIL) << "after the small read";
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(reader_->GetFilePosition(), 4 * kMiB + 8192);
  EXPECT_EQ(readAt(2 * kMiB + 8192), S_OK) << "in the block";
  EXPECT_EQ(readAt(3 * kMiB), S_OK) << "the block's last bytes";

  // A server that is back serves the same read through a file opened anew.
  ASSERT_TRUE(server_->Restart()) << server_->Failure();
  EXPECT_EQ(readAt(4 * kMiB + 8192), S_OK);
}

// The open tells the size and time, from the open's own answer, for files
// empty, small and larger than 32 bits can count (sparse).
TEST_F(ShareFileReader, TheOpenTellsTheSizeAndTimeOfEveryFile) {
  constexpr INT64 kLarge = (INT64{5} << 30) + 3;
  const fs::path folder = server_->WritableFolder();
  std::ofstream(folder / "empty.mp4", std::ios::binary);
  std::ofstream(folder / "small.mp4", std::ios::binary) << "seventeen bytes!!";
  {
    std::ofstream large(folder / "large.mp4", std::ios::binary);
    large.seekp(kLarge - 4);
    large << "tail";
  }
  const fs::file_time_type old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  fs::last_write_time(folder / "small.mp4", old);
  ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  const struct {
    const wchar_t* path;
    INT64 size;
    std::string last;  // the file's last bytes, read after a move from its end
  } files[] = {
      {L"//127.0.0.1/writable/empty.mp4", 0, ""},
      {L"//127.0.0.1/writable/small.mp4", 17, "s!!"},
      {L"//127.0.0.1/writable/large.mp4", kLarge, std::string(3, '\0') + "tail"},
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file.size);
    ASSERT_EQ(reader_->Open(file.path), S_OK);
    EXPECT_EQ(reader_->GetFileSize(), file.size);
    SYSTEMTIME time{};
    ASSERT_EQ(reader_->GetLastModifiedTime(&time), S_OK);
    const bool aged = file.size == 17;
    const std::time_t local = std::chrono::system_clock::to_time_t(
        std::chrono::file_clock::to_sys(fs::last_write_time(folder / fs::path(file.path).filename())));
    std::tm expected{};
    ASSERT_NE(::localtime_r(&local, &expected), nullptr);
    EXPECT_EQ(time.wYear, expected.tm_year + 1900) << (aged ? "the time set" : "now");
    EXPECT_EQ(time.wDayOfWeek, expected.tm_wday);
    EXPECT_EQ(time.wSecond, expected.tm_sec);
    const auto wanted = static_cast<INT64>(file.last.size());
    ASSERT_EQ(reader_->SetFilePosition(-wanted, nullptr, FILE_END), S_OK);
    std::string buffer(16, 'x');
    UINT read = 1;
    ASSERT_EQ(reader_->Read(reinterpret_cast<BYTE*>(buffer.data()), 16, &read), S_OK);
    EXPECT_EQ(buffer.substr(0, read), file.last);
  }
  EXPECT_EQ(reader_->Open(L"//127.0.0.1/writable/missing.mp4"), E_FAIL);
}

TEST_F(ShareFileReader, AServerThatGoesAwayFailsTheReadWithNothingDelivered) {
  ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  ASSERT_EQ(reader_->Open(path_), S_OK);
  std::string buffer(3 * 1024 * 1024, '\0');
  UINT read = 0;
  // The second read goes on where the first ended, and takes a block.
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(reader_->Read(reinterpret_cast<BYTE*>(buffer.data()), 500, &read), S_OK);
    ASSERT_EQ(read, 500u);
  }
  server_->Stop();
  // The rest of that block is still held; the read that needs the next one
  // fails whole, whatever the read-ahead had.
  read = 1;
  EXPECT_EQ(reader_->Read(reinterpret_cast<BYTE*>(buffer.data()), 3 * 1024 * 1024, &read), E_FAIL);
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(reader_->GetFilePosition(), 1000);
  // A large read elsewhere, which bypasses the blocks, fails the same way.
  ASSERT_EQ(reader_->SetFilePosition(4 * 1024 * 1024, nullptr, FILE_BEGIN), S_OK);
  read = 1;
  EXPECT_EQ(reader_->Read(reinterpret_cast<BYTE*>(buffer.data()), 1024 * 1024, &read), E_FAIL);
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(reader_->GetFilePosition(), 4 * 1024 * 1024);
}

TEST_F(ShareFileReader, AStoppedReadGivesUpTheReadAheadOfAServerThatHangs) {
  ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  ASSERT_EQ(reader_->Open(path_), S_OK);
  // Halves of blocks in order (a whole block would go past the blocks): from
  // the second block on, the one after it is fetched meanwhile.
  constexpr INT kHalf = 1024 * 1024 / 2;
  std::string buffer(kHalf, '\0');
  UINT read = 0;
  for (int half = 0; half < 3; ++half)
    ASSERT_EQ(reader_->Read(reinterpret_cast<BYTE*>(buffer.data()), kHalf, &read), S_OK);

  server_->Pause();
  struct Resumed {
    SambaServer& server;
    ~Resumed() { server.Resume(); }
  } resumed{*server_};
  // The server answers nothing for the library's whole time-out (15 s); a
  // stopped reader waits for no fetch of its own, in front or ahead.
  platform::Event stop(platform::Event::ResetMode::Manual);
  stop.Set();
  auto reading = std::async(std::launch::async, [&] {
    const platform::smb::ShareCallStop stopped(&stop);
    HRESULT last = S_OK;
    // The block fetched ahead may have come before the server stopped; the
    // one after it cannot have.
    for (int half = 3; half < 7 && last == S_OK; ++half)
      last = reader_->Read(reinterpret_cast<BYTE*>(buffer.data()), kHalf, &read);
    return last;
  });
  ASSERT_EQ(reading.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(reading.get(), E_FAIL);

  // Nothing of what was given up reaches a later read.
  server_->Resume();
  const auto position = static_cast<size_t>(reader_->GetFilePosition());
  ASSERT_EQ(reader_->Read(reinterpret_cast<BYTE*>(buffer.data()), kHalf, &read), S_OK);
  ASSERT_EQ(read, static_cast<UINT>(kHalf));
  EXPECT_TRUE(buffer == bytes_.substr(position, kHalf));
}
