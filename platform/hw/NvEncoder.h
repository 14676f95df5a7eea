#pragma once
// The NVENC session helper the back ends drive, in the shape of NVIDIA's
// sample classes: NvEncoderD3D11 opens a session on a Direct3D 11 device
// and owns a ring of input textures on it; NvEncoder answers capability
// queries, builds default parameters from a preset, initialises the
// encoder and turns the picture in the next input texture into packets.
// Failures raise NVENCException (a text and the NVENC status). The
// encoding itself is offered by the emulated device only (see
// NvEncodeApi.h): a machine session cannot be opened on this build. One
// thread at a time.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/gfx/D3D11.h"
#include "platform/hw/NvEncodeApi.h"

namespace platform::hw {

class NVENCException : public std::runtime_error {
 public:
  NVENCException(const std::string& message, NVENCSTATUS status) : std::runtime_error(message), status_(status) {}
  NVENCSTATUS GetErrorCode() const noexcept { return status_; }

 private:
  NVENCSTATUS status_;
};

// One coded picture, in output (decode) order.
struct NvEncPacket {
  std::vector<std::uint8_t> bytes;
  std::uint32_t pictureType = 0;  // NV_ENC_PIC_TYPE
  std::uint64_t timeStamp = 0;    // the inputTimeStamp of its picture
};

// The encoding half of a session: pictures from host memory in, packets
// out, with NVENC's window of pictures in flight.
class NvEncPictureEncoder {
 public:
  virtual ~NvEncPictureEncoder() = default;
  virtual NVENCSTATUS Initialize(const NV_ENC_INITIALIZE_PARAMS& parameters, std::uint32_t bufferFormat) = 0;
  virtual NVENCSTATUS Encode(const std::uint8_t* picture, std::uint32_t pitch, const NV_ENC_PIC_PARAMS& parameters,
                             std::vector<NvEncPacket>& packets) = 0;
  virtual NVENCSTATUS End(std::vector<NvEncPacket>& packets) = 0;
};

class NvEncoder {
 public:
  NvEncoder(const NvEncoder&) = delete;
  NvEncoder& operator=(const NvEncoder&) = delete;
  virtual ~NvEncoder();

  // The value of a capability for a codec; 0 without a session or when the
  // query is refused.
  int GetCapabilityValue(const GUID& codec, int capability) const;
  // parameters->encodeConfig must point to a config to fill.
  void CreateDefaultEncoderParams(NV_ENC_INITIALIZE_PARAMS* parameters, const GUID& codec, const GUID& preset);
  void CreateEncoder(const NV_ENC_INITIALIZE_PARAMS* parameters);
  // Encodes the picture in the next input texture; packets receives what
  // left the window now.
  void EncodeFrame(std::vector<NvEncPacket>& packets, NV_ENC_PIC_PARAMS* parameters);
  // Ends the stream: every packet still inside.
  void EndEncode(std::vector<NvEncPacket>& packets);
  void DestroyEncoder();

 protected:
  NvEncoder(void* device, int width, int height, int darWidth, int darHeight, int rateNum, int rateDen,
            std::uint32_t bufferFormat);

  virtual void AllocateInputBuffers(int count) = 0;
  virtual void ReleaseInputBuffers() = 0;
  // Reads input buffer index and encodes it.
  virtual void EncodeInputBuffer(int index, const NV_ENC_PIC_PARAMS& parameters, std::vector<NvEncPacket>& packets) = 0;

  void EncodePicture(const std::uint8_t* picture, std::uint32_t pitch, const NV_ENC_PIC_PARAMS& parameters,
                     std::vector<NvEncPacket>& packets);
  int InputRingSize() const { return kInputRing; }
  int NextInputIndex() const { return static_cast<int>(submitted_ % kInputRing); }

  const int width_;
  const int height_;
  const std::uint32_t bufferFormat_;

 private:
  static constexpr int kInputRing = 4;

  NV_ENCODE_API_FUNCTION_LIST functions_{};
  void* session_ = nullptr;
  NvEncPictureEncoder* pictures_ = nullptr;
  int darWidth_;
  int darHeight_;
  int rateNum_;
  int rateDen_;
  bool created_ = false;
  std::uint64_t submitted_ = 0;
};

class NvEncoderD3D11 final : public NvEncoder {
 public:
  NvEncoderD3D11(ID3D11Device* device, int width, int height, int darWidth, int darHeight, int rateNum, int rateDen,
                 std::uint32_t bufferFormat);
  ~NvEncoderD3D11() override;

  // The texture the next EncodeFrame encodes.
  ID3D11Texture2D* GetNextInputTexture() const;

 private:
  void AllocateInputBuffers(int count) override;
  void ReleaseInputBuffers() override;
  void EncodeInputBuffer(int index, const NV_ENC_PIC_PARAMS& parameters, std::vector<NvEncPacket>& packets) override;

  ComPtr<ID3D11Device> device_;
  ComPtr<ID3D11DeviceContext> context_;
  std::vector<ComPtr<ID3D11Texture2D>> inputs_;
};

// The texture format of a buffer format; DXGI_FORMAT_UNKNOWN for others.
DXGI_FORMAT TextureFormatOf(std::uint32_t bufferFormat);

}  // namespace platform::hw
