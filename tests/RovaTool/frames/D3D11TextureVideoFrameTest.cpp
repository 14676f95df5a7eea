/*
 * Creates video frames that hold a D3D11 texture on the host device and checks the texture chosen,
 * the format record beside it, and what locking, cloning, copying and changing format do to both.
 * The helpers reach the texture and its pixels by asking a frame for its other interfaces. Failure
 * and fallback paths are reached by making devices that refuse chosen formats. Many checks turn on
 * the texture and the record being separate: the record's FourCC and picture size may differ from
 * the texture's format and size.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "RovaTool.h"
#include "platform/com/ComPtr.h"
#include "platform/gfx/HostD3D11Device.h"
#include "support/FormatRecords.h"
#include "support/RecordingLogger.h"

namespace {

using platform::ComPtr;

// Formats listed in refused are turned down by the device, both when its support is asked and when
// a texture is created. An empty list gives the ordinary device.
ComPtr<ID3D11Device> MakeDevice(std::vector<DXGI_FORMAT> refused = {}) {
  ComPtr<ID3D11Device> device;
  EXPECT_EQ(platform::HostD3D11Device::Create(device.ReleaseAndGetAddressOf(), std::move(refused)), S_OK);
  return device;
}

// The format record passed in is a temporary whose local reference ends with the statement. A
// failed creation is recorded but does not stop the test, so callers that go on to use the frame
// can assert it first.
ComPtr<IRovaVideoFrame> MakeFrame(ID3D11Device* device, UINT fourCC, INT width, INT height,
                                  IRovaLogger* logger = nullptr) {
  ComPtr<IRovaVideoFrame> frame;
  EXPECT_EQ(CreateRovaD3D11TextureVideoFrame(frame.ReleaseAndGetAddressOf(),
                                             MakeVideoFormat(fourCC, width, height).Get(), device, logger),
            S_OK);
  return frame;
}

ComPtr<IRovaD3D11TextureVideoFrame> TextureFrame(const ComPtr<IRovaVideoFrame>& frame) {
  ComPtr<IRovaD3D11TextureVideoFrame> texture;
  EXPECT_EQ(frame.As(texture), S_OK);
  return texture;
}

// Gives the texture held at this moment. CreateTexture and ChangeFormat may replace it, so tests
// compare this pointer before and after to see whether the texture was kept.
ComPtr<ID3D11Texture2D> TextureOf(const ComPtr<IRovaVideoFrame>& frame) {
  ComPtr<ID3D11Texture2D> texture;
  EXPECT_EQ(TextureFrame(frame)->GetTexture(texture.ReleaseAndGetAddressOf()), S_OK);
  return texture;
}

D3D11_TEXTURE2D_DESC DescriptionOf(const ComPtr<IRovaVideoFrame>& frame) {
  D3D11_TEXTURE2D_DESC desc{};
  TextureOf(frame)->GetDesc(&desc);
  return desc;
}

// Reads the code from the frame's record, not from the texture, which cannot tell it: a UYVY
// frame, for example, holds a YUY2 texture.
UINT FourCCOf(IRovaVideoFrame* frame) {
  ComPtr<IRovaVideoInfo> format;
  EXPECT_EQ(frame->GetVideoInfo(format.ReleaseAndGetAddressOf()), S_OK);
  return format->GetFourCC();
}

// Writes a counting pattern into the picture through Lock and returns it.
std::vector<BYTE> Paint(const ComPtr<IRovaVideoFrame>& frame, BYTE seed) {
  ComPtr<IRovaRawVideoBuffer> raw;
  EXPECT_EQ(frame.As(raw), S_OK);
  BYTE* pixels = nullptr;
  INT pitch = 0;
  EXPECT_EQ(raw->Lock(&pixels, &pitch), S_OK);
  const auto desc = DescriptionOf(frame);
  // Pitch times texture height takes in the padding at the end of each row. For NV12 that is the
  // luma plane alone, as the chroma rows lie after it.
  std::vector<BYTE> painted(static_cast<std::size_t>(pitch) * desc.Height);
  // 13 is odd, so the bytes run through all 256 values before they repeat, and a shifted row or
  // offset shows up in a comparison.
  for (std::size_t i = 0; i < painted.size(); ++i) painted[i] = pixels[i] = static_cast<BYTE>(seed + i * 13);
  raw->Unlock();
  return painted;
}

// Copies the bytes out before Unlock, after which the mapped pointer may no longer be used. The
// caller's count must fit the mapping; a count from Paint fits a texture of the same format, size
// and pitch.
std::vector<BYTE> Read(const ComPtr<IRovaVideoFrame>& frame, std::size_t bytes) {
  ComPtr<IRovaRawVideoBuffer> raw;
  EXPECT_EQ(frame.As(raw), S_OK);
  BYTE* pixels = nullptr;
  INT pitch = 0;
  EXPECT_EQ(raw->Lock(&pixels, &pitch), S_OK);
  std::vector<BYTE> read(pixels, pixels + bytes);
  raw->Unlock();
  return read;
}

struct FormatCase {
  UINT fourCC;
  DXGI_FORMAT textureFormat;
};

// Several codes share a texture format: YUY2 with UYVY, and BGR3 with BGR4. That is why each frame
// has to keep its own FourCC.
const FormatCase kTextureFormats[] = {
    {VideoFourCC_NV12, DXGI_FORMAT_NV12},           {VideoFourCC_P010, DXGI_FORMAT_P010},
    {VideoFourCC_P016, DXGI_FORMAT_P016},           {VideoFourCC_YUY2, DXGI_FORMAT_YUY2},
    {VideoFourCC_UYVY, DXGI_FORMAT_YUY2},           {VideoFourCC_Y210, DXGI_FORMAT_Y210},
    {VideoFourCC_Y216, DXGI_FORMAT_Y216},           {VideoFourCC_AR10, DXGI_FORMAT_R10G10B10A2_UNORM},
    {VideoFourCC_BGRA, DXGI_FORMAT_B8G8R8A8_UNORM}, {VideoFourCC_BGR3, DXGI_FORMAT_B8G8R8X8_UNORM},
    {VideoFourCC_BGR4, DXGI_FORMAT_B8G8R8X8_UNORM},
};

TEST(D3D11TextureVideoFrame, EachFourCCGetsItsTextureFormat) {
  auto device = MakeDevice();
  for (const auto& c : kTextureFormats) {
    SCOPED_TRACE(c.fourCC);
    auto format = MakeVideoFormat(c.fourCC, 64, 32);
    EXPECT_EQ(CheckRovaD3D11TextureVideoFrameSupport(format.Get(), device.Get()), S_OK);
    // For Y210 this is stricter than creation: the check answers E_NOTIMPL when Y210 is refused,
    // although creating the frame would fall back to Y216.
    EXPECT_EQ(CheckRovaD3D11TextureVideoFrameSupport(format.Get(), MakeDevice({c.textureFormat}).Get()), E_NOTIMPL)
        << "the check asks the device about the table's format";

    auto frame = MakeFrame(device.Get(), c.fourCC, 64, 32);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->GetMemoryKind(), RovaVideoMemoryKind_D3D11Texture);
    EXPECT_EQ(FourCCOf(frame.Get()), c.fourCC);
    const auto desc = DescriptionOf(frame);
    EXPECT_EQ(desc.Format, c.textureFormat);
    EXPECT_EQ(desc.Width, 64u);
    EXPECT_EQ(desc.Height, 32u);
    EXPECT_EQ(desc.MipLevels, 1u);
    // A staging texture cannot be bound to the pipeline, hence no bind flags, and the CPU access
    // flags are what allow it to be mapped for reading and writing.
    EXPECT_EQ(desc.Usage, D3D11_USAGE_STAGING);
    EXPECT_EQ(desc.BindFlags, 0u);
    EXPECT_EQ(desc.CPUAccessFlags, UINT(D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE));
  }
}

// A decoder's own FourCC, planar 4:2:0 for instance, has no texture format
// of its own: its frame holds an NV12 texture and the record keeps the code.
TEST(D3D11TextureVideoFrame, OtherFourCCsAreHeldInNv12Textures) {
  auto device = MakeDevice();
  for (UINT fourCC : {UINT(VideoFourCC_I420), UINT(VideoFourCC_v210), UINT(VideoFourCC_X010), 0u}) {
    SCOPED_TRACE(fourCC);
    auto format = MakeVideoFormat(fourCC, 64, 32);
    EXPECT_EQ(CheckRovaD3D11TextureVideoFrameSupport(format.Get(), device.Get()), S_OK);
    EXPECT_EQ(CheckRovaD3D11TextureVideoFrameSupport(format.Get(), MakeDevice({DXGI_FORMAT_NV12}).Get()), E_NOTIMPL);
    auto frame = MakeFrame(device.Get(), fourCC, 64, 32);
    ASSERT_TRUE(frame);
    EXPECT_EQ(DescriptionOf(frame).Format, DXGI_FORMAT_NV12);
    EXPECT_EQ(FourCCOf(frame.Get()), fourCC);
  }

  auto frame = MakeFrame(device.Get(), VideoFourCC_NV12, 64, 32);
  auto texture = TextureOf(frame);
  // I420 is held in NV12 too and the size is unchanged, so the texture stays and only the record's
  // code changes; S_FALSE tells that nothing was created.
  EXPECT_EQ(TextureFrame(frame)->CreateTexture(VideoFourCC_I420, 64, 32, 64, 32), S_FALSE);
  EXPECT_EQ(FourCCOf(frame.Get()), VideoFourCC_I420);
  EXPECT_EQ(TextureOf(frame).Get(), texture.Get());

  auto nv12 = MakeVideoFormat(VideoFourCC_NV12, 64, 32);
  IRovaVideoFrame* out = nullptr;
  EXPECT_EQ(CheckRovaD3D11TextureVideoFrameSupport(nv12.Get(), nullptr), E_POINTER);
  EXPECT_EQ(CreateRovaD3D11TextureVideoFrame(&out, nv12.Get(), nullptr, nullptr), E_POINTER);
  EXPECT_EQ(out, nullptr);
}

TEST(D3D11TextureVideoFrame, Y210FallsBackToY216WhenTheDeviceRefusesIt) {
  auto logger = RecordingLogger::Create();
  // The refused format is tried first and logged as 108, then Y216 as 109. The record still says
  // Y210, so only the texture's description reveals the fallback.
  auto frame = MakeFrame(MakeDevice({DXGI_FORMAT_Y210}).Get(), VideoFourCC_Y210, 64, 32, logger.Get());
  ASSERT_TRUE(frame);
  EXPECT_EQ(DescriptionOf(frame).Format, DXGI_FORMAT_Y216);
  EXPECT_EQ(FourCCOf(frame.Get()), VideoFourCC_Y210);
  EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Warn, L"CreateTexture2D() failed. (64, 32), fmt : 108"));

  auto neither = MakeDevice({DXGI_FORMAT_Y210, DXGI_FORMAT_Y216});
  // A marker that is never dereferenced: if it is unchanged afterwards, the failed creation did
  // not write to the out pointer, not even null.
  IRovaVideoFrame* out = reinterpret_cast<IRovaVideoFrame*>(0x1);
  EXPECT_EQ(CreateRovaD3D11TextureVideoFrame(&out, MakeVideoFormat(VideoFourCC_Y210, 64, 32).Get(), neither.Get(),
                                             logger.Get()),
            E_INVALIDARG);
  EXPECT_EQ(out, reinterpret_cast<IRovaVideoFrame*>(0x1));
  EXPECT_TRUE(logger->Contains(RecordingLogger::Level::Warn, L"fmt : 109"));
}

TEST(D3D11TextureVideoFrame, CreateTextureKeepsAMatchingTextureAndKeepsTheOldOneOnFailure) {
  auto device = MakeDevice({DXGI_FORMAT_P010});
  auto frame = MakeFrame(device.Get(), VideoFourCC_YUY2, 64, 32);
  auto textureFrame = TextureFrame(frame);
  auto texture = TextureOf(frame);

  // The first size is the picture's and the second the texture's. UYVY at 64x32 matches the YUY2
  // texture held, so that is kept, while the record takes the new code and the 60x30 picture.
  EXPECT_EQ(textureFrame->CreateTexture(VideoFourCC_UYVY, 60, 30, 64, 32), S_FALSE);
  EXPECT_EQ(TextureOf(frame).Get(), texture.Get());
  EXPECT_EQ(FourCCOf(frame.Get()), VideoFourCC_UYVY);

  // The record may change only once the new texture exists. Had it been updated first, this
  // refusal would leave a P010 record of 64x32 beside a YUY2 texture.
  EXPECT_EQ(textureFrame->CreateTexture(VideoFourCC_P010, 64, 32, 64, 32), E_INVALIDARG) << "refused by the device";
  EXPECT_EQ(TextureOf(frame).Get(), texture.Get());
  EXPECT_EQ(FourCCOf(frame.Get()), VideoFourCC_UYVY) << "the record goes on describing the texture held";
  ComPtr<IRovaVideoInfo> kept;
  ASSERT_EQ(frame->GetVideoInfo(kept.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(std::vector<INT>({kept->GetWidth(), kept->GetHeight()}), std::vector<INT>({60, 30}));

  // The texture follows the second size, so its height is 1088 although the picture has 1080 rows.
  EXPECT_EQ(textureFrame->CreateTexture(VideoFourCC_NV12, 1920, 1080, 1920, 1088), S_OK);
  const auto desc = DescriptionOf(frame);
  EXPECT_EQ(desc.Format, DXGI_FORMAT_NV12);
  EXPECT_EQ(desc.Height, 1088u);

  ComPtr<ID3D11Device> held;
  ASSERT_EQ(textureFrame->GetDevice(held.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(held.Get(), device.Get());
}

TEST(D3D11TextureVideoFrame, LockMapsTheTextureWithItsRowPitch) {
  auto device = MakeDevice();
  // A row of 100 BGRA pixels takes 400 bytes, and the host device pads it to more, so a pitch
  // worked out from the width alone would not pass here.
  auto frame = MakeFrame(device.Get(), VideoFourCC_BGRA, 100, 4);
  const auto painted = Paint(frame, 1);

  ComPtr<ID3D11DeviceContext> context;
  device->GetImmediateContext(context.ReleaseAndGetAddressOf());
  D3D11_MAPPED_SUBRESOURCE mapped{};
  // Paint has unlocked the frame by now; the texture must not be mapped twice at once. Mapping it
  // directly shows what Lock wrote without going through the frame.
  ASSERT_EQ(context->Map(TextureOf(frame).Get(), 0, D3D11_MAP_READ, 0, &mapped), S_OK);
  EXPECT_EQ(mapped.RowPitch * 4, painted.size()) << "Lock's pitch is the texture's row pitch";
  EXPECT_GT(mapped.RowPitch, 400u);
  EXPECT_EQ(std::memcmp(mapped.pData, painted.data(), painted.size()), 0);
  context->Unmap(TextureOf(frame).Get(), 0);
}

TEST(D3D11TextureVideoFrame, ClonesCopyTheWholeTextureAndTheMetadata) {
  auto device = MakeDevice();
  auto frame = MakeFrame(device.Get(), VideoFourCC_NV12, 64, 32);
  // Makes the picture height, 30, differ from the texture height, 32, so that the two kinds of
  // clone below can be told apart.
  ASSERT_EQ(TextureFrame(frame)->CreateTexture(VideoFourCC_NV12, 64, 30, 64, 32), S_FALSE)
      << "the frame's own 64x32 texture is kept";
  const auto painted = Paint(frame, 5);
  const RovaTimeCode timeCode{0, 25, 10, 20, 30, 12};
  ASSERT_EQ(frame->SetTimeCode(&timeCode), S_OK);
  // The value must differ from the -1 of a new frame, or the clones could not show whether it was
  // copied.
  frame->SetAttrB(42);

  ComPtr<IRovaVideoFrame> empty;
  // With 0 the clone gets the format but neither pixels nor metadata; with 1, below, it gets both.
  ASSERT_EQ(frame->Clone(empty.ReleaseAndGetAddressOf(), 0), S_OK);
  EXPECT_EQ(empty->GetMemoryKind(), RovaVideoMemoryKind_D3D11Texture);
  EXPECT_EQ(empty->GetAttrB(), -1);
  EXPECT_EQ(empty->GetTimeCode().flags, ROVA_TIMECODE_NONE);
  EXPECT_EQ(DescriptionOf(empty).Height, 30u) << "without pixels the clone is sized for the picture";

  ComPtr<IRovaVideoFrame> clone;
  ASSERT_EQ(frame->Clone(clone.ReleaseAndGetAddressOf(), 1), S_OK);
  EXPECT_NE(TextureOf(clone).Get(), TextureOf(frame).Get());
  EXPECT_EQ(DescriptionOf(clone).Height, 32u) << "the copy takes the whole texture size";
  // A bytewise comparison is possible because both textures have the same format, size and device,
  // and so the same row pitch.
  EXPECT_EQ(Read(clone, painted.size()), painted);
  EXPECT_EQ(clone->GetAttrB(), 42);
  EXPECT_EQ(clone->GetTimeCode().hours, 10);
  ComPtr<ID3D11Device> cloneDevice;
  ASSERT_EQ(TextureFrame(clone)->GetDevice(cloneDevice.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(cloneDevice.Get(), device.Get());
}

TEST(D3D11TextureVideoFrame, CopiesBetweenMemoryKindsFail) {
  auto textureFrame = MakeFrame(MakeDevice().Get(), VideoFourCC_NV12, 16, 16);
  // The two frames get different values, 7 and 9, so that a copy which moved metadata before
  // failing would show in whichever frame was the destination.
  textureFrame->SetAttrA(7);
  ComPtr<IRovaVideoFrame> systemFrame;
  ASSERT_EQ(CreateRovaSystemMemoryVideoFrame(systemFrame.ReleaseAndGetAddressOf(),
                                             MakeVideoFormat(VideoFourCC_BGRA, 8, 8).Get(), nullptr),
            S_OK);
  systemFrame->SetAttrA(9);

  EXPECT_EQ(textureFrame->CopyTo(systemFrame.Get()), E_FAIL);
  EXPECT_EQ(systemFrame->GetAttrA(), 9);
  EXPECT_EQ(FourCCOf(systemFrame.Get()), VideoFourCC_BGRA) << "the destination is untouched";
  EXPECT_EQ(systemFrame->CopyTo(textureFrame.Get()), E_FAIL);
  EXPECT_EQ(textureFrame->GetAttrA(), 7);
  EXPECT_EQ(FourCCOf(textureFrame.Get()), VideoFourCC_NV12);
}

TEST(D3D11TextureVideoFrame, CopyFailsWhenOnlyOneSideFellBackToY216) {
  // Both records say Y210, yet this texture is Y216 and the other is Y210. Comparing FourCCs is
  // not enough: the copy has to look at the texture formats.
  auto fallback = MakeFrame(MakeDevice({DXGI_FORMAT_Y210}).Get(), VideoFourCC_Y210, 16, 16);
  auto full = MakeFrame(MakeDevice().Get(), VideoFourCC_Y210, 16, 16);
  Paint(fallback, 3);
  EXPECT_EQ(fallback->CopyTo(full.Get()), E_FAIL);
  EXPECT_EQ(full->CopyTo(fallback.Get()), E_FAIL);
}

TEST(D3D11TextureVideoFrame, ChangeFormatRecreatesTheTexture) {
  // The test's own reference to the device ends with this statement, so the frame has to keep the
  // device alive for the new texture made below.
  auto frame = MakeFrame(MakeDevice().Get(), VideoFourCC_NV12, 16, 16);
  ComPtr<IRovaVideoFrame2> frame2;
  ASSERT_EQ(frame.As(frame2), S_OK);
  // The record alone gives the size here, so the new texture is exactly 32x8, and the change is
  // made even though the height shrinks.
  ASSERT_EQ(frame2->ChangeFormat(MakeVideoFormat(VideoFourCC_P010, 32, 8).Get()), S_OK);
  const auto desc = DescriptionOf(frame);
  EXPECT_EQ(desc.Format, DXGI_FORMAT_P010);
  EXPECT_EQ(desc.Width, 32u);
  EXPECT_EQ(desc.Height, 8u);
}

TEST(D3D11TextureVideoFrame, AnswersItsInterfaces) {
  auto frame = MakeFrame(MakeDevice().Get(), VideoFourCC_NV12, 16, 16);
  ComPtr<IUnknown> unknown;
  ASSERT_EQ(frame.As(unknown), S_OK);
  // COM identifies an object by its IUnknown pointer. The casts to void compare the bare
  // addresses, so the texture interface has to be the one that answers for IUnknown.
  EXPECT_EQ(static_cast<void*>(unknown.Get()), static_cast<void*>(TextureFrame(frame).Get()));
  ComPtr<IRovaSystemMemoryVideoFrame> notSystem;
  // Asking for the system memory interface has to fail, so that a caller can tell from the answer
  // which kind of memory a frame holds.
  EXPECT_EQ(frame.As(notSystem), E_NOINTERFACE);
  ComPtr<IRovaVideoFrameOverlayControl> overlays;
  EXPECT_EQ(frame.As(overlays), S_OK);
}

}  // namespace
