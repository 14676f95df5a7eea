/*
 * Pins how a record kind and a device number lead to an encoder class, first in the lookup table
 * and then through real creation. A pair without a row fails with E_FAIL and logs nothing, while a
 * row whose class cannot be created hands on that class's own error and logs its name. The logger
 * is shared within a test, so the order of the calls decides what it holds at each check.
 */
#include "TeskEncEngine/videobackends/VideoBackEndTable.h"

#include <gtest/gtest.h>

#include <string>

#include "RovaTool.h"
#include "TeskEncodeParam.h"
#include "TeskEncodeResult.h"
#include "platform/com/ComPtr.h"
#include "support/RecordingTeskLogger.h"

namespace {

using platform::ComPtr;
using Level = RecordingTeskLogger::Level;

ComPtr<IRovaVideoInfo> Nv12(INT width, INT height) {
  ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr), S_OK);
  format->SetFourCC(VideoFourCC_NV12);
  format->SetSize(RovaMakePair(static_cast<UINT>(width), static_cast<UINT>(height)));
  format->SetFrameRate(RovaMakePair(25, 1));
  return format;
}

TEST(VideoBackEndTable, EveryRecordAndDeviceFindsItsClass) {
  // An unlisted device number is not treated alike by the kinds: AVC 9 ends at the class that
  // devices 0 and 1 use, while HEVC 4 finds no row. For VP9, device 0 has its own class and
  // devices 1 and 2 share another.
  const struct {
    VideoRecordKind kind;
    INT device;
    const wchar_t* className;  // null: no back end
  } cases[] = {
      {VideoRecordKind::Avc, 0, L"CQSVAvcEncoder"},
      {VideoRecordKind::Avc, 1, L"CQSVAvcEncoder"},
      {VideoRecordKind::Avc, 2, L"CNvEncAvcEncoder"},
      {VideoRecordKind::Avc, 3, L"CVCEAvcEncoder"},
      {VideoRecordKind::Avc, 9, L"CQSVAvcEncoder"},
      {VideoRecordKind::Hevc, 0, nullptr},
      {VideoRecordKind::Hevc, 1, L"CQSVHevcEncoder"},
      {VideoRecordKind::Hevc, 2, L"CNvEncHevcEncoder"},
      {VideoRecordKind::Hevc, 3, L"CVCEHevcEncoder"},
      {VideoRecordKind::Hevc, 4, nullptr},
      {VideoRecordKind::Av1, 0, nullptr},
      {VideoRecordKind::Av1, 1, L"CQSVAv1Encoder"},
      {VideoRecordKind::Av1, 2, L"CNvEncAv1Encoder"},
      {VideoRecordKind::Av1, 3, nullptr},
      {VideoRecordKind::Vp9, 0, L"CVpxEncoder"},
      {VideoRecordKind::Vp9, 1, L"CQSVVp9Encoder"},
      {VideoRecordKind::Vp9, 2, L"CQSVVp9Encoder"},
      {VideoRecordKind::M2v, 0, L"CQSVM2vEncoder"},
      {VideoRecordKind::M2v, 2, L"CQSVM2vEncoder"},
      {VideoRecordKind::MJpeg, 3, L"CQSVMJpegEncoder"},
      {VideoRecordKind::Vfw, 0, L"CVfwEncoder"},
  };
  for (const auto& c : cases) {
    const VideoBackEndRow* row = FindVideoBackEnd(c.kind, c.device);
    // A missing row becomes a text of its own, so both sides compare as strings and a null row is
    // not read.
    const std::wstring found = row ? row->className : L"(none)";
    EXPECT_EQ(found, c.className ? c.className : L"(none)") << static_cast<int>(c.kind) << " device " << c.device;
  }
}

