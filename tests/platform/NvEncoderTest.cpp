/*
 * Runs NvEncoderD3D11 on the emulated GPU and checks its creation errors and the packets it
 * delivers. The tests set the emulation variable through ScopedEnvironment before they construct
 * an encoder, then look at the status carried by NVENCException or at the packets' time stamps.
 * Encoding needs CreateEncoder first, and EndEncode after the last picture brings out those still
 * held back.
 */
#include "platform/hw/NvEncoder.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/hw/emulated/EmulatedGpu.h"
#include "support/ScopedEnvironment.h"

namespace {

using platform::ComPtr;
using platform::hw::NVENCException;
using platform::hw::NvEncoderD3D11;
using platform::hw::NvEncPacket;

ComPtr<ID3D11Device> HostDevice() {
  ComPtr<ID3D11Device> device;
  EXPECT_EQ(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                              device.ReleaseAndGetAddressOf(), nullptr, nullptr),
            S_OK);
  return device;
}

// The constructor reports failure by throwing, so the exception's code becomes the result; an
// encoder that was made is destroyed again before NV_ENC_SUCCESS is returned.
NVENCSTATUS StatusOfCreation(ID3D11Device* device, std::uint32_t bufferFormat) {
  try {
    NvEncoderD3D11 encoder(device, 64, 64, 1, 1, 25, 1, bufferFormat);
  } catch (const NVENCException& error) {
    return error.GetErrorCode();
  }
  return NV_ENC_SUCCESS;
}

TEST(NvEncoder, SessionCreationFailsAsTheRuntimeAndTheArgumentsTell) {
  const auto device = HostDevice();
  ScopedEnvironment environment;
  environment.Set(platform::hw::kEmulatedGpuVariable, "0");
  // No runtime here; a machine runtime would refuse the Direct3D 11 device.
  const NVENCSTATUS machine = StatusOfCreation(device.Get(), platform::hw::kNvEncBufferNv12);
  EXPECT_TRUE(machine == platform::hw::kNvEncNoEncodeDevice || machine == platform::hw::kNvEncUnsupportedDevice);
  environment.Set(platform::hw::kEmulatedGpuVariable, "1");
  EXPECT_EQ(StatusOfCreation(device.Get(), platform::hw::kNvEncBufferNv12), NV_ENC_SUCCESS);
  EXPECT_EQ(StatusOfCreation(nullptr, platform::hw::kNvEncBufferNv12), platform::hw::kNvEncNoEncodeDevice);
  EXPECT_EQ(StatusOfCreation(device.Get(), 0x100), platform::hw::kNvEncInvalidParam);
  platform::hw::EmulatedNvencSettings old;
  // (12 << 4) | 1 = 193, a lower maximum than the encoder needs, so creation must end in the
  // version error.
  old.maxApiVersion = (12u << 4) | 1u;
  platform::hw::SetEmulatedNvencSettings(old);
  EXPECT_EQ(StatusOfCreation(device.Get(), platform::hw::kNvEncBufferNv12), platform::hw::kNvEncInvalidVersion);
  // The settings belong to no single encoder: left in place, the old limit would also refuse the
  // sessions of later tests.
  platform::hw::SetEmulatedNvencSettings({});
}

TEST(NvEncoder, TheFirstPicturesStayInTheWindowUntilTheEnd) {
  const auto device = HostDevice();
  ScopedEnvironment environment;
  environment.Set(platform::hw::kEmulatedGpuVariable, "1");
  NvEncoderD3D11 encoder(device.Get(), 64, 64, 1, 1, 25, 1, platform::hw::kNvEncBufferNv12);
  NV_ENC_CONFIG config{};
  NV_ENC_INITIALIZE_PARAMS parameters{};
  parameters.version = platform::hw::kNvEncInitializeParamsVer;
  // Linked before the defaults are asked for, since they are written through this pointer, as the
  // check of config below shows.
  parameters.encodeConfig = &config;
  encoder.CreateDefaultEncoderParams(&parameters, NV_ENC_CODEC_H264_GUID, NV_ENC_PRESET_P1_GUID);
  EXPECT_EQ(parameters.encodeWidth, 64u);
  EXPECT_EQ(config.encodeCodecConfig.h264Config.repeatSPSPPS, 1u);
  std::vector<NvEncPacket> packets;
  EXPECT_THROW(encoder.EncodeFrame(packets, nullptr), NVENCException) << "before CreateEncoder";
  encoder.CreateEncoder(&parameters);
  std::vector<std::uint64_t> times;
  for (std::uint64_t i = 0; i < 40; ++i) {
    ID3D11Texture2D* input = encoder.GetNextInputTexture();
    ASSERT_NE(input, nullptr);
    NV_ENC_PIC_PARAMS picture{};
    picture.inputTimeStamp = i * 1000;
    picture.pictureStruct = NV_ENC_PIC_STRUCT_FRAME;
    encoder.EncodeFrame(packets, &picture);
    if (i < 3) {
      EXPECT_TRUE(packets.empty()) << i;
    }
    // Each call must leave only its own packets in the vector; if earlier ones stayed, times would
    // take them twice and end above 40.
    for (const NvEncPacket& packet : packets) times.push_back(packet.timeStamp);
  }
  EXPECT_FALSE(times.empty());
  encoder.EndEncode(packets);
  for (const NvEncPacket& packet : packets) times.push_back(packet.timeStamp);
  ASSERT_EQ(times.size(), 40u);
  for (std::uint64_t i = 0; i < 40; ++i) EXPECT_EQ(times[i], i * 1000);
  encoder.DestroyEncoder();
  EXPECT_EQ(encoder.GetNextInputTexture(), nullptr);
}

}  // namespace
