// The composites as the encode exporter drives them, over the parts of this
// build (whose missing parts answer as this machine does) and over tables
// of parts of the test's own that show the choices and the wiring.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "EncodeTestMedia.h"
#include "RovaTool.h"
#include "TeskEncEngine.h"
#include "TeskEncEngine/server/EngineComposites.h"
#include "TeskEncodeResult.h"
#include "TeskSourceStream.h"
#include "operator/FakeVideoEncoder.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Path.h"
#include "support/FormatRecords.h"
#include "support/RecordingMultiplexer.h"
#include "support/RecordingTeskLogger.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;
using Level = RecordingTeskLogger::Level;

// Asks the engine's factory for the composite that answers Interface, wired with the given parts.
// A failure is recorded without stopping the test, so ExpectDevice checks the pointer before using
// it.
template <typename Interface>
ComPtr<Interface> Make(const EncodeParts& parts) {
  ComPtr<Interface> composite;
  EXPECT_EQ(CreateEngineComposite(platform::IidOf<Interface>(), composite.ReleaseAndGetVoidAddress(), parts), S_OK);
  return composite;
}

// Each video row of a table answers a code of its own, so the code shows
// which row a composite chose.
constexpr HRESULT RowCode(int row) { return platform::ItfError(0x700 + row); }

// Row is a template argument so that every row is a separate function with the factory's signature
// and no state. Record follows the row's codec, since each codec has its own parameter type. For
// example AnswerRow<4, TeskHevcEncodeParam> clears the out pointer and returns RowCode(4), which
// is platform::ItfError(0x704).
template <int Row, typename Record>
HRESULT AnswerRow(ITeskVideoEncoder** out, ITeskLogger*, IRovaVideoInfo*, Record*) {
  *out = nullptr;
  return RowCode(Row);
}

EncodeParts NumberedRows() {
  EncodeParts parts = EngineEncodeParts();
  // The list is positional, so its order must match the order in which VideoBackEnds declares its
  // members. Rows of one codec have the same type, so swapping two of them would still compile,
  // and only the codes expected in the tests would show it.
  parts.video = {
      AnswerRow<1, TeskAvcEncodeParam>,  AnswerRow<2, TeskAvcEncodeParam>,  AnswerRow<3, TeskAvcEncodeParam>,
      AnswerRow<4, TeskHevcEncodeParam>, AnswerRow<5, TeskHevcEncodeParam>, AnswerRow<6, TeskHevcEncodeParam>,
      AnswerRow<7, TeskAv1EncodeParam>,  AnswerRow<8, TeskAv1EncodeParam>,  AnswerRow<9, TeskM2vEncodeParam>,
      AnswerRow<10, TeskVp9EncodeParam>, AnswerRow<11, TeskVp9EncodeParam>, AnswerRow<12, TeskMJpegEncodeParam>,
      AnswerRow<13, TeskVfwEncodeParam>,
  };
  return parts;
}

// One device value and what SetVideoEncodeParam must make of it. A RowCode in result means that
// row was chosen and called; E_FAIL with a null line means no row was chosen at all.
struct DeviceCase {
  const char* composite;
  INT device;
  HRESULT result;
  const wchar_t* line;  // null: E_FAIL without a line
};

// The composite creates its back end inside SetVideoEncodeParam, so the code of the chosen row
// comes straight back from that call. Composite and logger are new for each case, which lets the
// error count be exact.
template <typename Interface, typename Record>
void ExpectDevice(const DeviceCase& c) {
  SCOPED_TRACE(std::string(c.composite) + " device " + std::to_string(c.device));
  auto logger = RecordingTeskLogger::Create();
  auto composite = Make<Interface>(NumberedRows());
  ASSERT_TRUE(composite);
  ASSERT_EQ(composite->SetLogger(logger.Get()), S_OK);
  Record record;
  // Records without an EncodeDevice member skip the assignment at compile time, so the same
  // template serves them and c.device then appears only in the trace.
  if constexpr (requires { record.EncodeDevice; }) record.EncodeDevice = c.device;
  EXPECT_EQ(composite->SetVideoEncodeParam(Nv12Format(64, 48).Get(), &record), c.result);
  const auto errors = logger->Texts(Level::Error);
  if (c.line) {
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], c.line);
  } else {
    EXPECT_TRUE(errors.empty());
  }
}

