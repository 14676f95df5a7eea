// Numbered stills: the names, a job per still codec read by the image
// peers with its pixels compared to ffmpeg's conversion of the frames, and
// the files a job must not make or replace.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EncodeTestMedia.h"
#include "RovaTool.h"
#include "TeskEncEngine.h"
#include "TeskEncEngine/server/EngineComposites.h"
#include "TeskEncEngine/stills/StillNaming.h"
#include "TeskEncodeResult.h"
#include "TeskSourceStream.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Path.h"
#include "support/RecordingTeskLogger.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;
using Level = RecordingTeskLogger::Level;

// SplitStillPath cuts the path into the part before the number and the extension after it, and
// NumberedStillPath puts an eight-digit number between them. An extension with a wildcard, as in
// shot.* or shot.j*g, gives way to the codec's own .jpg, while a path without an extension stays
// without one. The dot in the folder name v1.0 must not count as the start of an extension, so a
// search for the last dot has to stop at the last separator.
TEST(StillNaming, TheFilePartsExtensionOrTheCodecsOwnFollowsTheNumber) {
  const struct {
    const wchar_t* path;
    const wchar_t* third;
  } cases[] = {
      {L"/out/shot.png", L"/out/shot00000002.png"},   {L"/out/shot.*", L"/out/shot00000002.jpg"},
      {L"/out/shot.j*g", L"/out/shot00000002.jpg"},   {L"/out/shot", L"/out/shot00000002"},
      {L"/out/v1.0/shot", L"/out/v1.0/shot00000002"}, {L"/out/山田 Müller.jpeg", L"/out/山田 Müller00000002.jpeg"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberedStillPath(SplitStillPath(c.path, L".jpg"), 2), c.third);
  // A number that already has eight digits goes in without padding. The extension .bmp is kept
  // here because the path names it, not because it equals the codec's.
  EXPECT_EQ(NumberedStillPath(SplitStillPath(L"a.bmp", L".bmp"), 12345678), L"a12345678.bmp");
}

// RgbOfNv12 repeats this size as the text 64x48, so the two must change together. Both values have
// to stay even for the halved chroma of NV12.
constexpr UINT kWidth = 64;
constexpr UINT kHeight = 48;

// The display aspect ratio equals the ratio of the pixel counts, 64:48, which makes the pixels
// square.
ComPtr<IRovaVideoInfo> Format() {
  auto format = Nv12Format(kWidth, kHeight);
  EXPECT_EQ(format->SetDisplayAspectRatio(RovaMakePair(kWidth, kHeight)), S_OK);
  return format;
}

// A smooth NV12 picture, different for each index; also its bytes for ffmpeg.
ComPtr<IRovaVideoFrame> Picture(IRovaVideoInfo* format, int index, std::vector<BYTE>* raw = nullptr) {
  ComPtr<IRovaVideoFrame> frame;
  EXPECT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), format, nullptr), S_OK);
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame.Get());
  // A vector that is used again must hold one picture, not have the next one appended to the last.
  if (raw) raw->clear();
  for (INT plane = 0; plane < 2; ++plane) {
    BYTE* bytes = nullptr;
    INT width = 0, stride = 0, rows = 0;
    EXPECT_EQ(memory->GetPlanePointer(plane, &bytes), S_OK);
    EXPECT_EQ(memory->GetPlaneLayout(plane, &width, &stride, &rows), S_OK);
    for (INT y = 0; y < rows; ++y) {
      // Rows are found by the stride, which may be wider than the picture. Copying just kWidth
      // bytes of each leaves raw without padding, the layout ffmpeg expects of raw video. The same
      // width serves both planes, since a chroma row holds 32 pairs of two bytes.
      BYTE* row = bytes + y * stride;
      // Luma peaks at 40 + 126 + 47 + index * 9, which is 231 for index 2 and 249 for index 4;
      // from index 5 on it would wrap and the picture would no longer be smooth. In the chroma
      // plane even bytes are U, rising with the row, and odd bytes are V, falling with it.
      for (INT x = 0; x < static_cast<INT>(kWidth); ++x)
        row[x] = static_cast<BYTE>(plane == 0 ? 40 + x * 2 + y + index * 9 : (x % 2 ? 150 - y : 100 + y + index));
      if (raw) raw->insert(raw->end(), row, row + kWidth);
    }
  }
  return frame;
}

