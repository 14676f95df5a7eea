/*
 * Runs outside encoders and decoders, parses the pictures they produce, and reads frames back from
 * a reader under test, so that both sides end as packed bytes the difference functions can
 * compare. A test makes a file with Make, opens it with Open, and holds what Read returns against
 * a reference decode. Renew has to run before the other StillFormatTest methods, because it fills
 * the reader_ and logger_ they use; SetUp sees to that. Helpers that return a value report
 * failures and carry on, since GoogleTest's ASSERT macros work only in functions returning void.
 */
#include "StillFormatFixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/text/Utf.h"
#include "support/RunProgram.h"

// The program's name comes first, so the list must not be empty. Callers assert on the result to
// stop a test whose input could not be made.
bool Make(const std::vector<std::string>& arguments) {
  const ProgramResult result = RunProgram(arguments);
  EXPECT_EQ(result.exitCode, 0) << arguments[0] << ": " << result.errors;
  return result.exitCode == 0;
}

// After a failed run this still returns whatever was printed.
Bytes Output(const std::vector<std::string>& arguments) {
  const ProgramResult result = RunProgram(arguments);
  EXPECT_EQ(result.exitCode, 0) << arguments[0] << ": " << result.errors;
  return {result.output.begin(), result.output.end()};
}

// A file that cannot be opened gives no bytes, which ReadNetpbm reports as a wrong format.
Bytes ReadFileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::filesystem::path& file, const Bytes& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

namespace {

// The value of a "<letter><value>" token of a YUV4MPEG2 header.
std::string Token(const std::string& header, char letter) {
  std::istringstream words(header);
  std::string word;
  while (words >> word)
    if (word[0] == letter) return word.substr(1);
  // An empty W or H makes std::stoul throw in Y4mPictures.
  return {};
}

}  // namespace

// Picture sizes are worked out from the header. For W64 H48 C420p10 a sample takes 2 bytes, luma
// 64 * 48 * 2 = 6144 and chroma 2 * 32 * 24 * 2 = 3072, so each picture is 9216 bytes.
std::vector<Bytes> Y4mPictures(const Bytes& stream) {
  const auto end = std::find(stream.begin(), stream.end(), BYTE{'\n'});
  const std::string header(stream.begin(), end);
  const std::size_t width = std::stoul(Token(header, 'W'));
  const std::size_t height = std::stoul(Token(header, 'H'));
  const std::string colour = Token(header, 'C');
  // "420p10", "mono12" and the like: deeper than 8 bits.
  const std::size_t sample =
      colour.find("p1") != std::string::npos || colour.find("mono1") != std::string::npos ? 2 : 1;
  const std::size_t luma = width * height * sample;
  std::size_t chroma = 0;
  // Halved sizes round up: a width of 15 has 8 chroma samples a row. Mono matches no branch and
  // keeps luma alone.
  if (colour.rfind("420", 0) == 0)
    chroma = 2 * ((width + 1) / 2) * ((height + 1) / 2) * sample;
  else if (colour.rfind("422", 0) == 0)
    chroma = 2 * ((width + 1) / 2) * height * sample;
  else if (colour.rfind("444", 0) == 0)
    chroma = 2 * luma;
  std::vector<Bytes> pictures;
  std::size_t at = static_cast<std::size_t>(end - stream.begin()) + 1;
  while (at < stream.size()) {
    // Skips the line ahead of each picture. If no newline is left, at lands past the end and the
    // next check stops the loop, as it does for a picture cut short.
    const auto line = std::find(stream.begin() + static_cast<std::ptrdiff_t>(at), stream.end(), BYTE{'\n'});
    at = static_cast<std::size_t>(line - stream.begin()) + 1;
    if (at + luma + chroma > stream.size()) break;
    pictures.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(at),
                          stream.begin() + static_cast<std::ptrdiff_t>(at + luma + chroma));
    at += luma + chroma;
  }
  return pictures;
}

NetpbmPicture ReadNetpbm(const std::filesystem::path& file) {
  const Bytes bytes = ReadFileBytes(file);
  NetpbmPicture picture;
  std::size_t at = 0;
  // Takes one header word and exactly one whitespace byte after it. The samples start right behind
  // the last word, and their first byte may itself look like whitespace.
  const auto word = [&] {
    std::string text;
    while (at < bytes.size()) {
      const char c = static_cast<char>(bytes[at]);
      if (c == '#') {
        while (at < bytes.size() && bytes[at] != '\n') ++at;
      } else if (std::isspace(static_cast<unsigned char>(c))) {
        ++at;
        if (!text.empty()) return text;
      } else {
        text.push_back(c);
        ++at;
      }
    }
    return text;
  };
  const std::string magic = word();
  if (magic == "P6") {
    picture.width = std::stoi(word());
    picture.height = std::stoi(word());
    picture.maximum = std::stoi(word());
    picture.channels = 3;
  } else if (magic == "P7") {
    // The empty word ends the loop when the file stops before ENDHDR.
    for (std::string key = word(); key != "ENDHDR" && !key.empty(); key = word()) {
      if (key == "WIDTH") picture.width = std::stoi(word());
      if (key == "HEIGHT") picture.height = std::stoi(word());
      if (key == "DEPTH") picture.channels = std::stoi(word());
      if (key == "MAXVAL") picture.maximum = std::stoi(word());
      if (key == "TUPLTYPE") word();
    }
  } else {
    ADD_FAILURE() << "not a PPM or PAM file: " << file;
    return picture;
  }
  picture.samples.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
  // Two-byte samples are stored high byte first: 0x12 0x34 becomes 0x34 0x12, which a
  // little-endian host reads as 0x1234.
  if (picture.maximum > 255)
    for (std::size_t i = 0; i + 1 < picture.samples.size(); i += 2)
      std::swap(picture.samples[i], picture.samples[i + 1]);
  return picture;
}

