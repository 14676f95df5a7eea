#pragma once
// The AMF half of the hardware encoder probe: Probe loads the AMF runtime
// (common/media/CAMFFactoryHelper.h), makes one context and, for each of H.264,
// HEVC and AV1, the runtime's hardware encoder component, and fills a
// capability record from its capabilities over every hardware instance.
// The probe's cache calls Probe once and then only reads the records
// (CopyCaps). Nothing is logged; context, components and loader live only
// during Probe. One thread at a time.

#include <cstdint>
#include <memory>

#include "platform/hw/Amf.h"

enum class VceEncProbeCodec { H264 = 0, Hevc = 1, Av1 = 2 };

// The 320-byte capability record of the probe: four 32-bit flags, then
// reserved bytes, all zero.
struct VceEncCapsRecord {
  std::int32_t bBFrames;
  std::int32_t bInterlaced;
  std::int32_t bCabac;
  std::int32_t bYuv422;
  std::uint8_t reserved[304];
};
static_assert(sizeof(VceEncCapsRecord) == 320);

class CVceEncChecker {
 public:
  CVceEncChecker() = default;
  CVceEncChecker(const CVceEncChecker&) = delete;
  CVceEncChecker& operator=(const CVceEncChecker&) = delete;

  // S_OK, or E_FAIL when no runtime or no context; what is left in the
  // records is the answer.
  [[nodiscard]] HRESULT Probe();
  bool Has(VceEncProbeCodec codec) const { return records_[static_cast<int>(codec)] != nullptr; }
  // Copies the codec's whole record into buffer (320 bytes); false, with
  // buffer untouched, when the codec has none.
  [[nodiscard]] bool CopyCaps(VceEncProbeCodec codec, void* buffer) const;

 private:
  using Slot = std::unique_ptr<VceEncCapsRecord>;

  static BOOL ProbeAvc(platform::hw::AmfFactory& factory, platform::hw::AmfContext& context, Slot& slot);
  static BOOL ProbeHevc(platform::hw::AmfFactory& factory, platform::hw::AmfContext& context, Slot& slot);
  static BOOL ProbeAv1(platform::hw::AmfFactory& factory, platform::hw::AmfContext& context, Slot& slot);

  Slot records_[3];
};
