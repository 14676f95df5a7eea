/*
 * Converts one NV12 picture held in a staging texture that the processor may read but not write,
 * and compares the result byte for byte with the pattern the texture was filled with.
 * ReadOnlyTextureFrame presents the texture as a frame: it hands out its format, device and
 * texture, and refuses calls that would change or copy it. Source and target have the same format
 * and size, so no pixel value may change on the way.
 */
#include "TeskEncEngine/videoencoder/CVideoFrameConverter.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "RovaD3D11TextureVideoFrame.h"
#include "platform/com/ComObject.h"
#include "platform/gfx/HostD3D11Device.h"
#include "qsv/QsvTestMedia.h"

namespace {

using platform::ComPtr;

constexpr INT kWidth = 64;
constexpr INT kHeight = 48;

// A frame over a texture the processor may only read, as a decoder's
// read-back texture is.
class ReadOnlyTextureFrame final : public platform::ComObject<IRovaVideoFrame, IRovaD3D11TextureVideoFrame> {
 public:
  ReadOnlyTextureFrame(IRovaVideoInfo* format, ID3D11Device* device, ID3D11Texture2D* texture)
      : format_(format), device_(device), texture_(texture) {}

  RovaTimeCode GetTimeCode() noexcept override { return {}; }
  INT GetAttrA() noexcept override { return 0; }
  INT GetAttrB() noexcept override { return 0; }
  INT GetAttrC() noexcept override { return 0; }
  INT GetMemoryKind() noexcept override { return RovaVideoMemoryKind_D3D11Texture; }
  HRESULT SetTimeCode(const RovaTimeCode*) noexcept override { return E_NOTIMPL; }
  HRESULT SetAttrA(INT) noexcept override { return E_NOTIMPL; }
  HRESULT SetAttrB(INT) noexcept override { return E_NOTIMPL; }
  HRESULT SetAttrC(INT) noexcept override { return E_NOTIMPL; }
  HRESULT GetUserData(IRovaUserData**) noexcept override { return E_NOTIMPL; }
  // The caller releases what it gets, as COM asks, so each getter adds a reference first; without
  // it that Release would use up one the frame relies on.
  HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept override {
    *out = format_.Get();
    (*out)->AddRef();
    return S_OK;
  }
  HRESULT Clone(IRovaVideoFrame**, INT) noexcept override { return E_NOTIMPL; }
  HRESULT CopyTo(IRovaVideoFrame*) noexcept override { return E_NOTIMPL; }

  HRESULT CreateTexture(UINT, INT, INT, INT, INT) noexcept override { return E_NOTIMPL; }
  HRESULT GetDevice(ID3D11Device** out) noexcept override {
    *out = device_.Get();
    (*out)->AddRef();
    return S_OK;
  }
  HRESULT GetTexture(ID3D11Texture2D** out) noexcept override {
    *out = texture_.Get();
    (*out)->AddRef();
    return S_OK;
  }

 private:
  const ComPtr<IRovaVideoInfo> format_;
  const ComPtr<ID3D11Device> device_;
  const ComPtr<ID3D11Texture2D> texture_;
};

// A texture frame is only read: one the processor may not write converts,
// and its picture arrives whole.
TEST(VideoFrameConverter, ATextureTheProcessorMayOnlyReadConverts) {
  const auto format = MakeFormat(VideoFourCC_NV12, kWidth, kHeight);
  // NV12 is a full luma plane and a half-height plane of interleaved chroma: 64 * 48 * 3 / 2 =
  // 4608 bytes.
  std::vector<BYTE> pixels(kWidth * kHeight * 3 / 2);
  // Counts up from 16 and wraps from 255 to 0, so the pattern repeats every 256 bytes, or four
  // rows; a picture shifted by one to three rows would not match.
  std::iota(pixels.begin(), pixels.end(), BYTE{16});
  ComPtr<ID3D11Device> device;
  ASSERT_EQ(platform::HostD3D11Device::Create(device.ReleaseAndGetAddressOf()), S_OK);
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = kWidth;
  desc.Height = kHeight;
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = DXGI_FORMAT_NV12;
  desc.SampleDesc.Count = 1;
  // Staging textures can be mapped by the processor, and with read access alone a Map that asks
  // for writing fails.
  desc.Usage = D3D11_USAGE_STAGING;
  desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  // Both planes have rows of 64 bytes, and the chroma rows follow the 48 luma rows without a gap.
  const D3D11_SUBRESOURCE_DATA initial{pixels.data(), kWidth, 0};
  ComPtr<ID3D11Texture2D> texture;
  ASSERT_EQ(device->CreateTexture2D(&desc, &initial, texture.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IRovaVideoFrame> frame;
  ASSERT_EQ(platform::CreateComObject<ReadOnlyTextureFrame>(frame.ReleaseAndGetAddressOf(), platform::NoInit{},
                                                            format.Get(), device.Get(), texture.Get()),
            S_OK);

  CVideoFrameConverter converter(nullptr);
  ASSERT_EQ(converter.Create(), S_OK);
  std::vector<BYTE> converted(pixels.size());
  const FrameConversionTarget target{VideoFourCC_NV12, kWidth, kHeight, kWidth, converted.data(), nullptr};
  ASSERT_TRUE(converter.Convert(frame.Get(), target, nullptr));
  EXPECT_EQ(converted, pixels);
}

}  // namespace
