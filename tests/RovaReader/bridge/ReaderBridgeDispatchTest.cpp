#include <ostream>
#include <string>
#include <vector>

#include "BridgeFixture.h"

namespace {

using K = ReaderKind;

// An ordinary failure, which lets the chain move on. E_ABORT differs: in the SDK and low-level
// chain it is final, while a Matroska open with a hardware flag is repeated even after it.
constexpr HRESULT kBroken = E_FAIL;

// One open and its whole expected trace. Readers not named in failing open successfully.
struct DispatchCase {
  const char* name;
  const wchar_t* path;
  UINT flags;
  std::vector<std::pair<ReaderKind, HRESULT>> failing;  // open results of the readers that fail
  // Reader and received flags, in order of attempt. In LowLevelFirstThenWholeSdkChain the flags
  // 0x1, 0x8 and 0x10 add up to 0x19, and all three readers get that same value.
  std::vector<FakeOpen> expectedOpens;
  // When no attempt succeeds this is the last reader's result: Mp4BothFailGivesLowLevelResult
  // expects ROVA_E_NOT_SUPPORTED from the second reader, not the first one's E_FAIL.
  HRESULT expected;
  std::vector<std::wstring> expectedWarnings;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const DispatchCase& c, std::ostream* os) { *os << c.name; }

// Logged on the move to the second side, so a failure of that side adds no further warning.
const std::wstring kSdkThenLowLevel = L"MainConcept file reader open failed. retry low level reader";
const std::wstring kLowLevelThenSdk = L"Low level reader open failed. retry MainConcept file reader";
// Switching between the SDK readers needs RovaOpen_RetryOtherSdkReader and comes before the move
// to the low-level reader. For .m2v with both SDK readers failing, this line is therefore followed
// by kSdkThenLowLevel.
const std::wstring kRetryOld = L"MainConcept new reader open failed. retry old reader";
const std::wstring kRetryNew = L"MainConcept new reader open failed. retry new reader";
// Only a warning: the file still goes to the import reader. A dot in a folder name does not count
// as an extension.
const std::wstring kUnknown = L"Unknown extension file";

// The flags column is what the bridge receives and the hex values are what the readers receive, so
// a row shows what the bridge changes. An .mp3 opened with RovaOpen_OldSdkReaderFirst, 0x8,
// reaches its reader as 0x48, because 0x40 is added for audio files. The .mkv retry goes from 0x22
// to 0x20: the hardware flag is dropped and RovaOpen_NoIndexMode is kept. Still extensions reach a
// reader only with a still flag; otherwise the result is E_NOTIMPL and nothing is opened.
const DispatchCase kDispatchCases[] = {
    {"UpperCaseTsIsMpegFamily", L"/media/clip.TS", 0, {}, {{K::SdkImportFrame, 0}}, S_OK, {}},
    {"Mp4ImportReaderFirst", L"/m/a.mp4", 0, {}, {{K::SdkImportFrame, 0}}, S_OK, {}},
    {"Mp4ImportFailsThenLowLevel",
     L"/m/a.mp4",
     0,
     {{K::SdkImportFrame, kBroken}},
     {{K::SdkImportFrame, 0}, {K::LowLevel, 0}},
     S_OK,
     {kSdkThenLowLevel}},
    {"Mp4BothFailGivesLowLevelResult",
     L"/m/a.mp4",
     0,
     {{K::SdkImportFrame, kBroken}, {K::LowLevel, ROVA_E_NOT_SUPPORTED}},
     {{K::SdkImportFrame, 0}, {K::LowLevel, 0}},
     ROVA_E_NOT_SUPPORTED,
     {kSdkThenLowLevel}},
    {"Mp4CancelledImportIsFinal",
     L"/m/a.mp4",
     0,
     {{K::SdkImportFrame, E_ABORT}},
     {{K::SdkImportFrame, 0}},
     E_ABORT,
     {}},
    {"NvdecPutsLowLevelFirst",
     L"/m/a.mp4",
     RovaOpen_Nvdec,
     {{K::LowLevel, kBroken}},
     {{K::LowLevel, 0x1}, {K::SdkImportFrame, 0x1}},
     S_OK,
     {kLowLevelThenSdk}},
    {"QuickSyncPutsLowLevelFirst", L"/m/a.mov", RovaOpen_QuickSync, {}, {{K::LowLevel, 0x2}}, S_OK, {}},
    {"AmfPutsLowLevelFirst", L"/m/a.mxf", RovaOpen_Amf, {}, {{K::LowLevel, 0x400}}, S_OK, {}},
    {"LowLevelFlagPutsLowLevelFirst", L"/m/a.m2ts", RovaOpen_LowLevelFirst, {}, {{K::LowLevel, 0x4}}, S_OK, {}},
    {"CancelledLowLevelIsFinal",
     L"/m/a.mp4",
     RovaOpen_LowLevelFirst,
     {{K::LowLevel, E_ABORT}},
     {{K::LowLevel, 0x4}},
     E_ABORT,
     {}},
    {"OldReaderFirstWithoutRetry",
     L"/m/a.mpg",
     RovaOpen_OldSdkReaderFirst,
     {{K::SdkOld, kBroken}},
     {{K::SdkOld, 0x8}, {K::LowLevel, 0x8}},
     S_OK,
     {kSdkThenLowLevel}},
    {"OldReaderFirstRetriesImport",
     L"/m/a.mpg",
     RovaOpen_OldSdkReaderFirst | RovaOpen_RetryOtherSdkReader,
     {{K::SdkOld, kBroken}},
     {{K::SdkOld, 0x18}, {K::SdkImportFrame, 0x18}},
     S_OK,
     {kRetryNew}},
    {"ImportRetriesOldReader",
     L"/m/a.m2v",
     RovaOpen_RetryOtherSdkReader,
     {{K::SdkImportFrame, kBroken}, {K::SdkOld, kBroken}},
     {{K::SdkImportFrame, 0x10}, {K::SdkOld, 0x10}, {K::LowLevel, 0x10}},
     S_OK,
     {kRetryOld, kSdkThenLowLevel}},
    {"CancelledImportIsNotRetried",
     L"/m/a.mp4",
     RovaOpen_RetryOtherSdkReader,
     {{K::SdkImportFrame, E_ABORT}},
     {{K::SdkImportFrame, 0x10}},
     E_ABORT,
     {}},
    {"TimeAddressedImportReader",
     L"/m/a.mp4",
     RovaOpen_TimeAddressed | RovaOpen_RetryOtherSdkReader,
     {{K::SdkImportTime, kBroken}},
     {{K::SdkImportTime, 0x810}, {K::SdkOld, 0x810}},
     S_OK,
     {kRetryOld}},
    {"LowLevelFirstThenWholeSdkChain",
     L"/m/a.ts",
     RovaOpen_Nvdec | RovaOpen_OldSdkReaderFirst | RovaOpen_RetryOtherSdkReader,
     {{K::LowLevel, kBroken}, {K::SdkOld, kBroken}},
     {{K::LowLevel, 0x19}, {K::SdkOld, 0x19}, {K::SdkImportFrame, 0x19}},
     S_OK,
     {kLowLevelThenSdk, kRetryNew}},
    {"MatroskaHardwareRetriedInSoftware",
     L"/m/a.mkv",
     RovaOpen_QuickSync | RovaOpen_NoIndexMode,
     {{K::LowLevel, kBroken}},
     {{K::LowLevel, 0x22}, {K::LowLevel, 0x20}},
     kBroken,
     {}},
    {"MatroskaCancelledHardwareStillRetried",
     L"/m/a.webm",
     RovaOpen_Nvdec,
     {{K::LowLevel, E_ABORT}},
     {{K::LowLevel, 0x1}, {K::LowLevel, 0x0}},
     E_ABORT,
     {}},
    {"MatroskaSoftwareNotRetried", L"/m/a.MKV", 0, {{K::LowLevel, kBroken}}, {{K::LowLevel, 0}}, kBroken, {}},
    {"WindowsMedia", L"/m/a.wmv", 0x1, {}, {{K::WindowsMedia, 0x1}}, S_OK, {}},
    {"Asf", L"/m/a.asf", 0, {}, {{K::WindowsMedia, 0}}, S_OK, {}},
    {"Avi", L"/m/a.AVI", 0x2, {}, {{K::Avi, 0x2}}, S_OK, {}},
    {"SdkAudioGetsAudioOnly", L"/m/a.mp3", RovaOpen_OldSdkReaderFirst, {}, {{K::SdkOld, 0x48}}, S_OK, {}},
    {"AacGetsAudioOnly", L"/m/a.aac", 0, {}, {{K::SdkImportFrame, 0x40}}, S_OK, {}},
    {"WavGetsAudioOnly", L"/m/a.wav", 0, {}, {{K::Wav, 0x40}}, S_OK, {}},
    {"FlacGetsAudioOnly", L"/m/a.flac", 0x1, {}, {{K::Flac, 0x41}}, S_OK, {}},
    {"OggGetsAudioOnly", L"/m/a.ogg", 0, {}, {{K::OggVorbis, 0x40}}, S_OK, {}},
    {"OpusGetsAudioOnly", L"/m/a.Opus", 0, {}, {{K::OggOpus, 0x40}}, S_OK, {}},
    {"PngWithoutStillFlags", L"/m/a.png", 0, {}, {}, E_NOTIMPL, {}},
    {"JpegWithHardwareFlagsOnly", L"/m/a.JPG", 0x407, {}, {}, E_NOTIMPL, {}},
    {"GifWithoutStillFlags", L"/m/a.gif", 0, {}, {}, E_NOTIMPL, {}},
    {"PngWithStillFlag", L"/m/a.png", RovaOpen_Still, {}, {{K::StillWic, 0x80}}, S_OK, {}},
    {"TiffWithSequenceFlag", L"/m/a.tiff", RovaOpen_StillSequence, {}, {{K::StillWic, 0x100}}, S_OK, {}},
    {"Gif", L"/m/a.GIF", RovaOpen_StillSequence, {}, {{K::StillGdiplus, 0x100}}, S_OK, {}},
    {"Avif", L"/m/a.avif", RovaOpen_Still, {}, {{K::Avif, 0x80}}, S_OK, {}},
    {"JpegXl", L"/m/a.jxl", RovaOpen_Still, {}, {{K::JpegXl, 0x80}}, S_OK, {}},
    {"WebP", L"/m/a.webp", RovaOpen_Still | RovaOpen_Nvdec, {}, {{K::WebP, 0x81}}, S_OK, {}},
    {"NoExtension", L"/m/recording", 0, {}, {{K::SdkImportFrame, 0}}, S_OK, {kUnknown}},
    {"DotOnlyInFolderName", L"/m/take.mp4/recording", 0, {}, {{K::SdkImportFrame, 0}}, S_OK, {kUnknown}},
    {"UnknownExtensionRetries",
     L"/m/a.xyz",
     RovaOpen_RetryOtherSdkReader,
     {{K::SdkImportFrame, kBroken}},
     {{K::SdkImportFrame, 0x10}, {K::SdkOld, 0x10}},
     S_OK,
     {kUnknown, kRetryOld}},
};

// GoogleTest builds a new fixture object for each row, so results scripted for one row do not
// reach the next.
class Dispatch : public BridgeTest, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(Dispatch, TriesTheReadersInOrder) {
  const DispatchCase& c = GetParam();
  for (const auto& [kind, result] : c.failing) world_.Script(kind).openResult = result;

