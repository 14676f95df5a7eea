/*
 * Controls the emulated AMF runtime and reads back what the encoder components were given. Taking
 * the property trail also empties it, so code that needs both names and values has to take it once
 * and search that copy.
 */
#include "VceTestSupport.h"

#include "videoencoder/HardwareEncodeSettings.h"

ScopedEmulatedAmf::ScopedEmulatedAmf(const platform::hw::EmulatedAmfSettings& settings) {
  environment_.Set(platform::hw::kEmulatedGpuVariable, "1");
  platform::hw::SetEmulatedAmfSettings(settings);
  // Discards properties left by an earlier test.
  platform::hw::TakeEmulatedAmfEncoderProperties();
}

ScopedEmulatedAmf::~ScopedEmulatedAmf() { platform::hw::SetEmulatedAmfSettings({}); }

constexpr INT kAmfDevice = 3;  // the records' EncodeDevice

TeskAvcEncodeParam VceAvcSettings() { return HardwareEncodeSettings<TeskAvcEncodeParam>(kAmfDevice); }
TeskHevcEncodeParam VceHevcSettings() { return HardwareEncodeSettings<TeskHevcEncodeParam>(kAmfDevice); }

std::vector<std::wstring> PropertyNames() {
  std::vector<std::wstring> names;
  for (const auto& [name, value] : platform::hw::TakeEmulatedAmfEncoderProperties()) names.push_back(name);
  return names;
}

std::int64_t PropertyValue(const std::vector<std::pair<std::wstring, std::int64_t>>& trail, const std::wstring& name) {
  std::int64_t value = -1;
  for (const auto& [key, set] : trail)
    if (key == name) value = set;
  return value;
}