// HEVC and AV1 choose nothing for a device they have no row for, while H.264, MPEG-2 and VP9 find
// a row for every device tried here. Traced for HEVC device 2: row 5 is called and returns
// RowCode(5), the composite logs the class name CNvEncHevcEncoder and hands the code back
// unchanged.
TEST(Composite, VideoBackEndsAreChosenByEncodeDeviceAndNamedWhenTheyFail) {
  const DeviceCase hevc[] = {
      {"HEVC", 0, E_FAIL, nullptr},
      {"HEVC", 1, RowCode(4), L"cannot create video encoder - CQSVHevcEncoder::CreateInstance()"},
      {"HEVC", 2, RowCode(5), L"cannot create video encoder - CNvEncHevcEncoder::CreateInstance()"},
      {"HEVC", 3, RowCode(6), L"cannot create video encoder - CVCEHevcEncoder::CreateInstance()"},
      {"HEVC", 4, E_FAIL, nullptr},
  };
  for (const auto& c : hevc) ExpectDevice<ITeskHevcAacMp4Encoder, TeskHevcEncodeParam>(c);
  for (const auto& c : hevc) ExpectDevice<ITeskHevcAacMptsEncoder, TeskHevcEncodeParam>(c);
  // Device 0 and the unlisted 7 both land on row 1, so an unknown device is no error for H.264.
  const DeviceCase avc[] = {
      {"H.264", 0, RowCode(1), L"cannot create video encoder - CQSVAvcEncoder::CreateInstance()"},
      {"H.264", 1, RowCode(1), L"cannot create video encoder - CQSVAvcEncoder::CreateInstance()"},
      {"H.264", 2, RowCode(2), L"cannot create video encoder - CNvEncAvcEncoder::CreateInstance()"},
      {"H.264", 3, RowCode(3), L"cannot create video encoder - CVCEAvcEncoder::CreateInstance()"},
      {"H.264", 7, RowCode(1), L"cannot create video encoder - CQSVAvcEncoder::CreateInstance()"},
  };
  for (const auto& c : avc) ExpectDevice<ITeskAvcAacMp4Encoder, TeskAvcEncodeParam>(c);
  for (const auto& c : avc) ExpectDevice<ITeskAvcAacMptsEncoder, TeskAvcEncodeParam>(c);
  // Device 3 selects a row for HEVC and H.264, but AV1 has only rows 7 and 8, so here it ends as
  // E_FAIL without a line.
  const DeviceCase av1[] = {
      {"AV1", 0, E_FAIL, nullptr},
      {"AV1", 1, RowCode(7), L"cannot create video encoder - CQSVAv1Encoder::CreateInstance()"},
      {"AV1", 2, RowCode(8), L"cannot create video encoder - CNvEncAv1Encoder::CreateInstance()"},
      {"AV1", 3, E_FAIL, nullptr},
  };
  for (const auto& c : av1) ExpectDevice<ITeskAv1AacMp4Encoder, TeskAv1EncodeParam>(c);
  const DeviceCase m2v[] = {
      {"MPEG-2", 0, RowCode(9), L"cannot create video encoder - CQSVM2vEncoder::CreateInstance()"},
      {"MPEG-2", 2, RowCode(9), L"cannot create video encoder - CQSVM2vEncoder::CreateInstance()"},
  };
  for (const auto& c : m2v) ExpectDevice<ITeskM2vAacMptsEncoder, TeskM2vEncodeParam>(c);
  for (const auto& c : m2v) ExpectDevice<ITeskM2vMpaM2psEncoder, TeskM2vEncodeParam>(c);
  const DeviceCase vp9[] = {
      {"VP9", 0, RowCode(11), L"cannot create video encoder - CVpxEncoder::CreateInstance()"},
      {"VP9", 1, RowCode(10), L"cannot create video encoder - CQSVVp9Encoder::CreateInstance()"},
      {"VP9", 2, RowCode(10), L"cannot create video encoder - CQSVVp9Encoder::CreateInstance()"},
  };
  for (const auto& c : vp9) ExpectDevice<ITeskVp9OpusWebmEncoder, TeskVp9EncodeParam>(c);
  ExpectDevice<ITeskMJpegPcmAviEncoder, TeskMJpegEncodeParam>(
      {"MJPEG", 0, RowCode(12), L"cannot create video encoder - CQSVMJpegEncoder::CreateInstance()"});
  // The logged class name is CCanopusEncoder although the table's member is CVfwEncoder; the text
  // is matched exactly.
  ExpectDevice<ITeskVfwPcmAviEncoder, TeskVfwEncodeParam>(
      {"VfW", 0, RowCode(13), L"cannot create video encoder - CCanopusEncoder::CreateInstance()"});
}