  EXPECT_EQ(bridge_->Open(c.path, c.flags, nullptr, nullptr), c.expected);
  // Whole lists are compared, so an extra attempt fails the test just as a missing one does.
  EXPECT_EQ(world_.opens, c.expectedOpens);
  EXPECT_EQ(LinesAt(RecordingLogger::Level::Warn), c.expectedWarnings);
  // Only the reader that opened is kept; every other one is gone.
  EXPECT_EQ(world_.alive, SUCCEEDED(c.expected) ? 1 : 0);
  const wchar_t* path = nullptr;
  // GetPath serves as a probe: it must succeed exactly when Open did.
  EXPECT_EQ(bridge_->GetPath(&path) == S_OK, SUCCEEDED(c.expected));
}

// GoogleTest requires these names to be unique and made of letters, digits and underscores, which
// binds the name field of each new row.
INSTANTIATE_TEST_SUITE_P(ReaderBridge, Dispatch, ::testing::ValuesIn(kDispatchCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(BridgeTest, LogsTheOpenAndEachReaderItTries) {
  world_.Script(K::SdkImportFrame).openResult = kBroken;
  world_.Script(K::SdkOld).openResult = kBroken;
  // 0x30 contains the 0x10 that allows the SDK retry, so with both SDK readers failing all three
  // creation lines appear.
  ASSERT_EQ(bridge_->Open(L"/m/a.mp4", 0x30, nullptr, nullptr), S_OK);
  const auto info = LinesAt(RecordingLogger::Level::Info);
  ASSERT_EQ(info.size(), 4u);
  // The path is logged as the bare file name and the flags as eight hex digits.
  EXPECT_EQ(info[0], L"CReaderBridge::Open(a.mp4, 00000030, 00000000)");
  EXPECT_EQ(info[1], L"CReaderBridge::CreateMCNewFileReader()");
  EXPECT_EQ(info[2], L"CReaderBridge::CreateMCOldFileReader()");
  EXPECT_EQ(info[3], L"CReaderBridge::CreateMCLLFileReader()");
}

TEST_F(BridgeTest, StillExtensionWithoutStillFlagsSaysWhy) {
  EXPECT_EQ(bridge_->Open(L"/m/a.jpeg", 0, nullptr, nullptr), E_NOTIMPL);
  // The result alone does not tell the reason, so the log has to.
  EXPECT_TRUE(logger_->Contains(RecordingLogger::Level::Info, L"still extension file. but not use still file reader"));
}

TEST_F(BridgeTest, ReaderFactoryFailureMovesOnAndIsReported) {
  world_.Script(K::SdkImportFrame).createResult = E_OUTOFMEMORY;
  world_.Script(K::LowLevel).createResult = E_OUTOFMEMORY;
  EXPECT_EQ(bridge_->Open(L"/m/a.mp4", 0, nullptr, nullptr), E_OUTOFMEMORY);
  // A factory failure happens before there is a reader to open, hence no recorded opens, yet the
  // chain and its warning run as after a failed open.
  EXPECT_TRUE(world_.opens.empty());
  EXPECT_EQ(LinesAt(RecordingLogger::Level::Warn), std::vector<std::wstring>{kSdkThenLowLevel});
}

TEST_F(BridgeTest, AReaderWhoseMakingThrowsFailsItsOpenAndTheNextIsTried) {
  world_.Script(K::SdkImportFrame).throwOnCreate = true;
  EXPECT_EQ(bridge_->Open(L"/m/a.mp4", 0, nullptr, nullptr), S_OK);
  EXPECT_TRUE(logger_->Contains(RecordingLogger::Level::Error, L"file parsing exception detected"));
  EXPECT_EQ(world_.opens.back(), (FakeOpen{K::LowLevel, 0}));
  EXPECT_EQ(world_.alive, 1);

  world_.Script(K::LowLevel).throwOnCreate = true;
  EXPECT_EQ(bridge_->Open(L"/m/a.mkv", 0, nullptr, nullptr), E_FAIL);
  EXPECT_EQ(world_.alive, 0);

  world_.Script(K::JpegXl).throwOnCreate = true;
  EXPECT_EQ(bridge_->Open(L"/m/a.jxl", RovaOpen_Still, nullptr, nullptr), E_FAIL);
  EXPECT_EQ(LinesAt(RecordingLogger::Level::Error).size(), 3u);
}

TEST_F(BridgeTest, OpenClosesThePreviousFileEvenWhenTheNewOneFails) {
  ASSERT_EQ(bridge_->Open(L"/m/a.avi", 0, nullptr, nullptr), S_OK);
  world_.Script(K::Wav).openResult = kBroken;
  EXPECT_EQ(bridge_->Open(L"/m/b.wav", 0, nullptr, nullptr), kBroken);
  EXPECT_EQ(world_.alive, 0);
  EXPECT_EQ(world_.calls.front(), L"Open");
  // The old reader is closed although its replacement then fails, which leaves the bridge with no
  // file and makes GetTotalFrames fail.
  EXPECT_EQ(world_.calls[1], L"Close");
  INT frames = 0;
  EXPECT_EQ(bridge_->GetTotalFrames(&frames), E_FAIL);
}

// The text may be a bare extension or a path.
struct ExtensionCase {
  const wchar_t* text;
  HRESULT expected;
};

class SupportedExtension : public BridgeTest, public ::testing::WithParamInterface<ExtensionCase> {};

TEST_P(SupportedExtension, AnswersWithoutAnOpenFile) {
  const auto extensions = BridgeAs<IRovaFileReader3>();
  ASSERT_TRUE(extensions);
  EXPECT_EQ(extensions->IsSupportedExtension(GetParam().text), GetParam().expected);
}

// Case is ignored and only the last extension of the last path component counts, so .mp4.part is
// judged as .part. GIF is refused here even though Open accepts it with a still flag.
INSTANTIATE_TEST_SUITE_P(ReaderBridge, SupportedExtension,
                         ::testing::Values(ExtensionCase{L".mp4", S_OK}, ExtensionCase{L"/a/b/c.WEBM", S_OK},
                                           ExtensionCase{L".Jxl", S_OK}, ExtensionCase{L"x.ac3", S_OK},
                                           ExtensionCase{L".gif", E_FAIL}, ExtensionCase{L"/a/clip.GIF", E_FAIL},
                                           ExtensionCase{L"/a/noextension", E_FAIL}, ExtensionCase{L"", E_FAIL},
                                           ExtensionCase{L"/a.mp4/file", E_FAIL}, ExtensionCase{L".mp4.part", E_FAIL}));

}  // namespace
