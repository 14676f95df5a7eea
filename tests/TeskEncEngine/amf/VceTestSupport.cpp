#include "VceTestSupport.h"

ScopedEmulatedAmf::ScopedEmulatedAmf(const platform::hw::EmulatedAmfSettings& settings) {
  environment_.Set(platform::hw::kEmulatedGpuVariable, "1");
  platform::hw::SetEmulatedAmfSettings(settings);
  platform::hw::TakeEmulatedAmfEncoderProperties();
}

ScopedEmulatedAmf::~ScopedEmulatedAmf() { platform::hw::SetEmulatedAmfSettings({}); }

namespace {

template <typename Record>
Record Common() {
  Record settings{};
  settings.RateControlMode = 1;
  settings.Bitrate = 1000000;
  settings.MaxBitrate = 2000000;
  settings.EncodeDevice = 3;
  settings.EncodeQuality = 7;
  settings.GopNum = 10;
  settings.BitDepth = 8;
  return settings;
}

}  // namespace

TeskAvcEncodeParam VceAvcSettings() { return Common<TeskAvcEncodeParam>(); }
TeskHevcEncodeParam VceHevcSettings() { return Common<TeskHevcEncodeParam>(); }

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
