// The library as callers load it: its exports and the readers it has.

#include <gtest/gtest.h>

#include "PictureListReader.h"
#include "RovaReader.h"
#include "RovaReader/audio/TextConversion.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Module.h"

namespace {

using platform::ComPtr;

class ReaderLibrary : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(library_.Load(L"RovaReader.dll"), S_OK); }

  template <typename Function>
  Function Export(const char* name) {
    const auto function = library_.Export<Function>(name);
    EXPECT_TRUE(function) << name;
    return function;
  }

  platform::Module library_;
};

TEST_F(ReaderLibrary, BridgeRefusesUnknownNamesAndReportsMissingFiles) {
  const auto create = Export<decltype(&CreateRovaFileReader)>("CreateRovaFileReader");
  ComPtr<IRovaFileReader> reader;
  ASSERT_EQ(create(reader.ReleaseAndGetAddressOf(), nullptr), S_OK);
  // A name without a known extension goes to the codec-SDK readers, the
  // import-API one and then the older one, and both report the missing file.
  EXPECT_EQ(reader->Open(L"/m/none", RovaOpen_RetryOtherSdkReader, nullptr, nullptr), E_FAIL);
  // Names a built-in reader takes reach it, and it reports that the file is missing.
  for (const wchar_t* path : {L"/m/a.wav", L"/m/a.mp4", L"/m/a.mkv"})
    EXPECT_EQ(reader->Open(path, RovaOpen_RetryOtherSdkReader, nullptr, nullptr), E_FAIL) << path;
  EXPECT_EQ(reader->Open(L"/m/a.png", 0, nullptr, nullptr), E_NOTIMPL);
  const wchar_t* path = nullptr;
  EXPECT_EQ(reader->GetPath(&path), E_FAIL);
  EXPECT_EQ(platform::QueryAs<IRovaFileReader3>(reader.Get())->IsSupportedExtension(L".m2ts"), S_OK);
}

TEST_F(ReaderLibrary, PlaceholderOpensWithoutAFileAndTheCheckerFindsNoHardware) {
  ComPtr<IRovaFileReader> placeholder;
  ASSERT_EQ(
      Export<decltype(&CreateRovaDummyReader)>("CreateRovaDummyReader")(placeholder.ReleaseAndGetAddressOf(), nullptr),
      S_OK);
  EXPECT_EQ(placeholder->Open(nullptr, 0, nullptr, nullptr), S_OK);
  INT frames = -1;
  EXPECT_EQ(placeholder->GetTotalFrames(&frames), S_OK);
  EXPECT_EQ(frames, 0);
  // The decoder checker finds no hardware decoder on a machine without one.
  ComPtr<IRovaDecoderChecker> checker;
  ASSERT_EQ(Export<decltype(&CreateRovaDecoderChecker)>("CreateRovaDecoderChecker")(checker.ReleaseAndGetAddressOf(),
                                                                                    nullptr),
            S_OK);
  INT caps = -1;
  EXPECT_EQ(checker->GetDecoderCaps(&caps), S_OK);
  EXPECT_EQ(caps, 0);
}

TEST_F(ReaderLibrary, WrappingReadersPresentAnOpenedSource) {
  const auto convert = Export<decltype(&CreateRovaFrameRateConvertReader)>("CreateRovaFrameRateConvertReader");
  const auto cut = Export<decltype(&CreateRovaSectionFileReader)>("CreateRovaSectionFileReader");
  IRovaFileReader* untouched = reinterpret_cast<IRovaFileReader*>(0x1);
  EXPECT_EQ(convert(&untouched, RovaMakePair(30, 1), 2, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(cut(&untouched, 0, 10, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(untouched, reinterpret_cast<IRovaFileReader*>(0x1));

  const auto source = PictureListReader::Create(RovaMakePair(60000, 1001), 2, 16, 8, NumberedPictures(4, 16, 8));
  ComPtr<IRovaFileReader> converted;
  ASSERT_EQ(convert(converted.ReleaseAndGetAddressOf(), RovaMakePair(30000, 1001), 2, source.Get(), nullptr), S_OK);
  ComPtr<IRovaFileReader> section;
  ASSERT_EQ(cut(section.ReleaseAndGetAddressOf(), 1, 10, converted.Get(), nullptr), S_OK);
  INT frames = 0;
  EXPECT_EQ(section->GetTotalFrames(&frames), S_OK);
  EXPECT_EQ(frames, 1);
  // Section frame 0 is converted frame 1, source picture 2.
  const auto frame = MakeI420Frame(16, 8);
  ASSERT_EQ(section->GetVideoBuffer(0, VideoFourCC_I420, frame.Get(), 0), S_OK);
  EXPECT_EQ(PackedPlanes(frame.Get()).front(), 3);
}

TEST(TextConversion, Utf8TextOfOutsideLibrariesBecomesWide) {
  EXPECT_EQ(Utf8ToWide("Invalid AV1 bitstream \xE2\x80\x94 f\xC3\xBC"), L"Invalid AV1 bitstream \u2014 f\u00FC");
  EXPECT_EQ(Utf8ToWide(nullptr), L"");
  EXPECT_EQ(Utf8ToWide("cut \xE2\x80"), L"cut \uFFFD");
}

}  // namespace
