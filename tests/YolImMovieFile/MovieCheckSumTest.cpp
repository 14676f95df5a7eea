// The movie checksum, the copy checksum updater, the reader flags and the
// parse time limit.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "MovieMedia.h"
#include "YolImMovieFile/CYolImMovieFile.h"
#include "YolImMovieFile/MovieCheckSum.h"
#include "YolImMovieFile/ReaderChoice.h"
#include "common/clips/CClipInfoEntry.h"
#include "common/importers/ClipCheckSum.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "support/RecordingLogWriter.h"
#include "support/TemporaryFolder.h"

using platform::ComPtr;

namespace {

constexpr wchar_t kIdText[] = L"49645f4a-cc8f-4207-971a-355e29926b3a";

// The same size and seed give the same bytes, so a test can rebuild a file's content for its
// expected checksum.
std::string Bytes(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  unsigned value = seed;
  for (char& byte : bytes) {
    value = value * 1103515245u + 12345u;
    byte = static_cast<char>(value >> 16);
  }
  return bytes;
}

// The folders are made first because a stream does not create them. The stream is a temporary, so
// the file is flushed and closed when the statement ends, before a checksum reads it.
void Write(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

DWORD Crc(const std::string& bytes) {
  return clipsum::Crc32({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

class MovieCheckSumTest : public ::testing::Test {
 protected:
  HRESULT Sum(const std::filesystem::path& path, MovieCheckSum& sum) const {
    return CalculateMovieCheckSum(L"Movie File", kIdText, platform::WideFromPath(path), log_, sum);
  }
  // A folder path of exactly length characters.
  std::filesystem::path FolderOfLength(std::size_t length) const {
    // The temporary folder's path and its slash must fit in length, since the subtraction is
    // unsigned. With 21 characters so far and a length of 38, 17 letters are appended.
    std::string path = folder_.Path().string() + "/";
    path += std::string(length - path.size(), 'd');
    return path;
  }

  TemporaryFolder folder_;
  // Declared before log_, which is built from it; members are initialised in declaration order.
  ComPtr<RecordingLogWriter> writer_ = RecordingLogWriter::Create();
  CJovLog log_{writer_.Get()};
};

// The bit-reflected CRC-32 used by zip gives 0xCBF43926 for the same nine digits, so a change of
// bit order or inversion shows here. The other tests take their expected values from this
// function.
TEST_F(MovieCheckSumTest, TheCrcIsTheMostSignificantBitFirstFormWithoutInversion) {
  EXPECT_EQ(Crc("123456789"), 0x89A1897Fu);
}

TEST_F(MovieCheckSumTest, AFileNoLongerThanTheOverlayIsSummedAsItIs) {
  // 2 × (36 + 40) = 152 is not less than 100.
  const std::filesystem::path exact = FolderOfLength(40 - 2) / "a";
  // The overlay's size depends on the path's length, so the case holds only at exactly 40
  // characters: 38 for the folder, one slash and one letter.
  ASSERT_EQ(exact.string().size(), 40u);
  const std::string bytes = Bytes(100, 3);
  Write(exact, bytes);
  MovieCheckSum sum;
  ASSERT_EQ(Sum(exact, sum), S_OK);
  EXPECT_EQ(sum.checkSum, Crc(bytes));
  EXPECT_EQ(sum.fileSize, 100);
}

TEST_F(MovieCheckSumTest, TheIdAndPathAreLaidOverTheHeadOfALongerFile) {
  const std::filesystem::path file = folder_.File("clip.mp4");
  const std::string bytes = Bytes(9000, 5);
  Write(file, bytes);
  // Only the first 4096 bytes enter the sum, while fileSize still reports all 9000.
  std::string head = bytes.substr(0, 4096);
  // The overlay is the id followed directly by the path, two bytes for each character here, so the
  // 36-character id fills bytes 0 to 71 and the path starts at 72.
  const std::vector<std::uint8_t> overlay =
      platform::WideToUtf16LeBytes(std::wstring(kIdText) + platform::WideFromPath(file));
  std::copy(overlay.begin(), overlay.end(), head.begin());
  // A two-byte zero terminator follows the text and replaces file content as well.
  head[overlay.size()] = head[overlay.size() + 1] = '\0';

  MovieCheckSum sum;
  ASSERT_EQ(Sum(file, sum), S_OK);
  EXPECT_EQ(sum.checkSum, Crc(head));
  EXPECT_EQ(sum.fileSize, 9000);

  // The same content at another path is another clip.
  const std::filesystem::path moved = folder_.File("other.mp4");
  Write(moved, bytes);
  MovieCheckSum other;
  ASSERT_EQ(Sum(moved, other), S_OK);
  EXPECT_NE(other.checkSum, sum.checkSum);
}

// Both failures return E_FAIL, so the log text is what tells an empty file from a missing one.
TEST_F(MovieCheckSumTest, AnEmptyOrMissingFileHasNoChecksum) {
  Write(folder_.File("empty.mp4"), "");
  MovieCheckSum sum;
  EXPECT_EQ(Sum(folder_.File("empty.mp4"), sum), E_FAIL);
  EXPECT_EQ(writer_->Count(RecordingLogWriter::Level::Warn, L"file size is zero"), 1);
  EXPECT_EQ(Sum(folder_.File("missing.mp4"), sum), E_FAIL);
  EXPECT_EQ(writer_->Count(RecordingLogWriter::Level::Warn, L"file open failed. err : 2"), 1);
}

// The log names the file that could not be read, folder and name, so that
// a user can be told which recording is missing from the catalogue.
TEST_F(MovieCheckSumTest, AFileThatCannotBeOpenedIsNamedInTheLog) {
  // The bytes E9 and FC are not valid UTF-8 on their own. The expected text passes through the
  // same WideFromPath conversion, so the log must show the name as the rest of the program sees
  // it.
  const std::filesystem::path missing = folder_.File("Befund \xe9") / "gone\xfc.mp4";
  MovieCheckSum sum;
  EXPECT_EQ(Sum(missing, sum), E_FAIL);
  EXPECT_EQ(writer_->Count(RecordingLogWriter::Level::Warn,
                           L"file open failed. err : 2, path : " + platform::WideFromPath(missing)),
            1);
}

TEST_F(MovieCheckSumTest, ACopysChecksumIsRaisedPastEveryChecksumInUse) {
  ComPtr<IYolImporter> importer;
  ASSERT_EQ(
      platform::CreateComObject<CYolImMovieFile>(
          importer.ReleaseAndGetAddressOf(), [](CYolImMovieFile& made) { return made.Init(); }, nullptr, writer_.Get()),
      S_OK);
  ComPtr<IYolImporterClipCheckSumUpdater> updater;
  ASSERT_EQ(importer->QueryInterface(IID_IYolImporterClipCheckSumUpdater, updater.ReleaseAndGetVoidAddress()), S_OK);

  const std::filesystem::path file = folder_.File("copy.mp4");
  Write(file, Bytes(9000, 9));
  MovieCheckSum sum;
  ASSERT_EQ(Sum(file, sum), S_OK);

  ComPtr<IYolClipInfo> copy;
  ASSERT_EQ(CreateClipInfoEntry(copy.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IYolClosedClipInfoSetter> setter;
  ASSERT_EQ(copy->QueryInterface(IID_IYolClosedClipInfoSetter, setter.ReleaseAndGetVoidAddress()), S_OK);
  ASSERT_EQ(setter->AddChannelMovie(0, platform::WideFromPath(file).c_str(), 2), S_OK);

  // Candidates rise from c in steps of 4096 until one is free. In the second case c itself is
  // free, so it stays although c + 4096 is taken. In the third both are taken, giving c + 8192.
  // The last list is unsorted, so its order must not matter.
  const DWORD c = sum.checkSum;
  const std::vector<std::pair<std::vector<LONG>, DWORD>> cases = {
      {{}, c},
      {{static_cast<LONG>(c + 4096)}, c},
      {{static_cast<LONG>(c + 4096), static_cast<LONG>(c)}, c + 8192},
      {{static_cast<LONG>(c), static_cast<LONG>(c + 8192), static_cast<LONG>(c + 4096)}, c + 12288},
  };
  for (const auto& [inUse, expected] : cases) {
    ASSERT_EQ(updater->UpdateCheckSum(copy.Get(), static_cast<ULONG>(inUse.size()), inUse.data()), S_OK);
    EXPECT_EQ(static_cast<DWORD>(copy->GetCheckSum()), expected) << inUse.size() << " in use";
  }

  // A clip without a movie has no file to sum, which is answered with S_FALSE rather than an
  // error.
  ComPtr<IYolClipInfo> noMovie;
  ASSERT_EQ(CreateClipInfoEntry(noMovie.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(updater->UpdateCheckSum(noMovie.Get(), 0, nullptr), S_FALSE);
}

TEST(ReaderChoiceTest, TheReaderTypeChoosesTheBaseFlagsAndTheSettingsAddTheirs) {
  struct Case {
    MovieReaderSettings settings;
    bool stills;
    UINT flags;
    const wchar_t* logged;
  };
  // Types 1 and 7 both give flags 0, but the unknown type 7 logs nothing. A 0 in the second
  // setting adds 0x20, a 1 in the third adds 0x800, and stills add 0x80. The last case combines
  // all of them with the reader's own 0x1 to 0x8A1.
  const Case cases[] = {
      {{0, 1, 0}, false, 0x8, L"use MainConcept old file reader"},
      {{1, 1, 0}, false, 0x0, L"use MainConcept new file reader"},
      {{2, 1, 0}, false, 0x1, L"use NVDEC file reader"},
      {{3, 1, 0}, false, 0x2, L"use QSV file reader"},
      {{4, 1, 0}, false, 0x4, L"use MainConcept native file reader"},
      {{7, 1, 0}, false, 0x0, nullptr},
      {{1, 0, 0}, false, 0x20, L"use MainConcept new file reader"},
      {{1, 1, 1}, false, 0x800, L"use MainConcept new file reader"},
      {{2, 0, 1}, true, 0x1 | 0x20 | 0x800 | 0x80, L"use NVDEC file reader"},
  };
  for (const Case& c : cases) {
    // A new writer for each case keeps the line count below to that case alone.
    const ComPtr<RecordingLogWriter> writer = RecordingLogWriter::Create();
    EXPECT_EQ(MovieReaderOpenFlags(c.settings, c.stills, CJovLog(writer.Get())), c.flags) << c.settings.readerType;
    const auto lines = writer->Lines();
    if (!c.logged) {
      EXPECT_TRUE(lines.empty());
      continue;
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, RecordingLogWriter::Level::Debug);
    EXPECT_EQ(lines[0].text, c.logged);
  }
}

// 10 × 1024³ is 10737418240. That size still gets one minute; a single byte more gets ten.
TEST(ReaderChoiceTest, FilesAbove10GiBGetTenMinutes) {
  EXPECT_EQ(ParseTimeLimitMs(1), 60000u);
  EXPECT_EQ(ParseTimeLimitMs(10737418240LL), 60000u);
  EXPECT_EQ(ParseTimeLimitMs(10737418241LL), 600000u);
}

}  // namespace
