// The container probe over files the ffmpeg tool makes of every container
// kind, and over hand-cut EBML headers that try to make it read or allocate
// what the header does not hold.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "RovaReader/bridge/ContainerProbe.h"
#include "platform/text/Utf.h"
#include "support/RecordingLogger.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"
#include "support/WholeFile.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A tenth of a second of a small test pattern in the given muxer.
bool MakeClip(const std::string& path, const std::vector<std::string>& output) {
  // The test source is generated by ffmpeg itself, so no media file has to be kept: 0.2 seconds at
  // 25 frames a second gives five frames. The -nostdin option keeps the tool from waiting on a
  // console, and -y lets it overwrite without asking.
  std::vector<std::string> arguments = {
      "ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=duration=0.2:size=64x48:rate=25"};
  // ffmpeg applies options to the next file named, so the output options must stand after the
  // input and before the path; placed after the path they would not reach the muxer.
  arguments.insert(arguments.end(), output.begin(), output.end());
  arguments.push_back(path);
  return RunProgram(arguments).exitCode == 0;
}

// Binary mode matters on Windows, where text mode would turn each 0x0A into two bytes and shift
// everything behind it. An empty vector still creates the file, with length 0. The stream closes
// on return, so the probe can open the file straight afterwards.
void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::wstring Wide(const std::string& path) { return platform::Utf8ToWide(path); }

struct ProbeResult {
  HRESULT hr;
  UINT container;
};

// The container starts at 0, so a probe that fails without setting it still gives a defined value.
// The wide string is a temporary that lives until the call returns.
ProbeResult Probe(const std::string& path, IRovaLogger* logger = nullptr) {
  UINT container = 0;
  const HRESULT hr = ProbeContainerFile(Wide(path).c_str(), logger, &container);
  return {hr, container};
}

// Removes the ISO boxes in front of the first box of type kind.
Bytes FromBox(const Bytes& file, const char* kind) {
  std::size_t at = 0;
  // A box header takes 8 bytes, a 4-byte size and then a 4-byte type, so the walk stops once fewer
  // remain.
  while (at + 8 <= file.size()) {
    if (std::equal(kind, kind + 4, file.begin() + static_cast<std::ptrdiff_t>(at + 4))) {
      return Bytes(file.begin() + static_cast<std::ptrdiff_t>(at), file.end());
    }
    // The size is big-endian and counts the header too: 00 00 00 20 moves the walk 32 bytes on to
    // the next box.
    const std::size_t size = (std::size_t{file[at]} << 24) | (std::size_t{file[at + 1]} << 16) |
                             (std::size_t{file[at + 2]} << 8) | file[at + 3];
    // Sizes 0 and 1 have special meanings in ISO files and are not followed here. Without this
    // stop, a size of 0 would leave the position unchanged and loop forever.
    if (size < 8) break;
    at += size;
  }
  // Empty means the box was not found; callers must check for it before writing the result to a
  // file.
  return {};
}

struct ContainerCase {
  const char* name;
  std::vector<std::string> output;
  UINT container;
};

class ContainerProbeTest : public testing::TestWithParam<ContainerCase> {};

TEST_P(ContainerProbeTest, FfmpegFileIsProbedAsItsContainer) {
  TemporaryFolder folder;
  // The name has no extension, so each case has to name its muxer with -f, and the probe gets no
  // hint from the path.
  const std::string path = folder.File("clip").string();
  ASSERT_TRUE(MakeClip(path, GetParam().output));
  const ProbeResult result = Probe(path);
  EXPECT_EQ(result.hr, S_OK);
  EXPECT_EQ(result.container, GetParam().container);
}

// The name field becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores. The WebM case needs its own encoder because that muxer refuses MPEG-4 video.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, ContainerProbeTest,
    testing::Values(
        ContainerCase{"Ts188", {"-c:v", "mpeg2video", "-f", "mpegts"}, RovaContainer_MpegTs},
        // Blu-ray style packets: a 4-byte time stamp before each sync byte.
        ContainerCase{"Ts192", {"-c:v", "mpeg2video", "-f", "mpegts", "-mpegts_m2ts_mode", "1"}, RovaContainer_MpegTs},
        ContainerCase{"ProgramStream", {"-c:v", "mpeg2video", "-f", "vob"}, RovaContainer_MpegPs},
        ContainerCase{"Mp4", {"-c:v", "mpeg4", "-f", "mp4"}, RovaContainer_Mp4},
        ContainerCase{"QuickTime", {"-c:v", "mpeg4", "-f", "mov"}, RovaContainer_Mov},
        ContainerCase{"Matroska", {"-c:v", "mpeg4", "-f", "matroska"}, RovaContainer_Matroska},
        ContainerCase{"WebM", {"-c:v", "libvpx", "-f", "webm"}, RovaContainer_Webm}),
    [](const testing::TestParamInfo<ContainerCase>& param) { return param.param.name; });

