// What the Matroska demuxers make of a source reader's media types: the
// decoder a video subtype gets under each set of open flags, the decoder an
// audio subtype gets, colour codes, and
// the copy of a cached picture into a destination of another pitch.

#include <gtest/gtest.h>

#include <numeric>

#include "RovaReader/hardwaredecoders/VideoDecoderFactories.h"
#include "RovaReader/matroska/CMFMKVTimeDemuxer.h"
#include "RovaReader/matroska/MkvStreamFormat.h"
#include "RovaTool.h"

namespace {

namespace mf = platform::mf;
using platform::ComPtr;

// Runs tables of media subtypes, open flags and colour numbers through the demuxers' mapping
// functions, then checks time scaling and the copy of cached pictures. A video decoder is found in
// two steps: MkvVideoFormatCode turns the subtype into a format code, and ChooseVideoDecoder takes
// that code with the flags. The copy tests start from PatternPicture, whose bytes depend on their
// position, so that a misplaced row or plane shows. The tests share no changing state.
struct VideoChoice {
  // Becomes part of the GoogleTest name, so it must be unique in the table and hold no spaces or
  // punctuation.
  const char* name;
  GUID subtype;
  UINT flags;
  UINT formatCode;
  VideoDecoderKind decoder;
};

// With several hardware flags set, NVDEC goes before QuickSync and QuickSync before AMD. Flags
// that name no hardware decoder leave the software one in place, and MPEG-4 and Motion JPEG go to
// Media Foundation whatever the flags say.
const VideoChoice kVideoChoices[] = {
    {"H264Software", mf::MFVideoFormat_H264, 0, kVideoFormatH264, VideoDecoderKind::Software},
    {"H264EsNvdec", mf::MFVideoFormat_H264_ES, RovaOpen_Nvdec, kVideoFormatH264, VideoDecoderKind::NvDec},
    {"H264QuickSyncBeforeAmd", mf::MFVideoFormat_H264, RovaOpen_QuickSync | RovaOpen_Amf, kVideoFormatH264,
     VideoDecoderKind::QuickSync},
    {"H264NvdecBeforeAll", mf::MFVideoFormat_H264, RovaOpen_HardwareDecoders, kVideoFormatH264,
     VideoDecoderKind::NvDec},
    {"HevcAmd", mf::MFVideoFormat_HEVC, RovaOpen_Amf, kVideoFormatHevc, VideoDecoderKind::Amd},
    {"H265Software", mf::MFVideoFormat_H265, RovaOpen_TimeAddressed, kVideoFormatHevc, VideoDecoderKind::Software},
    {"HevcEsQuickSync", mf::MFVideoFormat_HEVC_ES, RovaOpen_QuickSync, kVideoFormatHevc, VideoDecoderKind::QuickSync},
    {"Vp8Libvpx", mf::MFVideoFormat_VP80, 0, kVideoFormatVp8, VideoDecoderKind::Software},
    {"Vp8Nvdec", mf::MFVideoFormat_VP80, RovaOpen_Nvdec, kVideoFormatVp8, VideoDecoderKind::NvDec},
    {"Vp9Libvpx", mf::MFVideoFormat_VP90, RovaOpen_LowLevelFirst, kVideoFormatVp9, VideoDecoderKind::Software},
    {"Vp9Amd", mf::MFVideoFormat_VP90, RovaOpen_Amf, kVideoFormatVp9, VideoDecoderKind::Amd},
    {"Av1Dav1d", mf::MFVideoFormat_AV1, 0, kVideoFormatAv1, VideoDecoderKind::Software},
    {"Av1QuickSync", mf::MFVideoFormat_AV1, RovaOpen_QuickSync, kVideoFormatAv1, VideoDecoderKind::QuickSync},
    {"Mpeg4WhateverTheFlags", mf::MFVideoFormat_MP4V, RovaOpen_HardwareDecoders, kVideoFormatMpeg4,
     VideoDecoderKind::MediaFoundation},
    {"MotionJpegWhateverTheFlags", mf::MFVideoFormat_MJPG, RovaOpen_Nvdec, kVideoFormatMotionJpeg,
     VideoDecoderKind::MediaFoundation},
    {"MotionJpegNoFlags", mf::MFVideoFormat_MJPG, 0, kVideoFormatMotionJpeg, VideoDecoderKind::MediaFoundation},
};

class MatroskaVideoChoiceTest : public testing::TestWithParam<VideoChoice> {};

TEST_P(MatroskaVideoChoiceTest, SubtypeAndFlagsPickTheDecoder) {
  const VideoChoice& choice = GetParam();
  const UINT code = MkvVideoFormatCode(choice.subtype);
  EXPECT_EQ(code, choice.formatCode);
  // Uses the code just computed, not the one in the table, so the two steps are tested as a chain.
  EXPECT_EQ(ChooseVideoDecoder(code, choice.flags), choice.decoder);
}

INSTANTIATE_TEST_SUITE_P(Subtypes, MatroskaVideoChoiceTest, testing::ValuesIn(kVideoChoices),
                         [](const testing::TestParamInfo<VideoChoice>& param) { return param.param.name; });

TEST(MatroskaStreamFormat, SubtypesWithoutADecoderHaveNoFormatCode) {
  // Zero is the answer for "no decoder". The last entry is a major type given as a subtype: its
  // GUID is built like a FourCC subtype, so it must be turned down by its value and not by its
  // shape.
  for (const GUID& subtype :
       {mf::FourCCSubtype(mf::MakeFourCC('W', 'V', 'C', '1')), mf::FourCCSubtype(0), GUID_NULL, mf::MFMediaType_Video})
    EXPECT_EQ(MkvVideoFormatCode(subtype), 0u);
}

TEST(MatroskaStreamFormat, AudioSubtypesPickTheDecoder) {
  const std::pair<GUID, AudioCoding> cases[] = {
      {mf::MFAudioFormat_AAC, AudioCoding::Aac},
      {mf::MFAudioFormat_MP3, AudioCoding::MpegAudio},
      {mf::MFAudioFormat_MPEG, AudioCoding::MpegAudio},
      {mf::MFAudioFormat_Opus, AudioCoding::Opus},
      {mf::MFAudioFormat_Dolby_AC3, AudioCoding::Unsupported},
      {mf::MFAudioFormat_Vorbis, AudioCoding::Unsupported},
      {mf::MFAudioFormat_FLAC, AudioCoding::Unsupported},
  };
  // The first field of the GUID is printed to tell which entry failed.
  for (const auto& [subtype, coding] : cases) EXPECT_EQ(MkvAudioCoding(subtype), coding) << subtype.Data1;
}

// Media Foundation numbers its colour values differently from H.273, so they cannot be passed
// through: BT.709 primaries are 2 there and 1 here. H.273 uses 2 for "unspecified", which is why
// an unknown transfer or matrix of 0 becomes 2. The range becomes a full-range flag: 1 (0 to 255)
// gives 1, and 2 (16 to 235) gives 0.
TEST(MatroskaStreamFormat, ColourValuesBecomeH273Codes) {
  EXPECT_EQ(PrimariesFromMF(2), 1);
  EXPECT_EQ(PrimariesFromMF(7), 22);
  EXPECT_EQ(PrimariesFromMF(9), 9);
  EXPECT_EQ(PrimariesFromMF(11), 2);
  EXPECT_EQ(TransferFromMF(5), 1);
  EXPECT_EQ(TransferFromMF(13), 14);
  EXPECT_EQ(TransferFromMF(15), 16);
  EXPECT_EQ(TransferFromMF(16), 18);
  EXPECT_EQ(TransferFromMF(0), 2);
  EXPECT_EQ(MatrixFromMF(2), 5);
  EXPECT_EQ(MatrixFromMF(4), 10);
  EXPECT_EQ(MatrixFromMF(0), 2);
  EXPECT_EQ(RangeFromMF(1), 1);
  EXPECT_EQ(RangeFromMF(2), 0);
}

TEST(MatroskaTimes, ScalingHoldsBrokenValuesWithinTheLimit) {
  constexpr INT64 kLimit = CMFMKVDemuxerBase::kTimeLimit;
  // Scale multiplies by the second argument and divides by the third. Thirty frames at 30000/1001
  // last 1.001 s, which is 27,027,000 ticks of a 27 MHz clock.
  EXPECT_EQ(CMFMKVDemuxerBase::Scale(30, 1001 * 27'000'000LL, 30000), 27'027'000);
  // The true result, about 1.2e19, does not fit in 64 bits at all, so it has to be held at the
  // limit and not wrap round to a negative time.
  EXPECT_EQ(CMFMKVDemuxerBase::Scale(INT64_MAX / 2, 27, 10), kLimit);
  EXPECT_EQ(CMFMKVDemuxerBase::Scale(-(INT64_MAX / 2), 1'000'000, 3), -kLimit);
  // The product would overflow 64 bits; the result does not.
  EXPECT_EQ(CMFMKVDemuxerBase::Scale(INT64_MAX / 1000, 3000, 10000), 2767011611056432LL);
  // A divisor of zero gives 0 instead of a division fault.
  EXPECT_EQ(CMFMKVDemuxerBase::Scale(5, 7, 0), 0);
}

// A cached I420 picture whose every byte tells its plane, row and column.
ComPtr<IRovaVideoFrame> PatternPicture(INT width, INT height) {
  ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(CreateRovaVideoInfo(format.ReleaseAndGetAddressOf(), nullptr), S_OK);
  EXPECT_EQ(format->SetFourCC(VideoFourCC_I420), S_OK);
  format->SetSize(RovaMakePair(width, height));
  ComPtr<IRovaVideoFrame> frame;
  EXPECT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), format.Get(), nullptr), S_OK);
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(frame.Get());
  EXPECT_TRUE(SUCCEEDED(memory->Allocate(VideoFourCC_I420, width, height)));
  for (INT plane = 0; plane < 3; ++plane) {
    BYTE* pointer = nullptr;
    INT planeWidth = 0, stride = 0, rows = 0;
    EXPECT_EQ(memory->GetPlanePointer(plane, &pointer), S_OK);
    EXPECT_EQ(memory->GetPlaneLayout(plane, &planeWidth, &stride, &rows), S_OK);
    // The fill runs over the whole stride, padding included, which the whole-plane test relies on
    // when it compares padding too. Values wrap at 256: plane 2, row 23, column 30 is 160 + 69 +
    // 30 = 259, stored as 3. Rows next to each other differ by 3 in each column, so a copy that is
    // one row off is caught.
    for (INT row = 0; row < rows; ++row)
      for (INT column = 0; column < stride; ++column)
        pointer[row * stride + column] = static_cast<BYTE>(plane * 80 + row * 3 + column);
  }
  return frame;
}

