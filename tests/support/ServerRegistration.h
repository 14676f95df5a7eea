#pragma once
// The registration of an in-process server loaded by its file name from the
// program folder, into a registry folder of the check's own: the class key
// with the class's name, and an InProcServer32 key that names the server's
// file with the "Both" threading model; unregistering takes the class key
// away.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/com/Guid.h"
#include "platform/text/Utf.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

inline void ExpectServerRegistersItsClass(const wchar_t* fileName, const CLSID& serverClass,
                                          const std::wstring& className) {
  TemporaryFolder folder;
  ScopedEnvironment environment;
  environment.Set("VYRA_REGISTRY_FOLDER", (folder.Path() / "registry").string());
  platform::Module server;
  ASSERT_EQ(server.Load(fileName), S_OK);
  const auto registerServer = server.Export<HRESULT (*)()>("DllRegisterServer");
  const auto unregisterServer = server.Export<HRESULT (*)()>("DllUnregisterServer");
  ASSERT_NE(registerServer, nullptr);
  ASSERT_NE(unregisterServer, nullptr);
  ASSERT_EQ(registerServer(), S_OK);

  const std::wstring classKey = L"CLSID\\" + platform::GuidToString(serverClass);
  const auto lookup = [](const std::wstring& path, const wchar_t* name) {
    platform::RegistryKey key;
    std::wstring value;
    EXPECT_EQ(platform::RegistryKey::Open(platform::RegistryRoot::ClassesRoot, path, key), S_OK);
    EXPECT_EQ(key.GetString(name, value), S_OK);
    return value;
  };
  EXPECT_EQ(lookup(classKey, L""), className);
  EXPECT_EQ(lookup(classKey + L"\\InProcServer32", L"ThreadingModel"), L"Both");
  std::error_code error;
  EXPECT_TRUE(std::filesystem::equivalent(platform::WideToUtf8(lookup(classKey + L"\\InProcServer32", L"")),
                                          platform::ModulePath(fileName), error))
      << error.message();

  ASSERT_EQ(unregisterServer(), S_OK);
  platform::RegistryKey gone;
  EXPECT_EQ(platform::RegistryKey::Open(platform::RegistryRoot::ClassesRoot, classKey, gone),
            HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
}