TEST(ContainerProbe, IsoFileWithoutFileTypeIsQuickTime) {
  TemporaryFolder folder;
  const std::string fastStart = folder.File("fast.mp4").string();
  const std::string plain = folder.File("plain.mp4").string();
  ASSERT_TRUE(MakeClip(fastStart, {"-c:v", "mpeg4", "-movflags", "faststart"}));
  ASSERT_TRUE(MakeClip(plain, {"-c:v", "mpeg4"}));
  // With faststart the 'moov' box comes before 'mdat'; without it 'mdat' is written first. Cutting
  // at these boxes drops the file type box and covers both possible openings.
  for (const auto& [source, first] : {std::pair{fastStart, "moov"}, std::pair{plain, "mdat"}}) {
    const Bytes cut = FromBox(ReadWholeFileBytes(source), first);
    ASSERT_FALSE(cut.empty()) << first;
    const std::string path = folder.File(std::string("cut-") + first).string();
    WriteBytes(path, cut);
    EXPECT_EQ(Probe(path).container, UINT{RovaContainer_Mov}) << first;
  }
}

TEST(ContainerProbe, TransportStreamShiftedByOneByteIsNotRecognised) {
  TemporaryFolder folder;
  const std::string ts = folder.File("clip.ts").string();
  ASSERT_TRUE(MakeClip(ts, {"-c:v", "mpeg2video", "-f", "mpegts"}));
  Bytes shifted = ReadWholeFileBytes(ts);
  // Packet starts move from 0, 188, 376 to 1, 189, 377, and the first byte is no longer the 0x47
  // sync byte. Not recognising a file still counts as success, with the unknown kind.
  shifted.insert(shifted.begin(), 0xFF);
  const std::string path = folder.File("shifted.ts").string();
  WriteBytes(path, shifted);
  const ProbeResult result = Probe(path);
  EXPECT_EQ(result.hr, S_OK);
  EXPECT_EQ(result.container, UINT{RovaContainer_Unknown});
}

TEST(ContainerProbe, EmptyFileFailsWithWarning) {
  TemporaryFolder folder;
  const std::string path = folder.File("empty.mp4").string();
  WriteBytes(path, {});
  const auto logger = RecordingLogger::Create();
  EXPECT_EQ(Probe(path, logger.Get()).hr, E_FAIL);
  EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Warn, L"file size is 0"));
}

TEST(ContainerProbe, MissingFileFails) {
  TemporaryFolder folder;
  EXPECT_TRUE(FAILED(Probe(folder.File("none.mkv").string()).hr));
}

TEST(ContainerProbe, TruncatedMatroskaHeaderEndsWithTheReason) {
  TemporaryFolder folder;
  const std::string mkv = folder.File("clip.mkv").string();
  ASSERT_TRUE(MakeClip(mkv, {"-c:v", "mpeg4", "-f", "matroska"}));
  const Bytes whole = ReadWholeFileBytes(mkv);
  // Cut inside the header's identifier, and inside the first child's number.
  for (const std::size_t keep : {std::size_t{3}, std::size_t{6}}) {
    const std::string path = folder.File("cut" + std::to_string(keep) + ".mkv").string();
    WriteBytes(path, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(keep)));
    const auto logger = RecordingLogger::Create();
    EXPECT_EQ(Probe(path, logger.Get()).hr, E_FAIL) << keep;
    EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Error, L"EOF reached while reading VInt continuation."))
        << keep;
  }
}

struct EbmlCase {
  const char* name;
  Bytes bytes;
  HRESULT hr;
  UINT container;
};

class HandMadeEbmlTest : public testing::TestWithParam<EbmlCase> {};