template <typename Record>
HRESULT CallRow(VideoBackEndFactory<Record> row, IRovaVideoInfo* format, Record record, ITeskVideoEncoder** out) {
  return row(out, nullptr, format, &record);
}

// NVENC and AMF without their devices, and the Video for Windows back end
// for a compressor this machine lacks, answer as this machine does, with
// nothing handed out.
TEST(Composite, BackEndsWithoutTheirDeviceAnswerAsThisMachine) {
  const VideoBackEnds& rows = EngineEncodeParts().video;
  const auto format = Nv12Format(64, 48);
  ITeskVideoEncoder* out = nullptr;
  EXPECT_EQ(CallRow(rows.CNvEncAvcEncoder, format.Get(), TeskAvcEncodeParam(), &out), TESK_E_NVENC_INIT);
  EXPECT_EQ(CallRow(rows.CVCEAvcEncoder, format.Get(), TeskAvcEncodeParam(), &out), TESK_E_AMF_INIT);
  EXPECT_EQ(CallRow(rows.CNvEncAv1Encoder, format.Get(), TeskAv1EncodeParam(), &out), TESK_E_NVENC_INIT);
  TeskVfwEncodeParam hq;
  hq.Codec = 1;
  EXPECT_EQ(CallRow(rows.CVfwEncoder, format.Get(), hq, &out), TESK_E_LIBRARY_NOT_FOUND);
  EXPECT_EQ(out, nullptr);
}

// Only the H.264 MP4 composite writes through the multiplexer library, and
// only with MultiplexerType 1; both MP4 multiplexers fail with the same line.
template <int Row>
HRESULT AnswerMp4Row(ITeskMultiplexer** out, ITeskLogger*, const wchar_t*, INT, const TeskMp4ContainerParam*) {
  *out = nullptr;
  return RowCode(Row);
}

