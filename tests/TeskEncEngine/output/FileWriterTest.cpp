/*
 * Exercises the file writer through the buffer stream that the codec SDK calls, and compares the
 * file on disk with the bytes put in. Bytes gather in a buffer and reach the file when a request
 * does not fit, on a seek, on a flush or at close. A write error is therefore seen later than the
 * Put that supplied the bytes: it lands in the shared status word and in the answer of a later
 * call. Full disks are produced with /dev/full, size limits and a small volume, and slow ones with
 * a clock passed in.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numeric>
#include <vector>

#include "TeskEncodeResult.h"
#include "common/codecsdk/McFileWriter.h"
#include "platform/text/Path.h"
#include "support/RecordingTeskLogger.h"
#include "support/SmallVolume.h"
#include "support/TemporaryFolder.h"

namespace {

using Level = RecordingTeskLogger::Level;
using platform::codecsdk::BufferStream;

// Bytes count up from first and wrap from 255 to 0, so a lost, doubled or moved piece shows in a
// comparison.
std::vector<std::uint8_t> Pattern(std::size_t bytes, std::uint8_t first = 0) {
  std::vector<std::uint8_t> data(bytes);
  std::iota(data.begin(), data.end(), first);
  return data;
}

// Opens the file anew and so sees only what the writer has written out, not what it still buffers.
// A file that is missing also reads as empty.
std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Puts bytes through the SDK's side of the record: request, fill, confirm.
bool Put(BufferStream* stream, const std::vector<std::uint8_t>& data) {
  // A null answer means that room could not be made, for instance because writing out the earlier
  // bytes failed. Nothing may be copied or confirmed then.
  std::uint8_t* target = stream->request(stream, static_cast<std::uint32_t>(data.size()));
  if (!target) return false;
  std::memcpy(target, data.data(), data.size());
  return stream->confirm(stream, static_cast<std::uint32_t>(data.size())) == data.size();
}

class FileWriterTest : public ::testing::Test {
 protected:
  std::wstring WidePath(const std::string& name) const { return platform::WideFromPath(folder_.File(name)); }

  TemporaryFolder folder_;
  platform::ComPtr<RecordingTeskLogger> logger_ = RecordingTeskLogger::Create();
  // Writers get a pointer to this word and report failures through it. As a member of the fixture
  // it outlives the writers that the tests create on their stack.
  std::atomic<HRESULT> status_{S_OK};
};

TEST_F(FileWriterTest, RequestsFillTheBufferAndOneThatDoesNotFitWritesItOutAndGrowsIt) {
  CMcSeekFileWriter writer(logger_.Get(), &status_, kEncodeFileWriterCodes);
  ASSERT_EQ(writer.Open(WidePath("out.mp4").c_str(), 100), S_OK);
  BufferStream* stream = writer.Stream();
  EXPECT_EQ(stream->chunkSize(stream), 100u);
  EXPECT_EQ(stream->usable(stream), 100u);

  const auto first = Pattern(60);
  ASSERT_TRUE(Put(stream, first));
  EXPECT_EQ(stream->usable(stream), 40u);
  EXPECT_EQ(writer.Size(), 60);
  EXPECT_TRUE(ReadAll(folder_.File("out.mp4")).empty());  // still buffered

  const auto second = Pattern(300, 60);  // larger than the whole buffer
  // 300 bytes do not fit into the 40 left: the 60 held are written out, then the buffer grows to
  // 300 and is filled, which leaves 0 usable. The chunk size stays at the 100 given to Open.
  ASSERT_TRUE(Put(stream, second));
  EXPECT_EQ(ReadAll(folder_.File("out.mp4")), first);  // written out before growing
  EXPECT_EQ(stream->usable(stream), 0u);
  EXPECT_EQ(writer.Size(), 360);
  EXPECT_EQ(stream->chunkSize(stream), 100u);

  const auto third = Pattern(10, 200);
  std::vector<std::uint8_t> copy = third;
  // The buffer is full at this point, so the copy first has to push out the 300 bytes and is then
  // held until Close.
  EXPECT_EQ(stream->copy(stream, copy.data(), 10), 10u);
  EXPECT_EQ(writer.Close(), S_OK);

  std::vector<std::uint8_t> expected = first;
  expected.insert(expected.end(), second.begin(), second.end());
  expected.insert(expected.end(), third.begin(), third.end());
  EXPECT_EQ(ReadAll(folder_.File("out.mp4")), expected);
  EXPECT_EQ(status_.load(), S_OK);
  EXPECT_TRUE(logger_->Texts(Level::Error).empty());
}

// A copy of a whole buffer's worth finds nothing to gather it with: it goes
// to the file as it is, in order with the bytes buffered around it, and a
// write that fails answers the copy itself.
TEST_F(FileWriterTest, ACopyOfABuffersWorthIntoAnEmptyBufferIsWrittenAtOnce) {
  CMcSeekFileWriter writer(logger_.Get(), &status_, kEncodeFileWriterCodes);
  ASSERT_EQ(writer.Open(WidePath("out.ts").c_str(), 100), S_OK);
  BufferStream* stream = writer.Stream();
  std::vector<std::uint8_t> expected;
  const struct {
    std::size_t bytes;
    std::size_t onFile;  // the file's length after the copy
  } copies[] = {{100, 100}, {30, 100}, {100, 130}, {250, 230}};
  for (const auto& c : copies) {
    std::vector<std::uint8_t> data = Pattern(c.bytes, static_cast<std::uint8_t>(expected.size()));
    EXPECT_EQ(stream->copy(stream, data.data(), static_cast<std::uint32_t>(data.size())), c.bytes);
    expected.insert(expected.end(), data.begin(), data.end());
    EXPECT_EQ(ReadAll(folder_.File("out.ts")).size(), c.onFile) << "after " << c.bytes;
  }
  EXPECT_EQ(writer.Close(), S_OK);
  EXPECT_EQ(ReadAll(folder_.File("out.ts")), expected);

  CMcSeekFileWriter full(logger_.Get(), &status_, kEncodeFileWriterCodes);
  ASSERT_EQ(full.Open(L"/dev/full", 16), S_OK);
  std::vector<std::uint8_t> data = Pattern(16);
  // With an empty buffer of 16 the copy is written at once, so the failure is known here: it
  // answers 0 bytes instead of leaving the error to a later call.
  EXPECT_EQ(full.Stream()->copy(full.Stream(), data.data(), 16), 0u);
  EXPECT_EQ(status_.load(), TESK_E_DISK_FULL);
}

TEST_F(FileWriterTest, TheSdkFinishingCallLeavesTheFileToItsOwner) {
  std::shared_ptr<CMcFileWriter> writer;
  ASSERT_EQ(CreateSeekFileWriter(logger_.Get(), &status_, WidePath("out.ts").c_str(), writer), S_OK);
  BufferStream* stream = writer->Stream();
  EXPECT_EQ(stream->chunkSize(stream), 0x10000u);
  ASSERT_TRUE(Put(stream, Pattern(1000)));
  // The SDK calls done and free when it has finished with its stream. Neither may close the file,
  // because the shared pointer owns the writer and may still need it.
  stream->done(stream, 0);
  stream->free(stream);
  EXPECT_EQ(writer->Size(), 1000);  // still open, the bytes still buffered
  writer.reset();                   // the last owner writes out and closes
  EXPECT_EQ(ReadAll(folder_.File("out.ts")), Pattern(1000));
  // The single line also shows that done, free and the closing add no information message of their
  // own.
  EXPECT_EQ(logger_->Texts(Level::Info),
            std::vector<std::wstring>{L"CMcFileWriter::Open(" + WidePath("out.ts") + L")"});
}

TEST_F(FileWriterTest, AuxiliaryInformationAnswersByIdentifier) {
  CMcSeekFileWriter writer(logger_.Get(), &status_, kEncodeFileWriterCodes);
  const std::wstring path = WidePath("Müller 山田.mp4");
  ASSERT_EQ(writer.Open(path.c_str(), 64), S_OK);
  BufferStream* stream = writer.Stream();
  ASSERT_TRUE(Put(stream, Pattern(50)));
  // 50 + 30 is more than the 64 bytes of the buffer, so this request writes out the first 50.
  ASSERT_TRUE(Put(stream, Pattern(30)));  // 50 written out, 30 buffered

  INT64 end = -1;
  EXPECT_EQ(stream->auxInfo(stream, 0, McAuxInfo_OutputEnd, &end, sizeof end), 0u);
  // The end counts buffered bytes too: 50 in the file and 30 waiting.
  EXPECT_EQ(end, 80);

  // Seek back and patch: the buffer goes out first, then the position moves
  // to the value plus the offset argument.
  INT64 position = 2;
  // The position becomes 2 + 8 = 10, so the two bytes put next replace bytes 10 and 11.
  EXPECT_EQ(stream->auxInfo(stream, 8, McAuxInfo_Seek, &position, sizeof position), 0u);
  ASSERT_TRUE(Put(stream, {0xEE, 0xEE}));
  end = -1;
  EXPECT_EQ(stream->auxInfo(stream, 0, McAuxInfo_OutputEnd, &end, sizeof end), 0u);
  EXPECT_EQ(end, 80);  // the file's size, not the position after the patch

  // The room needed is the path and its terminating null, counted in bytes. An area one character
  // shorter is refused as a whole, not filled with a cut path.
  std::vector<wchar_t> exact(path.size() + 1, L'x');
  EXPECT_EQ(stream->auxInfo(stream, 0, McAuxInfo_FilePath, exact.data(),
                            static_cast<std::uint32_t>(exact.size() * sizeof(wchar_t))),
            0u);
  EXPECT_EQ(std::wstring(exact.data()), path);
  std::vector<wchar_t> short1(path.size(), L'x');
  EXPECT_EQ(stream->auxInfo(stream, 0, McAuxInfo_FilePath, short1.data(),
                            static_cast<std::uint32_t>(short1.size() * sizeof(wchar_t))),
            0xFFFFFFFFu);
  EXPECT_EQ(std::wstring(short1.begin(), short1.end()), std::wstring(path.size(), L'x'));  // nothing copied

  const struct {
    const char* what;
    std::uint32_t identifier;
    std::uint32_t size;
  } ignored[] = {{"sync", McAuxInfo_Sync, 0},
                 {"split", McAuxInfo_Split, 0},
                 {"end with a short area", McAuxInfo_OutputEnd, 4},
                 {"seek with a short area", McAuxInfo_Seek, 4},
                 {"unknown identifier", 0xF0080, 8}};
  for (const auto& c : ignored) {
    INT64 untouched = 77;
    EXPECT_EQ(stream->auxInfo(stream, 0, c.identifier, &untouched, c.size), 0u) << c.what;
    EXPECT_EQ(untouched, 77) << c.what;
  }
  EXPECT_EQ(stream->split(stream), 0u);

  EXPECT_EQ(writer.Close(), S_OK);
  std::vector<std::uint8_t> expected = Pattern(50);
  const auto tail = Pattern(30);
  expected.insert(expected.end(), tail.begin(), tail.end());
  expected[10] = expected[11] = 0xEE;
  EXPECT_EQ(ReadAll(platform::PathFromWide(path)), expected);
}

// Both sets fail for the same reason, a parent folder that does not exist (error 2, ENOENT), yet
// each gives its own result code.
TEST_F(FileWriterTest, AFileThatCannotBeCreatedGivesTheCodeSetsCreateFailure) {
  const struct {
    const char* set;
    McFileWriterCodes codes;
    HRESULT expected;
  } cases[] = {{"encode", kEncodeFileWriterCodes, TESK_E_CREATE_FILE},
               {"remux", kRemuxFileWriterCodes, static_cast<HRESULT>(0x8004610F)}};
  for (const auto& c : cases) {
    logger_->Clear();
    std::shared_ptr<CMcFileWriter> writer;
    EXPECT_EQ(CreateSeekFileWriter(logger_.Get(), &status_, WidePath("missing/out.mp4").c_str(), writer, c.codes),
              c.expected)
        << c.set;
    // The caller's pointer stays empty, so a failed creation cannot be mistaken for an open
    // writer.
    EXPECT_FALSE(writer) << c.set;
    EXPECT_EQ(logger_->Texts(Level::Error), std::vector<std::wstring>{L"CreateFile() failed. err : 2"}) << c.set;
  }
  logger_->Clear();
  CMcSeekFileWriter writer(logger_.Get(), &status_, kEncodeFileWriterCodes);
  // A negative buffer size is refused before the file is created, as the check for the missing
  // file shows. The writer then acts as one never opened: size 0 and no room for requests.
  EXPECT_EQ(writer.Open(WidePath("out.mp4").c_str(), -1), E_INVALIDARG);
  EXPECT_EQ(logger_->Lines().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(folder_.File("out.mp4")));
  EXPECT_EQ(writer.Size(), 0);
  EXPECT_EQ(writer.Stream()->request(writer.Stream(), 1), nullptr);
}

TEST_F(FileWriterTest, AFullDeviceSetsTheCodeSetsDiskFullInTheStatusWord) {
  const struct {
    const char* set;
    McFileWriterCodes codes;
    HRESULT expected;
  } cases[] = {{"encode", kEncodeFileWriterCodes, TESK_E_DISK_FULL},
               {"remux", kRemuxFileWriterCodes, static_cast<HRESULT>(0x80046103)}};
  for (const auto& c : cases) {
    status_ = S_OK;
    logger_->Clear();
    CMcSeekFileWriter writer(logger_.Get(), &status_, c.codes);
    ASSERT_EQ(writer.Open(L"/dev/full", 16), S_OK);
    BufferStream* stream = writer.Stream();
    // Succeeds although the device is full, because 16 bytes just fill the buffer. The next
    // request has to write them out and meets error 28, ENOSPC.
    ASSERT_TRUE(Put(stream, Pattern(16)));
    EXPECT_FALSE(Put(stream, Pattern(16))) << c.set;  // the request answers null
    EXPECT_EQ(status_.load(), c.expected) << c.set;
    EXPECT_EQ(logger_->Texts(Level::Error), std::vector<std::wstring>{L"WriteFile() failed. err : 28"}) << c.set;

    status_ = S_OK;
    // The bytes that failed are no longer held, or these 8 would not find room without another
    // write. They fit, and so it is Close that meets the full device.
    ASSERT_TRUE(Put(stream, Pattern(8)));
    EXPECT_EQ(writer.Close(), c.expected) << c.set;  // the last bytes fail as well
    EXPECT_EQ(status_.load(), c.expected) << c.set;
  }
}

TEST_F(FileWriterTest, AWriteFaultThatIsNotAFullDiskIsAWriteFailure) {
  // A file size limit makes the write fail with EFBIG; in a child, whose
  // exit code is the status word's verdict.
  const std::wstring path = WidePath("limited.avi");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Going past the limit raises SIGXFSZ, which would kill the child. With the signal ignored,
    // the write returns EFBIG instead.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
    std::atomic<HRESULT> status{S_OK};
    CMcSeekFileWriter writer(nullptr, &status, kEncodeFileWriterCodes);
    if (writer.Open(path.c_str(), 4096) != S_OK) _exit(3);
    const std::vector<std::uint8_t> data(4096, 1);
    // The first 4096 bytes only fill the buffer; the second Put forces them out, past the limit of
    // 1000.
    Put(writer.Stream(), data);
    Put(writer.Stream(), data);
    // _exit skips destructors and exit handlers, so the child does not delete the parent's
    // temporary folder or run the rest of the tests. Codes 2 and 3 tell a failed setup from a
    // wrong status, which gives 1.
    _exit(status.load() == TESK_E_WRITE_FILE ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(FileWriterTest, AWriteOfMoreThanTenSecondsIsReportedAsSlow) {
  ULONGLONG now = 0;
  // Every reading moves the clock by the same step, so the readings before and after a write lie
  // 5001 ms apart. The clock refers to now, which is declared first and so outlives both writers.
  CMcSeekFileWriter writer(logger_.Get(), &status_, kEncodeFileWriterCodes, [&now] { return now += 5001; });
  ASSERT_EQ(writer.Open(WidePath("slow.mp4").c_str(), 16), S_OK);
  ASSERT_TRUE(Put(writer.Stream(), Pattern(16)));
  ASSERT_TRUE(Put(writer.Stream(), Pattern(16)));  // timed: 5001 ms, not slow
  EXPECT_TRUE(logger_->Texts(Level::Warn).empty());

  CMcSeekFileWriter slower(logger_.Get(), &status_, kEncodeFileWriterCodes, [&now] { return now += 10001; });
  ASSERT_EQ(slower.Open(WidePath("slower.mp4").c_str(), 16), S_OK);
  ASSERT_TRUE(Put(slower.Stream(), Pattern(16)));
  // Writes out the first 16 bytes, and that write appears to last 10001 ms, just over the limit.
  // The Put before it only filled the buffer and timed nothing.
  ASSERT_TRUE(Put(slower.Stream(), Pattern(16)));
  EXPECT_EQ(logger_->Texts(Level::Warn), std::vector<std::wstring>{L"file write too slow : 10001 ms"});
  EXPECT_EQ(slower.Flush(), S_OK);  // the owner's flush is not timed
  EXPECT_EQ(logger_->Texts(Level::Warn).size(), 1u);
}

TEST_F(FileWriterTest, WrittenBehindEveryByteReachesTheFileInOrderAndASeekPatchesIt) {
  std::shared_ptr<CMcFileWriter> writer;
  ASSERT_EQ(CreateWriteBehindFileWriter(logger_.Get(), &status_, WidePath("behind.mp4").c_str(), writer,
                                        kRemuxFileWriterCodes),
            S_OK);
  BufferStream* stream = writer->Stream();
  EXPECT_EQ(stream->chunkSize(stream), 1u << 20);
  // More blocks than are on their way at once, and a piece larger than a block.
  std::vector<std::uint8_t> expected;
  for (std::uint32_t piece = 0; piece < 60; ++piece) {
    // Piece 40 is 1,572,864 bytes, one and a half blocks of 1,048,576. The others are a little
    // over 100,000 each and differ in length, so block borders fall at changing places within
    // them.
    const auto bytes = Pattern(piece == 40 ? (3u << 19) : 100'000 + piece, static_cast<std::uint8_t>(piece));
    ASSERT_TRUE(Put(stream, bytes)) << piece;
    expected.insert(expected.end(), bytes.begin(), bytes.end());
    // The size counts bytes as soon as they are confirmed, whether or not the writing thread has
    // put them in the file.
    ASSERT_EQ(writer->Size(), static_cast<INT64>(expected.size())) << piece;
  }
  INT64 end = -1;
  EXPECT_EQ(stream->auxInfo(stream, 0, McAuxInfo_OutputEnd, &end, sizeof end), 0u);
  EXPECT_EQ(end, static_cast<INT64>(expected.size()));
  // What a seek leaves behind is in the file before the position moves.
  INT64 position = 2;
  // Moves to 2 + 8 = 10. A block still on its way while the position changed would land in the
  // wrong place, so the seek has to wait for the writing thread.
  EXPECT_EQ(stream->auxInfo(stream, 8, McAuxInfo_Seek, &position, sizeof position), 0u);
  EXPECT_EQ(ReadAll(folder_.File("behind.mp4")), expected);
  ASSERT_TRUE(Put(stream, {0xEE, 0xEE}));
  // Bytes patched inside the file do not make it longer.
  EXPECT_EQ(writer->Size(), static_cast<INT64>(expected.size()));
  EXPECT_EQ(writer->Close(), S_OK);
  expected[10] = expected[11] = 0xEE;
  EXPECT_EQ(ReadAll(folder_.File("behind.mp4")), expected);
  EXPECT_EQ(status_.load(), S_OK);
  EXPECT_TRUE(logger_->Texts(Level::Error).empty());
}

TEST_F(FileWriterTest, WrittenBehindAFailedWriteIsAnsweredByALaterRequestAndByClose) {
  CMcSeekFileWriter writer(logger_.Get(), &status_, kRemuxFileWriterCodes);
  ASSERT_EQ(writer.Open(L"/dev/full", 16, CMcFileWriter::Writing::Behind), S_OK);
  BufferStream* stream = writer.Stream();
  // The writing thread fails the first block; by the time every block has
  // been handed over once, a request waits for one it failed.
  bool refused = false;
  // The early Puts may succeed, since their blocks are handed over before the error is known.
  // Eight rounds bound the loop should the failure never be answered.
  for (int i = 0; i < 8 && !refused; ++i) refused = !Put(stream, Pattern(16));
  EXPECT_TRUE(refused);
  EXPECT_EQ(status_.load(), static_cast<HRESULT>(0x80046103));
  // Close gives the failure again, so a caller that overlooked the refused request still learns
  // that the file is incomplete.
  EXPECT_EQ(writer.Close(), static_cast<HRESULT>(0x80046103));
  // The blocks after the failed one are dropped, not written and failed again.
  EXPECT_EQ(logger_->Texts(Level::Error), std::vector<std::wstring>{L"WriteFile() failed. err : 28"});
}

// The disk of a real small volume: a 1 MiB tmpfs mounted in a private mount
// namespace of a child process, so nothing outside the child sees it.
TEST_F(FileWriterTest, AVolumeThatFillsUpIsADiskFull) {
  const std::filesystem::path mountPoint = folder_.Path();
  const std::wstring path = WidePath("full.mp4");
  // The callback's return value is the child's verdict: 0 for a refused request with the disk full
  // code, 1 for another outcome and 3 if the file could not be opened.
  ExpectOnSmallVolume(mountPoint, "size=1m", [&]() -> int {
    std::atomic<HRESULT> status{S_OK};
    CMcSeekFileWriter writer(nullptr, &status, kEncodeFileWriterCodes);
    if (writer.Open(path.c_str(), 0x10000) != S_OK) return 3;
    const std::vector<std::uint8_t> piece(0x8000, 7);
    bool refused = false;
    // 64 pieces of 32,768 bytes are 2 MiB, twice the volume, so a request must fail before the
    // loop ends even though the buffer keeps the latest 64 KiB back.
    for (int i = 0; i < 64 && !refused; ++i) refused = !Put(writer.Stream(), piece);
    return refused && status.load() == TESK_E_DISK_FULL ? 0 : 1;
  });
}

}  // namespace