TEST_P(HandMadeEbmlTest, HeaderIsWalkedWithinItsOwnBytes) {
  TemporaryFolder folder;
  const std::string path = folder.File("hand.mkv").string();
  WriteBytes(path, GetParam().bytes);
  const ProbeResult result = Probe(path);
  EXPECT_EQ(result.hr, GetParam().hr);
  // On a failing case the container is not compared, so the value in its row has no effect.
  if (SUCCEEDED(GetParam().hr)) {
    EXPECT_EQ(result.container, GetParam().container);
  }
}

// Only the identifier is added. The body must begin with the header's size, which lets a case
// state a size that disagrees with the bytes behind it.
Bytes Ebml(Bytes body) {
  Bytes file = {0x1A, 0x45, 0xDF, 0xA3};
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

Bytes Repeat(Bytes head, unsigned char fill, std::size_t count) {
  head.insert(head.end(), count, fill);
  return head;
}

// A size's first set bit gives its length and the bits after it the value: 0x87 is 7, which is two
// identifier bytes, one size byte and the four letters of "webm". In two bytes, 0x40 0x45 is 69,
// or 4 plus the 65 filler bytes, and 0x43 0xEC is 1004, or 4 plus 1000. A header that yields no
// usable DocType is expected to count as Matroska, not as a failure. A first byte of 0x00 has no
// set bit and so no length, which fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandMadeEbmlTest,
    testing::Values(
        EbmlCase{"WebmDocType", Ebml({0x87, 0x42, 0x82, 0x84, 'w', 'e', 'b', 'm'}), S_OK, RovaContainer_Webm},
        EbmlCase{"MatroskaDocType", Ebml({0x8B, 0x42, 0x82, 0x88, 'm', 'a', 't', 'r', 'o', 's', 'k', 'a'}), S_OK,
                 RovaContainer_Matroska},
        // The version child comes first and is skipped.
        EbmlCase{"DocTypeAfterVersion", Ebml({0x8B, 0x42, 0x86, 0x81, 0x01, 0x42, 0x82, 0x84, 'w', 'e', 'b', 'm'}),
                 S_OK, RovaContainer_Webm},
        // The DocType lies behind the header's end: it belongs to nothing.
        EbmlCase{"DocTypeBehindHeader", Ebml({0x84, 0x42, 0x86, 0x81, 0x01, 0x42, 0x82, 0x84, 'w', 'e', 'b', 'm'}),
                 S_OK, RovaContainer_Matroska},
        // A child that claims more than its header holds ends the walk.
        EbmlCase{"ChildLargerThanHeader", Ebml({0x87, 0x42, 0x82, 0x88, 'w', 'e', 'b', 'm'}), S_OK,
                 RovaContainer_Matroska},
        // The version's payload runs past the header's end; what follows is
        // not the header's.
        EbmlCase{"ChildStraddlesHeaderEnd", Ebml({0x83, 0x42, 0x86, 0x81, 0x01, 0x42, 0x82, 0x84, 'w', 'e', 'b', 'm'}),
                 S_OK, RovaContainer_Matroska},
        // Sizes near 2^56: neither read nor allocated.
        EbmlCase{"HugeHeaderAndChild",
                 Ebml({0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0, 0x42, 0x86, 0x01, 0x0F, 0xFF,
                       0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x42, 0x82, 0x84, 'w',  'e',  'b',  'm'}),
                 S_OK, RovaContainer_Matroska},
        EbmlCase{"LongDocTypeIsNotRead", Repeat(Ebml({0x40, 0x45, 0x42, 0x82, 0x40, 0x41}), 'w', 65), S_OK,
                 RovaContainer_Matroska},
        EbmlCase{"OversizedDocTypeIsNotRead", Repeat(Ebml({0x43, 0xEC, 0x42, 0x82, 0x43, 0xE8}), 'w', 1000), S_OK,
                 RovaContainer_Matroska},
        EbmlCase{"ZeroLengthMarker", Ebml({0x00, 0x42, 0x82}), E_FAIL, 0},
        EbmlCase{"NotEbml", Bytes{0x1A, 0x45, 0xDF, 0xA4, 0x80}, S_OK, RovaContainer_Unknown}),
    [](const testing::TestParamInfo<EbmlCase>& param) { return param.param.name; });

}  // namespace