ProgramResult Peer(const std::vector<std::string>& arguments) { return RunProgram(arguments); }

// Both results start as failures, so a job that stops at preparation still shows a failed stopped,
// and a test that checks stopped alone notices it. The encoder is kept so that a test can ask for
// the output paths after the run.
struct StillJob {
  HRESULT prepared = E_FAIL;
  HRESULT stopped = E_FAIL;
  ComPtr<ITeskEncOpeartor> encoder;
};

// Takes a still job through its whole life: composite, logger, parameters, preparation, the
// pictures 0 to frames - 1, and the stop. The setup calls are expected to succeed here, while the
// results of PrepareEncode and StopEncode are returned, because some tests want them to fail.
StillJob RunStills(const std::filesystem::path& output, INT codec, INT overwrite, int frames,
                   ITeskLogger* logger = nullptr, std::vector<std::vector<BYTE>>* raws = nullptr, INT pngUseAlpha = 0) {
  StillJob job;
  ComPtr<ITeskSequenceStillEncoder> composite;
  EXPECT_EQ(
      CreateEngineComposite(IID_ITeskSequenceStillEncoder, composite.ReleaseAndGetVoidAddress(), EngineEncodeParts()),
      S_OK);
  EXPECT_EQ(composite->SetLogger(logger), S_OK);
  const auto format = Format();
  TeskStillEncodeParam still;
  still.StillCodec = codec;
  still.JpegQuality = 95;
  still.JpegSubSampling = 0;
  still.PngUseAlpha = pngUseAlpha;
  EXPECT_EQ(composite->SetVideoEncodeParam(format.Get(), &still), S_OK);
  TeskStillContainerParam container;
  EXPECT_EQ(composite->SetContainerParam(platform::WideFromPath(output).c_str(), overwrite, &container), S_OK);
  job.prepared = composite->PrepareEncode(job.encoder.ReleaseAndGetAddressOf());
  // A failed preparation is a valid outcome for the caller to judge; the encoder may be null then,
  // so nothing after this line may run.
  if (FAILED(job.prepared)) return job;
  EXPECT_EQ(job.encoder->StartEncode(), S_OK);
  for (int i = 0; i < frames; ++i) {
    std::vector<BYTE> raw;
    // A failed still fails the pushes after it; the run's result is StopEncode's.
    (void)job.encoder->SetVideoFrame(Picture(format.Get(), i, &raw).Get(), TESK_SOURCE_NO_TIMEOUT);
    // The bytes are kept whatever the push answered, so raws[i] belongs to the still numbered i.
    if (raws) raws->push_back(raw);
  }
  job.stopped = job.encoder->StopEncode();
  return job;
}

