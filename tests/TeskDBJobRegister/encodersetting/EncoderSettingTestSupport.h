#pragma once
// Making database presets in tests: their fields, records given by the
// caller in buffers of exactly their size (so that a copy of the wrong size
// reads or writes past them under AddressSanitizer), and a check that every
// preset a test made is gone at its end.

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "ComQuery.h"
#include "TeskDBJobRegister/encodersetting/CDBEncoderSetting.h"

// A caller's record of size bytes, each byte set from its place, so that a
// copy shows where it came from.
inline std::vector<std::byte> PatternRecord(std::size_t size) {
  std::vector<std::byte> record(size);
  for (std::size_t i = 0; i < size; ++i) record[i] = static_cast<std::byte>(i % 251 + 1);
  return record;
}

inline ComPtr<ITeskDBEncoderSetting> MakePreset(const CDBEncoderSetting::Fields& fields, HRESULT expected = S_OK) {
  ComPtr<ITeskDBEncoderSetting> preset;
  EXPECT_EQ(CDBEncoderSetting::Create(fields, nullptr, preset.ReleaseAndGetAddressOf()), expected);
  return preset;
}

class EncoderSettingTest : public testing::Test {
 protected:
  void TearDown() override { EXPECT_TRUE(platform::ServerCanUnload()) << "a preset outlived the test"; }
};
