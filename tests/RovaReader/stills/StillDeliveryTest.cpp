// A still's kept rows go to the colour converter at every picture read, and
// libswscale's vector code loads whole blocks, a few bytes past the last
// row: the span a reader keeps must hold what the converter reads. The kept
// bytes are laid before a page that cannot be read, so any read past them
// ends the test.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

#include "RovaReader/stills/StillFrameDelivery.h"
#include "RovaReader/stills/StillImageDecoder.h"
#include "RovaTool.h"
#include "common/codecsdk/CMcCallbackBridge.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Utf.h"
#include "support/FfmpegReference.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// Bytes that end where an unreadable page begins.
class GuardedBytes {
 public:
  explicit GuardedBytes(const std::vector<BYTE>& bytes) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t pages = (bytes.size() + page - 1) / page;
    size_ = (pages + 1) * page;
    void* mapped = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return;
    base_ = static_cast<BYTE*>(mapped);
    if (mprotect(base_ + pages * page, page, PROT_NONE) != 0) return;
    data_ = base_ + pages * page - bytes.size();
    std::memcpy(data_, bytes.data(), bytes.size());
  }
  GuardedBytes(const GuardedBytes&) = delete;
  GuardedBytes& operator=(const GuardedBytes&) = delete;
  ~GuardedBytes() {
    if (base_) munmap(base_, size_);
  }
  const BYTE* Data() const { return data_; }

 private:
  BYTE* base_ = nullptr;
  BYTE* data_ = nullptr;
  std::size_t size_ = 0;
};

struct UccFree {
  void operator()(platform::codecsdk::UccConverter* converter) const { platform::codecsdk::UCC_Destroy(converter); }
};

TEST(StillDeliveryTest, TheConverterReadsNothingPastTheKeptRows) {
  TemporaryFolder folder;
  const std::string path = folder.File("wide.jpg").string();
  ASSERT_TRUE(MakeWithFfmpeg({"-f", "lavfi", "-i", "testsrc2=size=1000x100", "-frames:v", "1", path}));
  const CRovaLog log(nullptr);
  StillImage image{};
  ASSERT_EQ(DecodeStillImage(platform::Utf8ToWide(path), log, StillLimits{}, image), S_OK);
  const GuardedBytes kept(image.pixels);
  ASSERT_TRUE(kept.Data());

  ComPtr<IRovaVideoInfo> info;
  ASSERT_EQ(CreateRovaVideoInfo(info.ReleaseAndGetAddressOf(), nullptr), S_OK);
  ASSERT_EQ(info->SetFourCC(image.layout.fourCC), S_OK);
  info->SetSize(RovaMakePair(static_cast<UINT>(image.width), static_cast<UINT>(image.height)));
  info->SetFrameRate(RovaMakePair(30000, 1001));
  info->SetFieldOrder(2);
  CMcDebugCallbackBridge bridge(nullptr);
  const std::unique_ptr<platform::codecsdk::UccConverter, UccFree> converter(
      platform::codecsdk::UCC_Create(bridge.Callbacks()));
  ASSERT_TRUE(converter);
  const StillPicture picture{image.layout.fourCC, kept.Data(), image.width, image.height, image.pitch};
  for (const UINT fourCC : {VideoFourCC_I420, VideoFourCC_NV12, VideoFourCC_YUY2, VideoFourCC_UYVY, VideoFourCC_BGRA,
                            VideoFourCC_RGB3, VideoFourCC_P010}) {
    SCOPED_TRACE(fourCC);
    ComPtr<IRovaVideoFrame> frame;
    ASSERT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), info.Get(), nullptr), S_OK);
    EXPECT_EQ(
        DeliverStill(picture, info.Get(), fourCC, frame.Get(), {converter.get(), bridge.Callbacks(), nullptr}, log),
        S_OK);
  }
}

class FillerThatCannotPaint final : public platform::ComObject<IRovaVideoFrameFiller> {
 public:
  HRESULT FillFrame(IRovaVideoFrame*, const RECT*) noexcept override { return E_FAIL; }
  HRESULT FillRaw(UINT, BYTE*, INT, INT, INT, const RECT*) noexcept override { return S_OK; }
};

// A YUV frame of a still of odd size takes its last column and row from the
// filler: a picture whose margin stays as the storage held it is no delivery.
TEST(StillDeliveryTest, APictureWhoseMarginCannotBePaintedIsNotDelivered) {
  constexpr INT kSide = 5;
  const std::vector<BYTE> pixels(static_cast<std::size_t>(kSide * kSide * 4) + kStillReadPadding, 0x80);
  ComPtr<IRovaVideoInfo> info;
  ASSERT_EQ(CreateRovaVideoInfo(info.ReleaseAndGetAddressOf(), nullptr), S_OK);
  (void)info->SetFourCC(VideoFourCC_BGRA);
  info->SetSize(RovaMakePair(kSide, kSide));
  info->SetFrameRate(RovaMakePair(30000, 1001));
  info->SetFieldOrder(2);
  CMcDebugCallbackBridge bridge(nullptr);
  const std::unique_ptr<platform::codecsdk::UccConverter, UccFree> converter(
      platform::codecsdk::UCC_Create(bridge.Callbacks()));
  ASSERT_TRUE(converter);
  ComPtr<IRovaVideoFrameFiller> painting;
  ASSERT_EQ(CreateRovaVideoFrameFiller(painting.ReleaseAndGetAddressOf(), nullptr), S_OK);
  const ComPtr<IRovaVideoFrameFiller> failing(new FillerThatCannotPaint);
  const StillPicture picture{VideoFourCC_BGRA, pixels.data(), kSide, kSide, kSide * 4};
  const CRovaLog log(nullptr);
  for (const auto& [filler, delivered] : {std::pair{painting.Get(), true}, std::pair{failing.Get(), false}}) {
    SCOPED_TRACE(delivered);
    ComPtr<IRovaVideoFrame> frame;
    ASSERT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), info.Get(), nullptr), S_OK);
    const HRESULT hr = DeliverStill(picture, info.Get(), VideoFourCC_NV12, frame.Get(),
                                    {converter.get(), bridge.Callbacks(), filler}, log);
    EXPECT_EQ(SUCCEEDED(hr), delivered);
  }
}

}  // namespace
