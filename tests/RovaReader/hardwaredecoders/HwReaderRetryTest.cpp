// A Matroska file opened with a hardware flag: on this machine each vendor's
// decoder fails with its own log line and the reader bridge opens the file
// again without the hardware flags, in software; on the emulated GPU the
// vendor's decoder itself serves the demuxer.

#include <gtest/gtest.h>

#include "HwDecoderStreams.h"
#include "RovaReader/bridge/CReaderBridge.h"
#include "RovaReader/bridge/ReaderFactories.h"
#include "RovaTool.h"
#include "platform/text/Utf.h"
#include "support/RecordingLogger.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;
using Level = RecordingLogger::Level;

// The emulated tests run in every build; without the emulated GPU in the
// program folder they would run on this machine's (absent) decoders.
TEST(EmulatedGpuSwitch, IsOfferedInEveryBuild) {
  const EmulatedGpuScope gpu;
  EXPECT_TRUE(platform::hw::EmulatedGpuSwitchedOn());
}

struct VendorCase {
  const char* name;
  UINT flags;
  // What this machine logs when the vendor's decoder fails.
  const wchar_t* failure;
  // What the vendor's decoder logs once it is made.
  const wchar_t* made;
};

const VendorCase kVendors[] = {
    {"Nvdec", RovaOpen_Nvdec, L"cuInit() failed : 100", L"InitCuda() succeeded"},
    {"QuickSync", RovaOpen_QuickSync, L"MFXVideoSession::InitEx() failed : -3", L"InitQsv() succeeded"},
    {"Amf", RovaOpen_Amf, L"LoadLibrary(libamfrt64.so.1) failed", L"AMFInit() suceeded."},
};

class HardwareOpen : public testing::TestWithParam<VendorCase> {
 protected:
  void SetUp() override {
    path_ = folder_.File("clip.mkv").string();
    ASSERT_TRUE(EncodeClip(path_, kH264));
    reference_ = FrameMd5s(path_, "yuv420p");
    ASSERT_EQ(reference_.size(), kFrames);
    ASSERT_EQ(platform::CreateComObject<CReaderBridge>(reader_.ReleaseAndGetAddressOf(), platform::NoInit{},
                                                       EngineReaderFactories(), logger_.Get()),
              S_OK);
  }

  HRESULT Open() { return reader_->Open(platform::Utf8ToWide(path_).c_str(), GetParam().flags, nullptr, nullptr); }

  // The checksum of the picture at index, read as I420.
  std::string PictureMd5(INT index) {
    ComPtr<IRovaVideoInfo> format;
    EXPECT_EQ(reader_->GetVideoInfo(format.ReleaseAndGetAddressOf()), S_OK);
    ComPtr<IRovaVideoFrame> frame;
    EXPECT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), format.Get(), nullptr), S_OK);
    if (FAILED(reader_->GetVideoBuffer(index, VideoFourCC_I420, frame.Get(), 0))) return {};
    return Md5Hex(PackedPlanes(frame.Get()));
  }

  TemporaryFolder folder_;
  std::string path_;
  std::vector<std::string> reference_;
  ComPtr<RecordingLogger> logger_ = RecordingLogger::Create();
  ComPtr<IRovaFileReader> reader_;
};

TEST_P(HardwareOpen, OnThisMachineTheFileOpensInSoftware) {
  ASSERT_EQ(Open(), S_OK);
  EXPECT_TRUE(logger_->Contains(Level::Error, GetParam().failure));
  EXPECT_FALSE(logger_->Contains(Level::Info, GetParam().made));
  EXPECT_EQ(PictureMd5(0), reference_[0]);
  EXPECT_EQ(PictureMd5(7), reference_[7]);
}

TEST_P(HardwareOpen, OnTheEmulatedGpuTheVendorsDecoderServes) {
  const EmulatedGpuScope gpu;
  ASSERT_EQ(Open(), S_OK);
  EXPECT_TRUE(logger_->Contains(Level::Info, GetParam().made));
  EXPECT_FALSE(logger_->Contains(Level::Error, GetParam().failure));
  EXPECT_EQ(PictureMd5(0), reference_[0]);
  EXPECT_EQ(PictureMd5(7), reference_[7]);
  EXPECT_EQ(PictureMd5(2), reference_[2]);
}

INSTANTIATE_TEST_SUITE_P(Vendors, HardwareOpen, testing::ValuesIn(kVendors),
                         [](const testing::TestParamInfo<VendorCase>& param) { return param.param.name; });

}  // namespace