TEST(VideoBackEndTable, CreationFollowsTheRecordsDevice) {
  const auto format = Nv12(64, 64);
  const auto logger = RecordingTeskLogger::Create();
  ComPtr<ITeskVideoEncoder> encoder;

  // The zeroed record leaves EncodeDevice at 0, for which neither HEVC nor AV1 has a row.
  TeskHevcEncodeParam hevc{};
  EXPECT_EQ(
      CreateVideoBackEnd(encoder.ReleaseAndGetAddressOf(), logger.Get(), format.Get(), VideoRecordKind::Hevc, &hevc),
      E_FAIL);
  TeskAv1EncodeParam av1{};
  EXPECT_EQ(
      CreateVideoBackEnd(encoder.ReleaseAndGetAddressOf(), logger.Get(), format.Get(), VideoRecordKind::Av1, &av1),
      E_FAIL);
  EXPECT_FALSE(encoder);
  // Must be read before the AVC failures below, which write error lines to this logger.
  EXPECT_TRUE(logger->Lines().empty());

  TeskAvcEncodeParam avc{};
  avc.EncodeDevice = 0;
  avc.EncodeQuality = 7;
  ASSERT_EQ(
      CreateVideoBackEnd(encoder.ReleaseAndGetAddressOf(), logger.Get(), format.Get(), VideoRecordKind::Avc, &avc),
      S_OK);
  EXPECT_EQ(encoder->GetCodecType(), TeskCodec_H264);
  encoder = nullptr;

  // A class that is not built in, and a back end whose creation fails, name the class.
  avc.EncodeDevice = 2;
  EXPECT_EQ(
      CreateVideoBackEnd(encoder.ReleaseAndGetAddressOf(), logger.Get(), format.Get(), VideoRecordKind::Avc, &avc),
      E_NOTIMPL);
  EXPECT_TRUE(logger->Contains(Level::Error, L"cannot create video encoder - CNvEncAvcEncoder::CreateInstance()"));
  avc.EncodeDevice = 1;
  // A width of 8192 is more than the class for device 1 takes, so the row is found but creation
  // fails, and the specific size error comes back instead of a general one.
  const auto huge = Nv12(8192, 64);
  EXPECT_EQ(CreateVideoBackEnd(encoder.ReleaseAndGetAddressOf(), logger.Get(), huge.Get(), VideoRecordKind::Avc, &avc),
            TESK_E_IMAGE_SIZE);
  EXPECT_FALSE(encoder);
  EXPECT_TRUE(logger->Contains(Level::Error, L"cannot create video encoder - CQSVAvcEncoder::CreateInstance()"));
  // The device is read from the record, so a null record gives nothing to look up and is refused.
  EXPECT_EQ(
      CreateVideoBackEnd(encoder.ReleaseAndGetAddressOf(), logger.Get(), format.Get(), VideoRecordKind::Avc, nullptr),
      E_POINTER);
}

TEST(VideoBackEndTable, TheOtherCodecsCreateTheirClassesAndHevcAndAv1NeedADevice) {
  const auto logger = RecordingTeskLogger::Create();
  const auto format = Nv12(320, 240);
  const struct {
    VideoRecordKind kind;
    INT device;
    HRESULT result;
    TeskCodecType codec;
  } cases[] = {
      // No software HEVC or AV1 back end: device 0 has no row.
      {VideoRecordKind::Hevc, 0, E_FAIL, TeskCodec_UnknownVideo},
      {VideoRecordKind::Av1, 0, E_FAIL, TeskCodec_UnknownVideo},
      // Device 1 without Quick Sync hardware falls back to the soft implementation.
      {VideoRecordKind::Hevc, 1, S_OK, TeskCodec_Hevc},
      {VideoRecordKind::Av1, 1, S_OK, TeskCodec_Av1},
      {VideoRecordKind::Vp9, 0, S_OK, TeskCodec_Vp9},
      {VideoRecordKind::Vp9, 1, S_OK, TeskCodec_Vp9},
      {VideoRecordKind::M2v, 0, S_OK, TeskCodec_Mpeg2Video},
  };
  for (const auto& c : cases) {
    // One record type serves every kind in this table; the device inside it picks the row.
    TeskVideoEncodeParam record{};
    record.Bitrate = 1000000;
    record.EncodeQuality = 7;
    record.EncodeDevice = c.device;
    ComPtr<ITeskVideoEncoder> encoder;
    EXPECT_EQ(CreateVideoBackEnd(encoder.ReleaseAndGetAddressOf(), logger.Get(), format.Get(), c.kind, &record),
              c.result)
        << static_cast<int>(c.kind) << " " << c.device << "\n"
        << [&] {
             // Runs only when the comparison fails. The logger lives through all cases, so the
             // text may include errors of earlier ones; narrowing character by character suits
             // plain ASCII lines.
             std::string text;
             for (const auto& line : logger->Texts(Level::Error)) text += std::string(line.begin(), line.end()) + "\n";
             return text;
           }();
    // Rows expected to fail carry TeskCodec_UnknownVideo as a filler, as there is no encoder to
    // ask.
    if (SUCCEEDED(c.result)) {
      ASSERT_TRUE(encoder);
      EXPECT_EQ(encoder->GetCodecType(), c.codec);
    }
  }
  TeskMJpegEncodeParam jpeg{};
  ComPtr<ITeskVideoEncoder> encoder;
  // The MJPEG back end gets an NV12 format like the one above, with a zeroed record.
  const auto yuy2 = Nv12(320, 240);
  ASSERT_EQ(
      CreateVideoBackEnd(encoder.ReleaseAndGetAddressOf(), logger.Get(), yuy2.Get(), VideoRecordKind::MJpeg, &jpeg),
      S_OK);
  EXPECT_EQ(encoder->GetCodecType(), TeskCodec_MotionJpeg);
}

}  // namespace
