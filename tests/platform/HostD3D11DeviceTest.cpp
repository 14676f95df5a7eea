/*
 * Exercises a Direct3D 11 device that keeps its textures in host memory, so that tests can read
 * every result through Map. The helpers make a device, fetch its immediate context and create
 * textures from a staging description; the tests then check memory layout, refusals, copies,
 * borrowed pixels and the D3D11CreateDevice entry point. Reference counts are part of what is
 * checked, so the helpers adopt the references they are handed instead of adding more.
 */
#include "platform/gfx/HostD3D11Device.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/gfx/HostTexture2D.h"
#include "support/References.h"

namespace {

using platform::ComPtr;

// The formats in refused are ones the device must turn down, which lets a test play a device of
// lesser abilities. Create hands over a reference, and Adopt takes it without adding another.
ComPtr<ID3D11Device> MakeDevice(std::vector<DXGI_FORMAT> refused = {}) {
  ID3D11Device* device = nullptr;
  EXPECT_EQ(platform::HostD3D11Device::Create(&device, std::move(refused)), S_OK);
  return ComPtr<ID3D11Device>::Adopt(device);
}

// GetImmediateContext adds a reference for its caller, which Adopt takes over; wrapping the
// pointer in a way that adds one would leak the context.
ComPtr<ID3D11DeviceContext> ContextOf(ID3D11Device* device) {
  ID3D11DeviceContext* context = nullptr;
  device->GetImmediateContext(&context);
  return ComPtr<ID3D11DeviceContext>::Adopt(context);
}

// The baseline for most textures here: one mip level, one slice, no multisampling, readable and
// writable by the CPU. Tests change single fields to provoke a refusal or to get a texture the CPU
// cannot map.
D3D11_TEXTURE2D_DESC StagingDesc(DXGI_FORMAT format, UINT width, UINT height) {
  D3D11_TEXTURE2D_DESC desc{};
  desc.Width = width;
  desc.Height = height;
  desc.MipLevels = 1;
  desc.ArraySize = 1;
  desc.Format = format;
  desc.SampleDesc = {1, 0};
  desc.Usage = D3D11_USAGE_STAGING;
  desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ | D3D11_CPU_ACCESS_WRITE;
  return desc;
}

// A failed creation is recorded but does not stop the test, and the returned pointer should then
// be taken as empty. Callers that go on to use the texture in a way that needs it can assert on it
// first.
ComPtr<ID3D11Texture2D> MakeTexture(ID3D11Device* device, const D3D11_TEXTURE2D_DESC& desc,
                                    const D3D11_SUBRESOURCE_DATA* initial = nullptr) {
  ComPtr<ID3D11Texture2D> texture;
  EXPECT_EQ(device->CreateTexture2D(&desc, initial, texture.ReleaseAndGetAddressOf()), S_OK);
  return texture;
}

TEST(HostD3D11Device, MappedTexturesAreLaidOutAsTheirFormat) {
  // The row pitch is the row's bytes rounded up to 256, and the depth pitch is that times the
  // number of rows. NV12 at 1920 x 1080 has 1920-byte rows, rounded to 2048, and 1080 + 540 = 1620
  // rows. B8G8R8X8 at a width of 65 needs 260 bytes, which already takes 512. P010 has two bytes a
  // sample, so 3840 is a multiple of 256 and stays as it is.
  struct Case {
    DXGI_FORMAT format;
    UINT width, height;
    UINT rowPitch, depthPitch;
  };
  // Rows are 256-byte aligned; 4:2:0 formats carry half-height chroma rows below the luma rows.
  const Case cases[] = {
      {DXGI_FORMAT_NV12, 1920, 1080, 2048, 2048 * 1620},           {DXGI_FORMAT_NV12, 100, 10, 256, 256 * 15},
      {DXGI_FORMAT_P010, 1920, 1080, 3840, 3840 * 1620},           {DXGI_FORMAT_P016, 64, 2, 256, 256 * 3},
      {DXGI_FORMAT_YUY2, 1920, 1080, 3840, 3840 * 1080},           {DXGI_FORMAT_Y210, 100, 3, 512, 512 * 3},
      {DXGI_FORMAT_Y216, 1920, 1080, 7680, 7680 * 1080},           {DXGI_FORMAT_R10G10B10A2_UNORM, 1, 1, 256, 256},
      {DXGI_FORMAT_B8G8R8A8_UNORM, 1920, 1080, 7680, 7680 * 1080}, {DXGI_FORMAT_B8G8R8X8_UNORM, 65, 7, 512, 512 * 7},
  };
  auto device = MakeDevice();
  auto context = ContextOf(device.Get());
  for (const auto& c : cases) {
    UINT support = 0;
    EXPECT_EQ(device->CheckFormatSupport(c.format, &support), S_OK) << c.format;
    EXPECT_TRUE(support & D3D11_FORMAT_SUPPORT_TEXTURE2D) << c.format;

    auto texture = MakeTexture(device.Get(), StagingDesc(c.format, c.width, c.height));
    ASSERT_TRUE(texture) << c.format;
    D3D11_MAPPED_SUBRESOURCE mapped{};
    ASSERT_EQ(context->Map(texture.Get(), 0, D3D11_MAP_WRITE, 0, &mapped), S_OK) << c.format;
    EXPECT_EQ(mapped.RowPitch, c.rowPitch) << c.format << " " << c.width;
    EXPECT_EQ(mapped.DepthPitch, c.depthPitch) << c.format << " " << c.width;
    const auto* bytes = static_cast<const BYTE*>(mapped.pData);
    EXPECT_EQ(bytes[0], 0);
    // Reading the last byte shows that the allocation really reaches the reported depth pitch,
    // padding and chroma rows included.
    EXPECT_EQ(bytes[mapped.DepthPitch - 1], 0) << "new textures are zero-filled and fully addressable";
    context->Unmap(texture.Get(), 0);
  }
}

TEST(HostD3D11Device, RefusesWhatTheFormatOrTheDeviceCannotHold) {
  auto device = MakeDevice({DXGI_FORMAT_Y210});
  // Starts nonzero so that the check for 0 proves the failing call cleared it.
  UINT support = 0xFFFF;
  EXPECT_EQ(device->CheckFormatSupport(DXGI_FORMAT_Y210, &support), E_FAIL);
  EXPECT_EQ(support, 0u);
  EXPECT_EQ(device->CheckFormatSupport(DXGI_FORMAT_UNKNOWN, &support), E_FAIL);
  EXPECT_EQ(device->CheckFormatSupport(DXGI_FORMAT_Y216, &support), S_OK);

  struct Case {
    D3D11_TEXTURE2D_DESC desc;
    const char* why;
  };
  auto withMips = StagingDesc(DXGI_FORMAT_NV12, 64, 64);
  // In Direct3D 11 a MipLevels of 0 asks for the full chain down to 1 x 1, not for no levels.
  withMips.MipLevels = 0;
  // Each description breaks a single rule and is otherwise valid, so a failure names the rule at
  // fault. The 16385 is one past the Direct3D 11 limit of 16384 for a texture's side.
  const Case refused[] = {
      {StagingDesc(DXGI_FORMAT_Y210, 64, 64), "refused by this device"},
      {StagingDesc(DXGI_FORMAT_UNKNOWN, 64, 64), "unknown format"},
      {StagingDesc(DXGI_FORMAT_NV12, 64, 63), "odd height of a 4:2:0 format"},
      {StagingDesc(DXGI_FORMAT_YUY2, 63, 64), "odd width of a 4:2:2 format"},
      {StagingDesc(DXGI_FORMAT_B8G8R8A8_UNORM, 0, 64), "zero width"},
      {StagingDesc(DXGI_FORMAT_B8G8R8A8_UNORM, 16385, 1), "too wide"},
      {withMips, "mip chain"},
  };
  for (const auto& c : refused) {
    // The marker address shows that a refused creation leaves the output untouched. It is a raw
    // pointer because it must never be released or followed.
    ID3D11Texture2D* texture = reinterpret_cast<ID3D11Texture2D*>(0x1);
    EXPECT_EQ(device->CreateTexture2D(&c.desc, nullptr, &texture), E_INVALIDARG) << c.why;
    EXPECT_EQ(texture, reinterpret_cast<ID3D11Texture2D*>(0x1)) << c.why;
  }
}

TEST(HostD3D11Device, MapChecksTheCpuAccessOfTheTexture) {
  auto device = MakeDevice();
  auto context = ContextOf(device.Get());
  auto readOnly = StagingDesc(DXGI_FORMAT_B8G8R8A8_UNORM, 4, 4);
  readOnly.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
  auto texture = MakeTexture(device.Get(), readOnly);
  D3D11_MAPPED_SUBRESOURCE mapped{};
  EXPECT_EQ(context->Map(texture.Get(), 0, D3D11_MAP_READ, 0, &mapped), S_OK);
  EXPECT_EQ(context->Map(texture.Get(), 0, D3D11_MAP_WRITE, 0, &mapped), E_INVALIDARG);
  // With one mip level and one slice, 0 is the only valid subresource index.
  EXPECT_EQ(context->Map(texture.Get(), 1, D3D11_MAP_READ, 0, &mapped), E_INVALIDARG);
  EXPECT_EQ(context->Map(nullptr, 0, D3D11_MAP_READ, 0, &mapped), E_INVALIDARG);

  auto gpuOnly = StagingDesc(DXGI_FORMAT_B8G8R8A8_UNORM, 4, 4);
  // A default-usage texture belongs to the GPU, so with no CPU access flags even a read must be
  // refused.
  gpuOnly.Usage = D3D11_USAGE_DEFAULT;
  gpuOnly.CPUAccessFlags = 0;
  // The temporary texture lives until the whole statement ends, so the pointer from Get stays
  // valid during Map.
  EXPECT_EQ(context->Map(MakeTexture(device.Get(), gpuOnly).Get(), 0, D3D11_MAP_READ, 0, &mapped), E_INVALIDARG);
}

TEST(HostD3D11Device, InitialDataAndCopiesHonourTheRowPitch) {
  auto device = MakeDevice();
  auto context = ContextOf(device.Get());
  // 6 x 4 NV12: 4 luma rows and 2 chroma rows of 6 bytes, given 8 bytes apart.
  std::vector<BYTE> pixels(8 * 6);
  // The values run from 1 to 48, so no source byte can be mistaken for the zero fill of a new
  // texture.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<BYTE>(i + 1);
  const D3D11_SUBRESOURCE_DATA initial{pixels.data(), 8, 0};
  // The 8 is the pitch of the source rows: two bytes after each 6-byte row are padding that
  // creation must skip.
  auto source = MakeTexture(device.Get(), StagingDesc(DXGI_FORMAT_NV12, 6, 4), &initial);
  auto copy = MakeTexture(device.Get(), StagingDesc(DXGI_FORMAT_NV12, 6, 4));
  auto otherSize = MakeTexture(device.Get(), StagingDesc(DXGI_FORMAT_NV12, 6, 6));
  context->CopyResource(copy.Get(), source.Get());
  // CopyResource returns nothing, so a refused copy shows only in the target, whose first byte
  // stays 0 instead of becoming 1.
  context->CopyResource(otherSize.Get(), source.Get());

  D3D11_MAPPED_SUBRESOURCE mapped{};
  ASSERT_EQ(context->Map(copy.Get(), 0, D3D11_MAP_READ, 0, &mapped), S_OK);
  const auto* rows = static_cast<const BYTE*>(mapped.pData);
  // The two sides step by different pitches, the mapped one and the 8 of the source. Only the 6
  // visible bytes are compared, because the padding is not part of the picture.
  for (UINT row = 0; row < 6; ++row)
    EXPECT_EQ(std::memcmp(rows + row * mapped.RowPitch, pixels.data() + row * 8, 6), 0) << row;
  context->Unmap(copy.Get(), 0);

  ASSERT_EQ(context->Map(otherSize.Get(), 0, D3D11_MAP_READ, 0, &mapped), S_OK);
  EXPECT_EQ(static_cast<const BYTE*>(mapped.pData)[0], 0) << "a copy between different sizes does nothing";
  context->Unmap(otherSize.Get(), 0);
}

// A borrowed texture is its owner's pixels where they lie, at their pitch:
// it holds the owner while it lives, takes no write, and copies from it
// read the pixels row by row.
TEST(HostD3D11Device, BorrowedTextureReadsItsOwnersPixelsAndTakesNoWrite) {
  auto device = MakeDevice();
  auto context = ContextOf(device.Get());
  const auto borrowing = platform::QueryAs<IHostTextureBorrowing>(device.Get());
  ASSERT_TRUE(borrowing);
  // 6 x 4 NV12: 4 luma rows and 2 chroma rows of 6 bytes, 8 bytes apart.
  std::vector<BYTE> pixels(8 * 6);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<BYTE>(i + 1);
  const std::vector<BYTE> original = pixels;
  // The owner has nothing to do with the pixels here; a small texture serves because only its
  // reference count is watched.
  auto owner = MakeTexture(device.Get(), StagingDesc(DXGI_FORMAT_NV12, 2, 2));
  // Taken before the borrowing, so that the later checks compare with this count and do not depend
  // on its absolute value.
  const ULONG unheld = References(owner.Get());
  D3D11_TEXTURE2D_DESC desc = StagingDesc(DXGI_FORMAT_NV12, 6, 4);
  desc.Usage = D3D11_USAGE_DEFAULT;
  desc.CPUAccessFlags = 0;
  ComPtr<ID3D11Texture2D> borrowed;
  // The pitch of 8 is taken as it is given; the 256-byte alignment applies to textures that the
  // device allocates itself.
  ASSERT_EQ(borrowing->BorrowTexture(desc, {pixels.data(), 8, 0}, owner.Get(), borrowed.ReleaseAndGetAddressOf()),
            S_OK);
  EXPECT_EQ(References(owner.Get()), unheld + 1);
  D3D11_TEXTURE2D_DESC made{};
  borrowed->GetDesc(&made);
  // The description asked for default usage, yet the texture reports itself immutable, in keeping
  // with its refusal of writes.
  EXPECT_EQ(made.Usage, D3D11_USAGE_IMMUTABLE);
  {
    // The inner scope releases this interface early. Left alive, it would hold the borrowed
    // texture, and through it the owner, past the final reference check.
    const auto memory = platform::QueryAs<IHostTextureMemory>(borrowed.Get());
    ASSERT_TRUE(memory);
    // The same address proves that the pixels were not copied.
    EXPECT_EQ(memory->Data(), pixels.data());
    EXPECT_EQ(memory->Layout().rowPitch, 8u);
  }

  // 0xEE is 238, outside the 1 to 48 of the original, so a single byte written through would show.
  const std::vector<BYTE> other(8 * 6, 0xEE);
  // Update, copy and map for writing are three separate ways in, and each must leave the owner's
  // memory alone. The first two return no result, so the comparison with original below is their
  // only check.
  context->UpdateSubresource(borrowed.Get(), 0, nullptr, other.data(), 8, 0);
  const D3D11_SUBRESOURCE_DATA otherData{other.data(), 8, 0};
  auto source = MakeTexture(device.Get(), StagingDesc(DXGI_FORMAT_NV12, 6, 4), &otherData);
  context->CopyResource(borrowed.Get(), source.Get());
  D3D11_MAPPED_SUBRESOURCE mapped{};
  EXPECT_EQ(context->Map(borrowed.Get(), 0, D3D11_MAP_WRITE, 0, &mapped), E_INVALIDARG);
  EXPECT_EQ(pixels, original) << "the owner's pixels take no write";

  auto copy = MakeTexture(device.Get(), StagingDesc(DXGI_FORMAT_NV12, 6, 4));
  // Borrowed to allocated: the source rows lie 8 bytes apart and the target rows at the mapped
  // pitch, so the copy has to go row by row.
  context->CopyResource(copy.Get(), borrowed.Get());
  ASSERT_EQ(context->Map(copy.Get(), 0, D3D11_MAP_READ, 0, &mapped), S_OK);
  const auto* rows = static_cast<const BYTE*>(mapped.pData);
  for (UINT row = 0; row < 6; ++row)
    EXPECT_EQ(std::memcmp(rows + row * mapped.RowPitch, pixels.data() + row * 8, 6), 0) << row;
  context->Unmap(copy.Get(), 0);

  // Drops the last reference to the borrowed texture, which must in turn give back its hold on the
  // owner.
  borrowed = nullptr;
  EXPECT_EQ(References(owner.Get()), unheld);
}

TEST(HostD3D11Device, RefusesToBorrowWhatItCouldNotShow) {
  auto device = MakeDevice({DXGI_FORMAT_P010});
  const auto borrowing = platform::QueryAs<IHostTextureBorrowing>(device.Get());
  ASSERT_TRUE(borrowing);
  // Much larger than any case needs, since 16 x 16 NV12 takes 16 * 24 = 384 bytes. The refusals
  // therefore come from the arguments and not from a short buffer.
  std::vector<BYTE> pixels(64 * 64 * 3);
  auto owner = MakeTexture(device.Get(), StagingDesc(DXGI_FORMAT_NV12, 2, 2));
  // Starts from the staging description but switches to default usage, so the CPU access flags are
  // the only access a case can ask for.
  const auto descOf = [](DXGI_FORMAT format, UINT width, UINT height, UINT access) {
    D3D11_TEXTURE2D_DESC desc = StagingDesc(format, width, height);
    desc.Usage = D3D11_USAGE_DEFAULT;
    desc.CPUAccessFlags = access;
    return desc;
  };
  // Each case spoils one argument. The P010 case has a pitch of 32, enough for 16 samples of two
  // bytes, so that the device's refusal of the format is the only thing wrong with it.
  const struct {
    const char* name;
    D3D11_TEXTURE2D_DESC desc;
    const void* pixels;
    UINT pitch;
    bool owned;
  } cases[] = {
      {"no owner", descOf(DXGI_FORMAT_NV12, 16, 16, 0), pixels.data(), 16, false},
      {"no pixels", descOf(DXGI_FORMAT_NV12, 16, 16, 0), nullptr, 16, true},
      {"pitch shorter than a row", descOf(DXGI_FORMAT_NV12, 16, 16, 0), pixels.data(), 15, true},
      {"pixels the CPU would write", descOf(DXGI_FORMAT_NV12, 16, 16, D3D11_CPU_ACCESS_WRITE), pixels.data(), 16, true},
      {"odd width of a paired format", descOf(DXGI_FORMAT_NV12, 15, 16, 0), pixels.data(), 16, true},
      {"a refused format", descOf(DXGI_FORMAT_P010, 16, 16, 0), pixels.data(), 32, true},
  };
  for (const auto& c : cases) {
    ComPtr<ID3D11Texture2D> texture;
    EXPECT_EQ(borrowing->BorrowTexture(c.desc, {c.pixels, c.pitch, 0}, c.owned ? owner.Get() : nullptr,
                                       texture.ReleaseAndGetAddressOf()),
              E_INVALIDARG)
        << c.name;
    // A refusal must also leave no texture behind.
    EXPECT_FALSE(texture) << c.name;
  }
}

TEST(HostD3D11Device, TexturesAnswerTheResourceInterface) {
  auto device = MakeDevice();
  auto texture = MakeTexture(device.Get(), StagingDesc(DXGI_FORMAT_NV12, 2, 2));
  ComPtr<ID3D11Resource> resource;
  // Both interfaces must be reachable from the one object, while asking for a device below has to
  // fail with E_NOINTERFACE.
  EXPECT_EQ(texture.As(resource), S_OK);
  D3D11_TEXTURE2D_DESC desc{};
  texture->GetDesc(&desc);
  EXPECT_EQ(desc.Format, DXGI_FORMAT_NV12);
  EXPECT_EQ(desc.Usage, D3D11_USAGE_STAGING);
  ComPtr<ID3D11Device> notADevice;
  EXPECT_EQ(texture.As(notADevice), E_NOINTERFACE);
}

TEST(D3D11CreateDevice, AnswersAHostDeviceForTheHardwareDriverTypes) {
  // Listed from highest to lowest, with a first level above 11_1 that the host has to pass over.
  // The cases pick parts of the array by pointer and count: wanted + 2 with a count of 1 offers
  // only 11_0, and wanted with a count of 1 offers only the unsupported level.
  const D3D_FEATURE_LEVEL wanted[]{static_cast<D3D_FEATURE_LEVEL>(0xc000), D3D_FEATURE_LEVEL_11_1,
                                   D3D_FEATURE_LEVEL_11_0};
  // With no list the answer is 11_0, though the host can give 11_1 when a list names it. The level
  // is left empty in the failing cases, as the loop leaves them before it is compared.
  const struct {
    const char* name;
    D3D_DRIVER_TYPE driver;
    const D3D_FEATURE_LEVEL* levels;
    UINT count;
    HRESULT result;
    D3D_FEATURE_LEVEL level;
  } cases[] = {{"hardware", D3D_DRIVER_TYPE_HARDWARE, wanted, 3, S_OK, D3D_FEATURE_LEVEL_11_1},
               {"warp, no list", D3D_DRIVER_TYPE_WARP, nullptr, 0, S_OK, D3D_FEATURE_LEVEL_11_0},
               {"reference", D3D_DRIVER_TYPE_REFERENCE, wanted + 2, 1, S_OK, D3D_FEATURE_LEVEL_11_0},
               {"only a level beyond the host", D3D_DRIVER_TYPE_HARDWARE, wanted, 1, E_INVALIDARG, {}},
               {"software", D3D_DRIVER_TYPE_SOFTWARE, nullptr, 0, E_INVALIDARG, {}}};
  for (const auto& c : cases) {
    ComPtr<ID3D11Device> device;
    ComPtr<ID3D11DeviceContext> context;
    D3D_FEATURE_LEVEL level{};
    EXPECT_EQ(D3D11CreateDevice(nullptr, c.driver, nullptr, 0, c.levels, c.count, D3D11_SDK_VERSION,
                                device.ReleaseAndGetAddressOf(), &level, context.ReleaseAndGetAddressOf()),
              c.result)
        << c.name;
    if (FAILED(c.result)) {
      EXPECT_FALSE(device) << c.name;
      continue;
    }
    EXPECT_EQ(level, c.level) << c.name;
    ASSERT_TRUE(device && context) << c.name;
    // The context returned with the device must be the device's own immediate context, not a
    // second one.
    ComPtr<ID3D11DeviceContext> immediate = ContextOf(device.Get());
    EXPECT_EQ(immediate.Get(), context.Get()) << c.name;
    // Shows that the device from the public entry point can really create textures.
    const ComPtr<ID3D11Texture2D> texture = MakeTexture(device.Get(), StagingDesc(DXGI_FORMAT_NV12, 64, 48));
    EXPECT_TRUE(texture) << c.name;
  }
}

}  // namespace