TEST(Composite, OnlyTheAvcMp4CompositeTakesTheMultiplexerLibrary) {
  EncodeParts parts = EngineEncodeParts();
  // Both multiplexers log the same text, so the code alone tells which one was called: 1 for
  // CMcMp4Multiplexer, 2 for CPaxMp4Multiplexer.
  parts.multiplexers.CMcMp4Multiplexer = AnswerMp4Row<1>;
  parts.multiplexers.CPaxMp4Multiplexer = AnswerMp4Row<2>;
  TeskMp4ContainerParam sdk;
  TeskMp4ContainerParam library;
  library.MultiplexerType = 1;
  const std::vector<std::wstring> line{L"cannot create multiplexer - CMp4Multiplexer::CreateInstance()"};
  // The H.264 and HEVC composites have separate interfaces, so the helper takes IUnknown and
  // queries for both. The object must answer one of them, because a null H.264 pointer sends the
  // call to the HEVC one.
  const auto expect = [&](IUnknown* object, const TeskMp4ContainerParam& container, HRESULT result) {
    // A new logger for each call replaces the one set before, so a second call on the same
    // composite again expects exactly one line.
    auto logger = RecordingTeskLogger::Create();
    const auto composite = platform::QueryAs<ITeskAvcAacMp4Encoder>(object);
    const auto hevc = platform::QueryAs<ITeskHevcAacMp4Encoder>(object);
    if (composite) {
      EXPECT_EQ(composite->SetLogger(logger.Get()), S_OK);
    }
    if (hevc) {
      EXPECT_EQ(hevc->SetLogger(logger.Get()), S_OK);
    }
    EXPECT_EQ(composite ? composite->SetContainerParam(L"/nowhere/out.mp4", 1, &container)
                        : hevc->SetContainerParam(L"/nowhere/out.mp4", 1, &container),
              result);
    EXPECT_EQ(logger->Texts(Level::Error), line);
  };
  const auto avc = Make<ITeskAvcAacMp4Encoder>(parts);
  expect(avc.Get(), library, RowCode(2));
  expect(avc.Get(), sdk, RowCode(1));
  const auto hevc = Make<ITeskHevcAacMp4Encoder>(parts);
  expect(hevc.Get(), library, RowCode(1));
  const auto av1 = Make<ITeskAv1AacMp4Encoder>(parts);
  EXPECT_EQ(av1->SetContainerParam(L"/nowhere/out.mp4", 1, &library), RowCode(1));
}