// The picture as rgb24, by ffmpeg from a file or from raw NV12 bytes.
std::string Rgb(const std::string& file) {
  // The final dash sends the pixels to standard output, where RunProgram collects them: 64 * 48 *
  // 3 = 9216 bytes for one picture. Limiting the log to errors leaves result.errors with something
  // worth printing when the exit code is not 0.
  const ProgramResult result = Peer({"ffmpeg", "-v", "error", "-i", file, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  return result.output;
}

std::string RgbOfNv12(const std::filesystem::path& folder, const std::vector<BYTE>& raw) {
  const auto path = folder / "frame.nv12";
  // The stream is a temporary that closes at the end of this statement, so the bytes are on file
  // before ffmpeg opens it. A named stream would need an explicit close here.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(raw.data()), static_cast<std::streamsize>(raw.size()));
  // Raw NV12 has no header, so the pixel format and the size must be given before the input they
  // describe.
  const ProgramResult result = Peer({"ffmpeg", "-v", "error", "-f", "rawvideo", "-pix_fmt", "nv12", "-s", "64x48", "-i",
                                     path.string(), "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  std::filesystem::remove(path);
  return result.output;
}

int LargestDifference(const std::string& a, const std::string& b) {
  // 256 is one more than two bytes can differ, so pictures of different sizes fail at whatever
  // tolerance a case names.
  if (a.size() != b.size()) return 256;
  int largest = 0;
  // The casts matter where char is signed: bytes 200 and 100 would be read as -56 and 100 and
  // differ by 156 instead of 100.
  for (std::size_t i = 0; i < a.size(); ++i)
    largest = std::max(largest, std::abs(static_cast<unsigned char>(a[i]) - static_cast<unsigned char>(b[i])));
  return largest;
}

// One codec number as StillCodec takes it, with the extension that shot.* must turn into and the
// tool that has to accept the result.
struct CodecCase {
  const char* name;
  INT codec;
  const char* extension;
  std::vector<std::string> check;  // the peer's command, the file appended
  // Largest difference from ffmpeg's conversion: its chroma upsampling
  // rounds differently.
  int tolerance;
};

TEST(SequenceStill, EveryCodecWritesNumberedFilesThePeersReadWithTheFramesPixels) {
  const CodecCase cases[] = {
      {"PNG", 2, ".png", {"pngcheck"}, 4},
      {"JPEG", 1, ".jpg", {"jpeginfo", "-c"}, 6},
      {"BMP", 0, ".bmp", {"identify"}, 4},
      {"TIFF", 4, ".tiff", {"tiffinfo"}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    std::vector<std::vector<BYTE>> raws;
    const StillJob job = RunStills(folder.File("shot.*"), c.codec, 0, 3, nullptr, &raws);
    ASSERT_EQ(job.prepared, S_OK);
    ASSERT_EQ(job.stopped, S_OK);
    // The series counts as one output although three files were written. The path lookup takes the
    // number of the still instead, so 2 gives the third file.
    EXPECT_EQ(job.encoder->GetResultOutputFileCount(), 1);
    const wchar_t* third = nullptr;
    ASSERT_EQ(job.encoder->GetResultOutputFilePath(2, &third), S_OK);
    EXPECT_EQ(platform::PathFromWide(third), folder.File(std::string("shot00000002") + c.extension));
    for (int i = 0; i < 3; ++i) {
      // Seven zeros and one digit make up the eight-digit number, which holds for fewer than ten
      // pictures.
      const std::string file = folder.File("shot0000000" + std::to_string(i) + c.extension).string();
      std::vector<std::string> check = c.check;
      check.push_back(file);
      const ProgramResult peer = Peer(check);
      EXPECT_EQ(peer.exitCode, 0) << peer.output << peer.errors;
      // Both sides become rgb24 through ffmpeg: the still as it was written, and the NV12 bytes
      // that went into the job. What is left between them is the engine's own conversion and, for
      // JPEG, its compression.
      EXPECT_LE(LargestDifference(Rgb(file), RgbOfNv12(folder.Path(), raws[static_cast<std::size_t>(i)])), c.tolerance)
          << i;
    }
    // Three pictures take the numbers 0 to 2, so a file numbered 3 would be one still too many.
    EXPECT_FALSE(std::filesystem::exists(folder.File(std::string("shot00000003") + c.extension)));
  }
}

TEST(SequenceStill, APngHasAnAlphaChannelOnlyWhenAskedFor) {
  const struct {
    INT useAlpha;
    const char* kind;
  } cases[] = {{0, "24-bit RGB,"}, {1, "32-bit RGB+alpha,"}};
  for (const auto& c : cases) {
    TemporaryFolder folder;
    const StillJob job = RunStills(folder.File("shot.png"), 2, 0, 1, nullptr, nullptr, c.useAlpha);
    ASSERT_EQ(job.stopped, S_OK);
    const ProgramResult peer = Peer({"pngcheck", folder.File("shot00000000.png").string()});
    EXPECT_EQ(peer.exitCode, 0) << peer.output << peer.errors;
    // pngcheck accepts both kinds with exit code 0, so its description of the pixel type has to
    // decide.
    EXPECT_NE(peer.output.find(c.kind), std::string::npos) << c.useAlpha << ": " << peer.output;
  }
}

TEST(SequenceStill, WithoutOverwriteAnExistingFirstFileFailsTheJobBeforeAnyWrite) {
  TemporaryFolder folder;
  const auto existing = folder.File("shot00000000.png");
  std::ofstream(existing) << "kept";
  auto logger = RecordingTeskLogger::Create();
  const StillJob job = RunStills(folder.File("shot.png"), 2, 0, 2, logger.Get());
  EXPECT_EQ(job.prepared, TESK_E_CREATE_FILE);
  EXPECT_TRUE(logger->Contains(Level::Error, L"cannot create video encoder - CSequenceStillWriter::CreateInstance()"));
  // Four bytes are the length of the text "kept": the file was neither emptied nor replaced.
  EXPECT_EQ(std::filesystem::file_size(existing), 4u);
  EXPECT_FALSE(std::filesystem::exists(folder.File("shot00000001.png")));

  // The same folder with overwriting on: the text file must give way to a real PNG, which pngcheck
  // would not accept otherwise.
  const StillJob replacing = RunStills(folder.File("shot.png"), 2, 1, 2);
  EXPECT_EQ(replacing.stopped, S_OK);
  EXPECT_EQ(Peer({"pngcheck", existing.string()}).exitCode, 0);
}

TEST(SequenceStill, AForeignExtensionIsKeptWithAWarningAndTheCodecsContent) {
  TemporaryFolder folder;
  auto logger = RecordingTeskLogger::Create();
  const StillJob job = RunStills(folder.File("shot.png"), 1, 0, 1, logger.Get());
  ASSERT_EQ(job.stopped, S_OK);
  EXPECT_TRUE(logger->Contains(Level::Warn, L"CSequenceStillWriter::Init() - the extension \".png\""));
  // jpeginfo reads the content and not the name, so its consent shows that codec 1 wrote a JPEG
  // into the .png file.
  EXPECT_EQ(Peer({"jpeginfo", "-c", folder.File("shot00000000.png").string()}).exitCode, 0);
}

TEST(SequenceStill, ACodecWithoutAnImageTypeFailsBeforeAnyFile) {
  for (const INT codec : {3, 5, 6, -1}) {
    SCOPED_TRACE(codec);
    TemporaryFolder folder;
    auto logger = RecordingTeskLogger::Create();
    // Overwriting is on, so the refusal can't come from the check for an existing file.
    const StillJob job = RunStills(folder.File("shot.*"), codec, 1, 1, logger.Get());
    EXPECT_EQ(job.prepared, E_INVALIDARG);
    EXPECT_TRUE(logger->Contains(Level::Info, L"not supported codec : " + std::to_wstring(codec)));
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
  }
}

// A still that cannot be written fails the job and leaves nothing behind;
// the counter moves on past it.
TEST(SequenceStill, AFailedStillLeavesNoFile) {
  TemporaryFolder folder;
  // A directory holds the name of the second still. Overwriting can't replace it with a file,
  // which makes just that still fail while the first one is written normally.
  std::filesystem::create_directory(folder.File("shot00000001.png"));
  const StillJob job = RunStills(folder.File("shot.png"), 2, 1, 3);
  EXPECT_TRUE(FAILED(job.stopped));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
    names.push_back(entry.path().filename().string());
  // The order of a directory listing is unspecified, so the names are sorted before they are
  // compared. The whole list is checked, which would also reveal a leftover temporary file or a
  // third still.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"shot00000000.png", "shot00000001.png"}));
  EXPECT_TRUE(std::filesystem::is_directory(folder.File("shot00000001.png")));
}

}  // namespace
