#include "HwEncodeProbe/amf/CVceEncChecker.h"

#include <cstring>
#include <iterator>

#include "common/media/CAMFFactoryHelper.h"

namespace {

namespace hw = platform::hw;

// AMF names the same properties differently per codec. The h264 flag limits the B-frame and CABAC
// flags to H.264; the other codecs keep them at zero.
struct CodecKeys {
  const wchar_t* component;
  const wchar_t* instanceCount;
  const wchar_t* instanceSelect;
  bool h264;
};

// More encoder instances than any graphics card carries.
constexpr std::int64_t kMaxHwInstances = 64;

constexpr CodecKeys kAvc{L"AMFVideoEncoderVCE_AVC", L"NumOfHwInstances", L"EncoderInstance", true};
constexpr CodecKeys kHevc{L"AMFVideoEncoderHW_HEVC", L"HevcNumOfHwInstances", L"HevcEncoderInstance", false};
constexpr CodecKeys kAv1{L"AMFVideoEncoderHW_AV1", L"Av1CapNumOfHwInstances", L"Av1EncoderInstanceIndex", false};

// Keeps the slot's record when the codec's component exists and reports
// at least one hardware instance: a codec without instances cannot encode.
BOOL ProbeCodec(const CodecKeys& keys, hw::AmfFactory& factory, hw::AmfContext& context,
                std::unique_ptr<VceEncCapsRecord>& slot) {
  // The slot must already own a record, since it is written through without a check; Probe
  // allocates it just before the call.
  std::memset(slot.get(), 0, sizeof(VceEncCapsRecord));
  std::unique_ptr<hw::AmfComponent> component;
  std::unique_ptr<hw::AmfCaps> caps;
  if (factory.CreateComponent(context, keys.component, &component) != hw::kAmfOk || !component ||
      component->GetCaps(&caps) != hw::kAmfOk || !caps) {
    slot.reset();
    return FALSE;
  }
  // A count no hardware has is taken as unread.
  std::int64_t count = 1;
  // An unread count stays 1, so the codec is still probed once. A reported 64 is kept, 65 falls
  // back to 1, and 0 is accepted as a real answer that drops the record below.
  hw::AmfVariant value;
  if (caps->GetProperty(keys.instanceCount, &value) == hw::kAmfOk && value.ToInt64() >= 0 &&
      value.ToInt64() <= kMaxHwInstances)
    count = value.ToInt64();
  if (count == 0) {
    slot.reset();
    return FALSE;
  }
  VceEncCapsRecord& record = *slot;
  for (std::int64_t instance = 0; instance < count; ++instance) {
    // With a single instance there is nothing to select, so the component keeps its default.
    if (count > 1) component->SetProperty(keys.instanceSelect, instance);
    if (keys.h264) {
      // This flag is only ever raised: if the first of two instances reports B frames and the
      // second does not, it stays 1.
      if (caps->GetProperty(L"BFrames", &value) == hw::kAmfOk && value.ToBool()) record.bBFrames = 1;
      record.bCabac = 1;
    }
    bool interlaced = false;
    if (caps->IsInterlacedSupported(&interlaced) == hw::kAmfOk) record.bInterlaced = interlaced ? 1 : 0;
  }
  return TRUE;
}

}  // namespace

HRESULT CVceEncChecker::Probe() {
  CAMFFactoryHelper loader(nullptr);
  // The loader is declared before the context, so it is destroyed after it and the runtime
  // outlasts the objects made from it.
  if (loader.AMFInit() != 0 || !loader.Factory()) return E_FAIL;
  hw::AmfFactory& factory = *loader.Factory();
  std::unique_ptr<hw::AmfContext> context;
  if (factory.CreateContext(&context) != hw::kAmfOk || !context) return E_FAIL;
  // The order must match VceEncProbeCodec, because the table index is also the index into
  // records_.
  BOOL (*const probes[])(hw::AmfFactory&, hw::AmfContext&, Slot&) = {ProbeAvc, ProbeHevc, ProbeAv1};
  for (std::size_t slot = 0; slot < std::size(probes); ++slot) {
    records_[slot] = std::make_unique<VceEncCapsRecord>();
    // The result can be ignored because a failed probe has already emptied its slot.
    probes[slot](factory, *context, records_[slot]);
  }
  // The components are local to ProbeCodec, so they are all gone before the context is terminated.
  context->Terminate();
  return S_OK;
}

BOOL CVceEncChecker::ProbeAvc(hw::AmfFactory& factory, hw::AmfContext& context, Slot& slot) {
  return ProbeCodec(kAvc, factory, context, slot);
}

BOOL CVceEncChecker::ProbeHevc(hw::AmfFactory& factory, hw::AmfContext& context, Slot& slot) {
  return ProbeCodec(kHevc, factory, context, slot);
}

BOOL CVceEncChecker::ProbeAv1(hw::AmfFactory& factory, hw::AmfContext& context, Slot& slot) {
  return ProbeCodec(kAv1, factory, context, slot);
}

bool CVceEncChecker::CopyCaps(VceEncProbeCodec codec, void* buffer) const {
  const Slot& record = records_[static_cast<int>(codec)];
  if (!record || !buffer) return false;
  std::memcpy(buffer, record.get(), sizeof(VceEncCapsRecord));
  return true;
}