TEST(MatroskaCachedPicture, CopiesRowByRowIntoAWiderPitch) {
  constexpr INT kWidth = 64;
  constexpr INT kHeight = 48;
  const auto source = PatternPicture(kWidth, kHeight);
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(source.Get());
  constexpr INT kPitch = 100;  // the destination's rows are longer
  std::vector<BYTE> planes[3];
  platform::codecsdk::McFrameDescriptor destination{};
  for (INT plane = 0; plane < 3; ++plane) {
    // I420 chroma planes have half the rows of the luma plane, and half its pitch here.
    const INT rows = plane == 0 ? kHeight : kHeight / 2;
    // Neighbouring bytes in a pattern row differ, so a row still holding this constant fill cannot
    // pass for a copied one.
    planes[plane].assign(static_cast<std::size_t>(kPitch * rows), 0xEE);
    destination.plane[plane] = planes[plane].data();
    destination.stride[plane] = plane == 0 ? kPitch : kPitch / 2;
  }
  ASSERT_EQ(CopyCachedPicture(source.Get(), destination), S_OK);
  for (INT plane = 0; plane < 3; ++plane) {
    BYTE* from = nullptr;
    INT width = 0, stride = 0, rows = 0;
    ASSERT_EQ(memory->GetPlanePointer(plane, &from), S_OK);
    ASSERT_EQ(memory->GetPlaneLayout(plane, &width, &stride, &rows), S_OK);
    // With equal pitches the test would no longer exercise the row-by-row copy.
    ASSERT_NE(stride, destination.stride[plane]);
    for (INT row = 0; row < rows; ++row) {
      const BYTE* to = destination.plane[plane] + row * destination.stride[plane];
      // Only the visible width is compared; what the copy leaves in the padding does not matter.
      ASSERT_TRUE(std::equal(to, to + width, from + row * stride)) << plane << " " << row;
    }
  }
}

