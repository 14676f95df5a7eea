/*
 * Checks which real back end each recipe yields for a record's EncodeDevice by creating it and
 * asking for its codec. A recipe only selects a factory from the table of video parts; the helper
 * Make then calls that factory, so a test sees both a refusal to choose and a failure to create as
 * an HRESULT. The results depend on the machine the tests run on.
 */
#include <gtest/gtest.h>

#include <string>

#include "EncodeTestMedia.h"
#include "RovaTool.h"
#include "TeskEncEngine/composite/CompositeRecipes.h"
#include "TeskEncEngine/parts/EncodeParts.h"
#include "TeskEncodeParam.h"
#include "TeskEncodeResult.h"
#include "platform/com/ComPtr.h"
#include "support/RecordingTeskLogger.h"
#include "support/ScopedEnvironment.h"

namespace {

using platform::ComPtr;

// What the recipe picks for a record's device, made from this build's parts:
// the result, and the codec of the back end made.
template <typename Record, typename Recipe>
std::pair<HRESULT, TeskCodecType> Make(Recipe recipe, Record record, IRovaVideoInfo* format) {
  const auto part = recipe(EngineEncodeParts().video, record);
  // An empty create means the recipe found no back end for the device. It is turned into E_FAIL so
  // that it compares like any other result, as with HEVC device 0.
  if (!part.create) return {E_FAIL, TeskCodec_UnknownVideo};
  ComPtr<ITeskVideoEncoder> encoder;
  const HRESULT hr = part.create(encoder.ReleaseAndGetAddressOf(), nullptr, format, &record);
  // A failed create leaves the encoder null, so the pair falls back to the unknown codec rather
  // than calling through it.
  return {hr, encoder ? encoder->GetCodecType() : TeskCodec_UnknownVideo};
}

template <typename Record>
Record WithDevice(INT device) {
  Record record{};
  record.Bitrate = 1000000;
  record.EncodeQuality = 7;
  record.EncodeDevice = device;
  return record;
}

TEST(EngineVideoParts, EachRecordAndDeviceMakesItsBackEndOnThisMachine) {
  ScopedEnvironment environment;
  environment.Set("VYRA_TEST_EMULATED_GPU", "0");
  const auto format = Nv12Format(320, 240);
  using Result = std::pair<HRESULT, TeskCodecType>;
  // Without Quick Sync hardware its classes run on the soft implementation;
  // HEVC and AV1 have no software back end; NVENC and AMF find no device.
  EXPECT_EQ(Make(recipes::Avc, WithDevice<TeskAvcEncodeParam>(0), format.Get()), Result(S_OK, TeskCodec_H264));
  EXPECT_EQ(Make(recipes::Avc, WithDevice<TeskAvcEncodeParam>(2), format.Get()).first, TESK_E_NVENC_INIT);
  EXPECT_EQ(Make(recipes::Avc, WithDevice<TeskAvcEncodeParam>(3), format.Get()).first, TESK_E_AMF_INIT);
  EXPECT_EQ(Make(recipes::Hevc, WithDevice<TeskHevcEncodeParam>(0), format.Get()).first, E_FAIL);
  EXPECT_EQ(Make(recipes::Hevc, WithDevice<TeskHevcEncodeParam>(1), format.Get()), Result(S_OK, TeskCodec_Hevc));
  EXPECT_EQ(Make(recipes::Av1, WithDevice<TeskAv1EncodeParam>(0), format.Get()).first, E_FAIL);
  EXPECT_EQ(Make(recipes::Av1, WithDevice<TeskAv1EncodeParam>(1), format.Get()), Result(S_OK, TeskCodec_Av1));
  EXPECT_EQ(Make(recipes::Vp9, WithDevice<TeskVp9EncodeParam>(0), format.Get()), Result(S_OK, TeskCodec_Vp9));
  EXPECT_EQ(Make(recipes::Vp9, WithDevice<TeskVp9EncodeParam>(1), format.Get()), Result(S_OK, TeskCodec_Vp9));
  EXPECT_EQ(Make(recipes::M2v, WithDevice<TeskM2vEncodeParam>(0), format.Get()), Result(S_OK, TeskCodec_Mpeg2Video));
  TeskMJpegEncodeParam jpeg{};
  EXPECT_EQ(Make(recipes::MJpeg, jpeg, format.Get()), Result(S_OK, TeskCodec_MotionJpeg));
  // Of the Video for Windows codecs this machine has the DV compressor.
  TeskVfwEncodeParam vfw{};
  // DV has fixed picture sizes, so this uses 720x480, the NTSC one, in place of the 320x240 used
  // above.
  EXPECT_EQ(Make(recipes::Vfw, vfw, Nv12Format(720, 480).Get()), Result(S_OK, TeskCodec_GrassValleyDv));
  vfw.Codec = 1;
  EXPECT_EQ(Make(recipes::Vfw, vfw, Nv12Format(720, 480).Get()).first, TESK_E_LIBRARY_NOT_FOUND);
}

TEST(EngineVideoParts, APictureTooLargeForTheBackEndIsRefusedAndNothingIsMade) {
  // Only the width is large; the height of 64 is small, so one side alone must be enough for
  // TESK_E_IMAGE_SIZE.
  const auto huge = Nv12Format(8192, 64);
  auto avc = WithDevice<TeskAvcEncodeParam>(1);
  // The factory is called here without Make, because the test also has to see that the encoder
  // pointer stays empty.
  const auto part = recipes::Avc(EngineEncodeParts().video, avc);
  ComPtr<ITeskVideoEncoder> encoder;
  EXPECT_EQ(part.create(encoder.ReleaseAndGetAddressOf(), nullptr, huge.Get(), &avc), TESK_E_IMAGE_SIZE);
  EXPECT_FALSE(encoder);
}

}  // namespace
