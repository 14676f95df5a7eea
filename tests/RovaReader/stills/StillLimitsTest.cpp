// Stills whose headers claim far more pixels than the file holds (small
// files patched to state a picture of hundreds of megapixels) fail their
// open with a log line that names the bound, before a buffer of that size
// is made; so does a JPEG XL still whose decoding needs more bytes than one
// open may use.

#include <algorithm>
#include <string>

#include "RovaReader/stills/CLibavifReader.h"
#include "RovaReader/stills/CLibjxlReader.h"
#include "RovaReader/stills/CLibwebpReader.h"
#include "RovaReader/stills/CStillGdiplusReader.h"
#include "RovaReader/stills/CStillWicReader.h"
#include "StillFormatFixture.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"

namespace {

using Level = RecordingLogger::Level;

const std::string kPattern = "testsrc=size=64x48";

struct OversizeCase {
  const char* name;
  ReaderMaker maker;
  // Commands that make the file from ffmpeg's pattern: {source} and {file}
  // stand for the intermediate and the final file.
  std::vector<std::vector<std::string>> commands;
  const char* sourceName;
  // Bytes that lead to the size fields, the distance from their start and
  // what is written there.
  std::string marker;
  std::size_t offset;
  std::string patch;
  // The log line that names the bound.
  const wchar_t* expected;
  Level level;
};

void PrintTo(const OversizeCase& test, std::ostream* out) { *out << test.name; }

const wchar_t* const kOurBound = L"max pixels is 134217728";

const std::vector<OversizeCase>& OversizeCases() {
  static const std::vector<OversizeCase> cases = {
      // The logical screen: 16000 by 16000.
      {"gif",
       &CStillGdiplusReader::CreateInstance,
       {{"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", kPattern, "-frames:v", "1", "{file}"}},
       "",
       "GIF89a",
       6,
       std::string("\x80\x3e\x80\x3e", 4),
       L"unsupported frame size (16000, 16000). max pixels is 134217728",
       Level::Warn},
      // The image header: 12000 by 12000 (its checksum, which decoders
      // need not check, left as it was).
      {"png",
       &CStillWicReader::CreateInstance,
       {{"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", kPattern, "-frames:v", "1", "{file}"}},
       "",
       "IHDR",
       4,
       std::string("\x00\x00\x2e\xe0\x00\x00\x2e\xe0", 8),
       L"unsupported frame size (12000, 12000). max pixels is 134217728",
       Level::Warn},
      // The frame header of a lossy still: 16383 by 16383.
      {"webp",
       &CLibwebpReader::CreateInstance,
       {{"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", kPattern, "-frames:v", "1", "{source}"},
        {"cwebp", "-quiet", "-q", "80", "{source}", "-o", "{file}"}},
       "source.png",
       std::string("\x9d\x01\x2a", 3),
       3,
       std::string("\xff\x3f\xff\x3f", 4),
       kOurBound,
       Level::Warn},
      // The image's spatial extent: 12000 by 12000.
      {"avif",
       &CLibavifReader::CreateInstance,
       {{"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", kPattern, "-frames:v", "1", "-pix_fmt", "yuv420p",
         "-strict", "-1", "{source}"},
        {"avifenc", "-s", "10", "{source}", "{file}"}},
       "source.y4m",
       "ispe",
       8,
       std::string("\x00\x00\x2e\xe0\x00\x00\x2e\xe0", 8),
       kOurBound,
       Level::Warn},
  };
  return cases;
}

class StillOversizeTest : public testing::TestWithParam<OversizeCase> {};

TEST_P(StillOversizeTest, AnOversizedHeaderFailsTheOpenAndNamesTheBound) {
  const OversizeCase& test = GetParam();
  TemporaryFolder folder;
  const std::string source = folder.File(test.sourceName).string();
  const auto file = folder.File(std::string("claimed.") + test.name);
  for (std::vector<std::string> command : test.commands) {
    for (std::string& argument : command) {
      if (argument == "{source}") argument = source;
      if (argument == "{file}") argument = file.string();
    }
    ASSERT_TRUE(Make(command));
  }
  Bytes bytes = ReadFileBytes(file);
  const Bytes marker(test.marker.begin(), test.marker.end());
  const auto at = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
  ASSERT_NE(at, bytes.end());
  ASSERT_LE(static_cast<std::size_t>(bytes.end() - at), bytes.size());
  ASSERT_GE(static_cast<std::size_t>(bytes.end() - at), test.offset + test.patch.size());
  std::copy(test.patch.begin(), test.patch.end(), at + static_cast<std::ptrdiff_t>(test.offset));
  WriteFileBytes(file, bytes);

  const auto logger = RecordingLogger::Create();
  platform::ComPtr<IRovaFileReader> reader;
  ASSERT_EQ(test.maker(reader.ReleaseAndGetAddressOf(), logger.Get()), S_OK);
  EXPECT_TRUE(FAILED(reader->Open(platform::WideFromPath(file).c_str(), RovaOpen_Still, nullptr, nullptr)));
  std::string log;
  for (const RecordingLogger::Line& line : logger->Lines()) log += platform::WideToUtf8(line.text) + "\n";
  EXPECT_TRUE(logger->Contains(test.level, test.expected)) << log;
}

INSTANTIATE_TEST_SUITE_P(Formats, StillOversizeTest, testing::ValuesIn(OversizeCases()),
                         [](const testing::TestParamInfo<OversizeCase>& param) { return param.param.name; });

// A 64 by 48 JPEG XL still under bounds around what it needs.
class StillJxlLimitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto source = folder_.File("source.png");
    ASSERT_TRUE(
        Make({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", kPattern, "-frames:v", "1", source.string()}));
    ASSERT_TRUE(Make({"cjxl", "-d", "0", "-e", "1", source.string(), file_.string()}));
  }

  HRESULT OpenWith(const StillLimits& limits) {
    platform::ComPtr<IRovaFileReader> reader;
    EXPECT_EQ(platform::CreateComObject<CLibjxlReader>(reader.ReleaseAndGetAddressOf(), platform::NoInit{},
                                                       logger_.Get(), InstalledJxlLibraries(), limits),
              S_OK);
    return reader->Open(platform::WideFromPath(file_).c_str(), RovaOpen_Still, nullptr, nullptr);
  }

  TemporaryFolder folder_;
  const std::filesystem::path file_ = folder_.File("still.jxl");
  platform::ComPtr<RecordingLogger> logger_ = RecordingLogger::Create();
};

TEST_F(StillJxlLimitsTest, APictureBeyondThePixelBoundIsRefused) {
  EXPECT_EQ(OpenWith({64 * 48 - 1, StillLimits{}.maxOpenBytes}), E_FAIL);
  EXPECT_TRUE(logger_->Contains(Level::Warn, L"unsupported frame size (64, 48). max pixels is 3071"));
  EXPECT_EQ(OpenWith({64 * 48, StillLimits{}.maxOpenBytes}), S_OK);
}

TEST_F(StillJxlLimitsTest, AStillWhoseDecodingNeedsMoreThanTheByteBoundIsRefused) {
  // Three float planes and the BGRA picture: 64 * 48 * (12 + 4) bytes.
  constexpr std::uint64_t kNeeded = 64 * 48 * 16;
  EXPECT_EQ(OpenWith({StillLimits{}.maxPixels, kNeeded - 1}), E_FAIL);
  EXPECT_TRUE(logger_->Contains(Level::Warn, L"unsupported frame size. its pixels need 49152 bytes, max is 49151"));
  EXPECT_EQ(OpenWith({StillLimits{}.maxPixels, kNeeded}), S_OK);
}

}  // namespace
