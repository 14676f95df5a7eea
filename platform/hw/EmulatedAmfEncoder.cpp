#include "platform/hw/EmulatedAmfEncoder.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/hw/EmulatedGpu.h"

namespace platform::hw {

namespace {

std::mutex selectionsMutex;
std::vector<std::int64_t> selections;

struct EncoderKeys {
  const wchar_t* component;
  const wchar_t* instanceCount;
  const wchar_t* instanceSelect;
};

constexpr EncoderKeys kEncoders[] = {
    {L"AMFVideoEncoderVCE_AVC", L"NumOfHwInstances", L"EncoderInstance"},
    {L"AMFVideoEncoderHW_HEVC", L"HevcNumOfHwInstances", L"HevcEncoderInstance"},
    {L"AMFVideoEncoderHW_AV1", L"Av1CapNumOfHwInstances", L"Av1EncoderInstanceIndex"},
};

// The capability keys are read from the settings at creation, as a
// runtime reads them from its driver once.
class EncoderCaps final : public AmfCaps {
 public:
  EncoderCaps(const EncoderKeys& keys, const EmulatedAmfSettings& settings) : settings_(settings) {
    if (settings.encoderInstances >= 0)
      properties_[keys.instanceCount] = {AmfVariant::Type::Int64, settings.encoderInstances};
    if (keys.component == kEncoders[0].component)
      properties_[L"BFrames"] = {settings.bFramesAsInteger ? AmfVariant::Type::Int64 : AmfVariant::Type::Bool,
                                 settings.bFrames ? (settings.bFramesAsInteger ? 7 : 1) : 0};
  }

  AmfResult GetInputCaps(AmfSizeRange* width, AmfSizeRange* height) override {
    *width = {settings_.minimumSize, settings_.maximumWidth};
    *height = {settings_.minimumSize, settings_.maximumHeight};
    return kAmfOk;
  }
  AmfResult GetProperty(const wchar_t* name, AmfVariant* value) override {
    const auto found = properties_.find(name);
    if (found == properties_.end()) return kAmfNotFound;
    *value = found->second;
    return kAmfOk;
  }
  AmfResult IsInterlacedSupported(bool* supported) override {
    *supported = settings_.interlacedInput;
    return kAmfOk;
  }

 private:
  const EmulatedAmfSettings settings_;
  std::map<std::wstring, AmfVariant> properties_;
};

class EncoderComponent final : public AmfComponent {
 public:
  explicit EncoderComponent(const EncoderKeys& keys) : keys_(keys) {}

  AmfResult GetCaps(std::unique_ptr<AmfCaps>* caps) override {
    *caps = std::make_unique<EncoderCaps>(keys_, GetEmulatedAmfSettings());
    return kAmfOk;
  }
  AmfResult SetProperty(const wchar_t* name, std::int64_t value) override {
    if (std::wstring(name) == keys_.instanceSelect) {
      std::lock_guard<std::mutex> hold(selectionsMutex);
      selections.push_back(value);
    }
    return kAmfOk;
  }
  AmfResult SetProperty(const wchar_t*, std::shared_ptr<AmfBuffer>) override { return kAmfNotSupported; }
  // Encoding itself is not emulated yet: the components only describe
  // themselves.
  AmfResult Init(AmfSurfaceFormat, int, int) override { return kAmfNotSupported; }
  AmfResult ReInit(int, int) override { return kAmfNotSupported; }
  AmfResult Terminate() override { return kAmfOk; }
  AmfResult Drain() override { return kAmfEof; }
  AmfResult Flush() override { return kAmfOk; }
  AmfResult SubmitInput(std::shared_ptr<AmfBuffer>) override { return kAmfNotSupported; }
  AmfResult QueryOutput(std::unique_ptr<AmfSurface>*) override { return kAmfEof; }

 private:
  const EncoderKeys& keys_;
};

}  // namespace

std::unique_ptr<AmfComponent> MakeEmulatedAmfEncoder(const wchar_t* name) {
  const std::wstring wanted(name);
  for (const EncoderKeys& keys : kEncoders) {
    if (wanted != keys.component) continue;
    // AV1 exists only when the settings switch it on, and then for its capabilities and
    // properties, since its Init answers kAmfNotSupported.
    if (keys.component == kEncoders[2].component && !GetEmulatedAmfSettings().av1Encoder) return nullptr;
    return std::make_unique<EncoderComponent>(keys);
  }
  return nullptr;
}

std::vector<std::int64_t> TakeEmulatedAmfInstanceSelections() {
  std::lock_guard<std::mutex> hold(selectionsMutex);
  return std::exchange(selections, {});
}

}  // namespace platform::hw
