#pragma once
// The encoding half of an emulated NVENC session: the initialisation
// parameters mapped onto one of libavcodec's software encoders (libx264,
// libx265, libsvtav1), pictures read from the host input texture, packets
// held back in NVENC's window of pictures in flight until the end of the
// stream, and the hostile behaviours of EmulatedNvencSettings. One thread
// at a time.

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "platform/hw/NvEncoder.h"
#include "platform/hw/emulated/EmulatedGpu.h"

namespace platform::hw {

class EmulatedNvencEncoder final : public NvEncPictureEncoder {
 public:
  explicit EmulatedNvencEncoder(const EmulatedNvencSettings& settings) : settings_(settings) {}

  NVENCSTATUS Initialize(const NV_ENC_INITIALIZE_PARAMS& parameters, std::uint32_t bufferFormat) override;
  NVENCSTATUS Encode(const std::uint8_t* picture, std::uint32_t pitch, const NV_ENC_PIC_PARAMS& parameters,
                     std::vector<NvEncPacket>& packets) override;
  NVENCSTATUS End(std::vector<NvEncPacket>& packets) override;

 private:
  // Pictures NVENC keeps before the first packet comes out.
  static constexpr std::uint64_t kInFlight = 3;

  struct ContextDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
  };

  [[nodiscard]] bool FillFrame(const std::uint8_t* picture, std::uint32_t pitch, AVFrame& frame) const;
  NVENCSTATUS Collect();
  void Release(std::vector<NvEncPacket>& packets, std::uint64_t keep);

  const EmulatedNvencSettings settings_;
  std::unique_ptr<AVCodecContext, ContextDeleter> context_;
  std::uint32_t bufferFormat_ = 0;
  std::deque<NvEncPacket> ready_;
  std::uint64_t submitted_ = 0;
  std::uint64_t released_ = 0;
  bool ended_ = false;
};

}  // namespace platform::hw