// PrepareEncode needs both a container and an encoder. The first part sets audio without a
// container, the second a container without audio; each must give TESK_E_INVALID_PARAMETER and one
// error line.
TEST(Composite, PrepareBeforeTheContainerOrWithoutAnEncoderFailsBeforeAnyFile) {
  TemporaryFolder folder;
  {
    auto logger = RecordingTeskLogger::Create();
    auto wave = Make<ITeskPcmWaveEncoder>(EngineEncodeParts());
    ASSERT_EQ(wave->SetLogger(logger.Get()), S_OK);
    ASSERT_EQ(wave->SetAudioEncodeParam(MakeAudioFormat(48000, 16, 2).Get()), S_OK);
    // The pointer starts as a non-null dummy so that the null check proves PrepareEncode clears it
    // on failure. It is raw because a ComPtr would try to release the dummy.
    ITeskEncOpeartor* encoder = reinterpret_cast<ITeskEncOpeartor*>(0x1);
    EXPECT_EQ(wave->PrepareEncode(&encoder), TESK_E_INVALID_PARAMETER);
    EXPECT_EQ(encoder, nullptr);
    EXPECT_EQ(logger->Texts(Level::Error).size(), 1u);
  }
  auto logger = RecordingTeskLogger::Create();
  auto wave = Make<ITeskPcmWaveEncoder>(EngineEncodeParts());
  ASSERT_EQ(wave->SetLogger(logger.Get()), S_OK);
  TeskWaveContainerParam container;
  ASSERT_EQ(wave->SetContainerParam(platform::WideFromPath(folder.File("a.wav")).c_str(), 1, &container), S_OK);
  ComPtr<ITeskEncOpeartor> encoder;
  EXPECT_EQ(wave->PrepareEncode(encoder.ReleaseAndGetAddressOf()), TESK_E_INVALID_PARAMETER);
  EXPECT_EQ(logger->Texts(Level::Error).size(), 1u);
  // The path pointed into this folder, so its being empty shows that neither SetContainerParam nor
  // the failed PrepareEncode created a.wav.
  EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST(Composite, NullRecordsAreRefused) {
  auto avc = Make<ITeskAvcAacMp4Encoder>(EngineEncodeParts());
  EXPECT_EQ(avc->SetVideoEncodeParam(Nv12Format(64, 48).Get(), nullptr), E_POINTER);
  EXPECT_EQ(avc->SetAudioEncodeParam(MakeAudioFormat(48000, 16, 2).Get(), nullptr), E_POINTER);
  EXPECT_EQ(avc->SetContainerParam(L"/tmp/x.mp4", 1, nullptr), E_POINTER);
}

// A table of recording parts: the fake back end and the recording
// multiplexer, kept where the test can see them.
ComPtr<FakeVideoEncoder> gVideo;
// The factories in RecordingParts capture nothing and reach the test through these globals. Each
// creation overwrites the last object, so a global shows only the latest one.
ComPtr<RecordingMultiplexer> gMultiplexer;

EncodeParts RecordingParts() {
  EncodeParts parts = EngineEncodeParts();
  parts.video.CQSVAvcEncoder = [](ITeskVideoEncoder** out, ITeskLogger*, IRovaVideoInfo*, TeskAvcEncodeParam*) {
    // The global keeps one reference and the temporary ComPtr's Detach gives the caller another,
    // so the test can still read the fake after the composite is gone.
    gVideo = FakeVideoEncoder::Create(25, 1);
    *out = ComPtr<ITeskVideoEncoder>(gVideo.Get()).Detach();
    return S_OK;
  };
  parts.multiplexers.CMcMp4Multiplexer = [](ITeskMultiplexer** out, ITeskLogger*, const wchar_t*, INT,
                                            const TeskMp4ContainerParam*) {
    gMultiplexer = RecordingMultiplexer::Create();
    *out = ComPtr<ITeskMultiplexer>(gMultiplexer.Get()).Detach();
    return S_OK;
  };
  return parts;
}

TEST(Composite, PrepareOpensTheMultiplexerWithTheEncodersAndHandsItToThem) {
  const EncodeParts parts = RecordingParts();
  const struct { bool audio; } cases[] = {{true}, {false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.audio ? "video and audio" : "video only");
    auto avc = Make<ITeskAvcAacMp4Encoder>(parts);
    TeskAvcEncodeParam video;
    ASSERT_EQ(avc->SetVideoEncodeParam(Nv12Format(64, 48).Get(), &video), S_OK);
    TeskAacEncodeParam aac;
    aac.Bitrate = 128000;
    if (c.audio) {
      ASSERT_EQ(avc->SetAudioEncodeParam(MakeAudioFormat(48000, 16, 2).Get(), &aac), S_OK);
    }
    // A default container record selects CMcMp4Multiplexer, which is the slot RecordingParts
    // fills.
    TeskMp4ContainerParam container;
    ASSERT_EQ(avc->SetContainerParam(L"/nowhere/out.mp4", 1, &container), S_OK);
    ComPtr<ITeskEncOpeartor> encoder;
    ASSERT_EQ(avc->PrepareEncode(encoder.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(gMultiplexer->Calls(), std::vector<std::string>{"Open"});
    EXPECT_EQ(gMultiplexer->OpenedVideo(), static_cast<ITeskVideoEncoder*>(gVideo.Get()));
    EXPECT_EQ(gMultiplexer->OpenedAudio() != nullptr, c.audio);
    // The composite may go first: the operator holds its own references.
    avc = nullptr;
    ASSERT_EQ(encoder->StartEncode(), S_OK);
    ComPtr<IRovaVideoFrame> frame;
    ComPtr<IRovaVideoInfo> format;
    gVideo->GetVideoInfo(format.ReleaseAndGetAddressOf());
    ASSERT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), format.Get(), nullptr), S_OK);
    for (int i = 0; i < 5; ++i) ASSERT_EQ(encoder->SetVideoFrame(frame.Get(), TESK_SOURCE_NO_TIMEOUT), S_OK);
    ASSERT_EQ(encoder->StopEncode(), S_OK);
    // Read after StopEncode, when every frame must have reached the fake once: five frames in,
    // five times kept.
    EXPECT_EQ(gVideo->times.size(), 5u);
    // Cleared so that the next case cannot pass on objects left from this one.
    gVideo = nullptr;
    gMultiplexer = nullptr;
  }
}

}  // namespace