TEST(MatroskaCachedPicture, PlanesOfTheSamePitchCopyWhole) {
  const auto source = PatternPicture(32, 16);
  const auto memory = platform::QueryAs<IRovaSystemMemoryVideoFrame>(source.Get());
  std::vector<BYTE> copy(static_cast<std::size_t>(memory->GetBufferSize()), 0);
  platform::codecsdk::McFrameDescriptor destination{};
  for (INT plane = 0; plane < 3; ++plane) {
    BYTE* from = nullptr;
    INT stride = 0;
    ASSERT_EQ(memory->GetPlanePointer(plane, &from), S_OK);
    ASSERT_EQ(memory->GetPlaneLayout(plane, nullptr, &stride, nullptr), S_OK);
    // Each plane keeps its offset from the source buffer's start, so the copy has the same layout
    // and can be compared as one block.
    destination.plane[plane] = copy.data() + (from - memory->GetBufferPointer());
    destination.stride[plane] = stride;
  }
  ASSERT_EQ(CopyCachedPicture(source.Get(), destination), S_OK);
  const BYTE* original = memory->GetBufferPointer();
  BYTE* lastPlane = nullptr;
  INT stride = 0, rows = 0;
  ASSERT_EQ(memory->GetPlanePointer(2, &lastPlane), S_OK);
  ASSERT_EQ(memory->GetPlaneLayout(2, nullptr, &stride, &rows), S_OK);
  // Ends after the last row of the third plane; bytes the buffer may have beyond it are not
  // compared.
  const auto used = static_cast<std::size_t>(lastPlane - original + stride * rows);
  EXPECT_TRUE(std::equal(copy.begin(), copy.begin() + static_cast<std::ptrdiff_t>(used), original));
}

}  // namespace
