#pragma once
// What the AMF back-end tests share: the emulated AMF runtime switched on
// with a capability set for the test's life, the records they start from,
// and the names of the properties the encoder components were given.

#include <string>
#include <vector>

#include "TeskEncodeParam.h"
#include "TeskLogger.h"
#include "TeskVideoEncoder.h"
#include "platform/com/ComPtr.h"
#include "platform/hw/emulated/EmulatedGpu.h"
#include "support/ScopedEnvironment.h"

class ScopedEmulatedAmf {
 public:
  explicit ScopedEmulatedAmf(const platform::hw::EmulatedAmfSettings& settings = {});
  ~ScopedEmulatedAmf();

 private:
  ScopedEnvironment environment_;
};

// Variable bitrate 1 Mbit/s (peak 2 Mbit/s), fastest preset, GOP 10, AMF.
TeskAvcEncodeParam VceAvcSettings();
TeskHevcEncodeParam VceHevcSettings();

// The properties set since the last call, names only, in order.
std::vector<std::wstring> PropertyNames();
// The value last set for name since the last trail was taken; -1 when none.
std::int64_t PropertyValue(const std::vector<std::pair<std::wstring, std::int64_t>>& trail, const std::wstring& name);

template <typename BackEnd, typename Record>
HRESULT MakeVce(platform::ComPtr<ITeskVideoEncoder>& encoder, IRovaVideoInfo* format, Record record,
                ITeskLogger* logger) {
  return BackEnd::CreateInstance(encoder.ReleaseAndGetAddressOf(), logger, format, &record);
}
