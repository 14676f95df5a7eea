#pragma once
// The NVENC half of the hardware encoder probe: Init finds the first NVIDIA
// adapter, makes the host Direct3D 11 device, loads the NVENC runtime
// (platform/hw/NvEncodeApi.h; API 13.0 or later), opens one session and
// fills a capability record for each of H.264, HEVC and AV1 that the
// session offers. The probe's cache calls Init once and then only reads
// the records (CopyCaps). Nothing is logged; the session and the device
// are kept until the checker is destroyed. One thread at a time.

#include <cstdint>
#include <memory>

#include "platform/com/ComPtr.h"
#include "platform/gfx/D3D11.h"
#include "platform/hw/NvEncodeApi.h"

enum class NvEncProbeCodec { H264 = 0, Hevc = 1, Av1 = 2 };

// The 320-byte capability record of the probe: four 32-bit flags, then
// reserved bytes, all zero.
struct NvEncCapsRecord {
  std::int32_t bBFrames;
  std::int32_t bInterlaced;
  std::int32_t bCabac;
  std::int32_t bYuv422;
  std::uint8_t reserved[304];
};
static_assert(sizeof(NvEncCapsRecord) == 320);

class CNvEncChecker {
 public:
  CNvEncChecker() = default;
  CNvEncChecker(const CNvEncChecker&) = delete;
  CNvEncChecker& operator=(const CNvEncChecker&) = delete;
  // Closes the session, then frees the records and the device.
  ~CNvEncChecker();

  // S_OK, E_FAIL, or the failing device HRESULT; what is left in the
  // records is the answer.
  [[nodiscard]] HRESULT Init();
  bool Has(NvEncProbeCodec codec) const { return records_[static_cast<int>(codec)] != nullptr; }
  // Copies the codec's whole record into buffer (320 bytes); false, with
  // buffer untouched, when the codec has none.
  [[nodiscard]] bool CopyCaps(NvEncProbeCodec codec, void* buffer) const;

 private:
  // Throws platform::hw::NVENCException.
  void LoadNvEncApi();
  void QueryCodecCaps(const GUID& codec, NvEncCapsRecord& record) const;

  platform::ComPtr<ID3D11Device> device_;
  platform::ComPtr<ID3D11DeviceContext> context_;
  NV_ENCODE_API_FUNCTION_LIST functions_{};
  void* session_ = nullptr;
  std::unique_ptr<NvEncCapsRecord> records_[3];
};
