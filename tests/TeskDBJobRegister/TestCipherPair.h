#pragma once
// A test installation with a known key pair for stored passwords, in a
// registry store of its own.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/crypto/PasswordCipherKey.h"
#include "platform/win/Registry.h"
#include "support/TemporaryFolder.h"

// The pair of the test installation; only tests put it on a command line.
inline constexpr const wchar_t* kTestKey = L"0123456789abcdef";
inline constexpr const wchar_t* kTestIv = L"fedcba9876543210";

inline std::string Hex(const wchar_t* text) {
  std::string hex;
  char digits[9];
  for (const wchar_t* c = text; *c; ++c) {
    std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned>(*c));
    hex += digits;
  }
  return hex;
}

class TestCipherPair : public testing::Test {
 protected:
  void SetUp() override {
    setenv("VYRA_REGISTRY_FOLDER", registry_.Path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime_.Path().c_str(), 1);
    platform::RegistryKey store;
    ASSERT_EQ(platform::RegistryKey::Create(platform::RegistryRoot::CurrentUser, kPasswordCipherRegistryKey, store),
              S_OK);
    ASSERT_EQ(store.SetString(kPasswordCipherKeyValue, kTestKey), S_OK);
    ASSERT_EQ(store.SetString(kPasswordCipherIvValue, kTestIv), S_OK);
  }
  void TearDown() override {
    unsetenv("VYRA_REGISTRY_FOLDER");
    unsetenv("XDG_RUNTIME_DIR");
  }

 private:
  TemporaryFolder registry_;
  TemporaryFolder runtime_;
};