Bytes BgraFromNetpbm(const NetpbmPicture& picture) {
  const std::size_t sample = picture.maximum > 255 ? 2 : 1;
  const std::size_t pixels = static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height);
  // The 0xff fill is the opaque alpha, 255 or 65535, that remains when there is no fourth channel
  // to copy.
  Bytes out(pixels * 4 * sample, 0xff);
  for (std::size_t p = 0; p < pixels; ++p) {
    const BYTE* from = &picture.samples[p * static_cast<std::size_t>(picture.channels) * sample];
    BYTE* to = &out[p * 4 * sample];
    std::memcpy(to, from + 2 * sample, sample);
    std::memcpy(to + sample, from + sample, sample);
    std::memcpy(to + 2 * sample, from, sample);
    if (picture.channels == 4) std::memcpy(to + 3 * sample, from + 3 * sample, sample);
  }
  return out;
}

namespace {

// A size mismatch is reported and only the common length compared. Samples are copied out with
// memcpy because a byte buffer need not be aligned for them.
template <typename Sample>
int LargestDifference(const Bytes& a, const Bytes& b) {
  EXPECT_EQ(a.size(), b.size());
  int largest = 0;
  for (std::size_t i = 0; i + sizeof(Sample) <= std::min(a.size(), b.size()); i += sizeof(Sample)) {
    Sample x;
    Sample y;
    std::memcpy(&x, &a[i], sizeof(Sample));
    std::memcpy(&y, &b[i], sizeof(Sample));
    largest = std::max(largest, std::abs(int{x} - int{y}));
  }
  return largest;
}

}  // namespace

int LargestDifference8(const Bytes& a, const Bytes& b) { return LargestDifference<std::uint8_t>(a, b); }
int LargestDifference16(const Bytes& a, const Bytes& b) { return LargestDifference<std::uint16_t>(a, b); }

// The log is replaced with the reader, so messages from an earlier case cannot satisfy a later
// check.
void StillFormatTest::Renew() {
  logger_ = RecordingLogger::Create();
  ASSERT_EQ(maker_(reader_.ReleaseAndGetAddressOf(), logger_.Get()), S_OK);
}

HRESULT StillFormatTest::Open(const std::filesystem::path& file, UINT flags) {
  return reader_->Open(platform::Utf8ToWide(file.string()).c_str(), flags, nullptr, nullptr);
}

std::string StillFormatTest::LogText() const {
  std::string text;
  for (const RecordingLogger::Line& line : logger_->Lines()) text += platform::WideToUtf8(line.text) + "\n";
  return text;
}

platform::ComPtr<IRovaVideoInfo> StillFormatTest::Info() {
  platform::ComPtr<IRovaVideoInfo> info;
  EXPECT_EQ(reader_->GetVideoInfo(info.ReleaseAndGetAddressOf()), S_OK);
  return info;
}

INT StillFormatTest::Frames() {
  // Starts at -1 so that a count of 0 can only come from the reader.
  INT frames = -1;
  EXPECT_EQ(reader_->GetTotalFrames(&frames), S_OK);
  return frames;
}

UINT StillFormatTest::VideoCode() {
  RovaStreamFormat format{};
  EXPECT_EQ(reader_->GetStreamFormat(&format), S_OK);
  EXPECT_EQ(format.container, static_cast<UINT>(RovaContainer_Still));
  return format.video;
}

// Hands back the read's result unchecked, for frames that are expected to fail.
HRESULT StillFormatTest::TryRead(INT index, UINT fourCC) {
  platform::ComPtr<IRovaVideoFrame> frame;
  EXPECT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), Info().Get(), nullptr), S_OK);
  return reader_->GetVideoBuffer(index, fourCC, frame.Get(), 0);
}

// Rows are copied one by one because the stride may exceed rowBytes. A plane without a pointer
// ends the copy early, and the short result then fails the size check in LargestDifference.
Bytes StillFormatTest::Read(INT index, UINT fourCC, const std::vector<PlaneSize>& planes) {
  platform::ComPtr<IRovaVideoFrame> frame;
  EXPECT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), Info().Get(), nullptr), S_OK);
  EXPECT_EQ(reader_->GetVideoBuffer(index, fourCC, frame.Get(), 0), S_OK);
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame.Get());
  Bytes packed;
  for (std::size_t plane = 0; plane < planes.size(); ++plane) {
    BYTE* pointer = nullptr;
    INT stride = 0;
    EXPECT_EQ(memory->GetPlanePointer(static_cast<INT>(plane), &pointer), S_OK);
    EXPECT_EQ(memory->GetPlaneLayout(static_cast<INT>(plane), nullptr, &stride, nullptr), S_OK);
    if (!pointer) return packed;
    for (INT y = 0; y < planes[plane].rows; ++y)
      packed.insert(packed.end(), pointer + y * stride, pointer + y * stride + planes[plane].rowBytes);
  }
  return packed;
}
