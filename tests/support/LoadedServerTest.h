#pragma once
// A test of an in-process server loaded by its file name from the program
// folder: the class-object and unload exports, and the factory of the
// server's class.

#include <gtest/gtest.h>

#include "platform/com/ComPtr.h"
#include "platform/com/Unknown.h"
#include "platform/win/Module.h"

class LoadedServerTest : public testing::Test {
 protected:
  LoadedServerTest(const wchar_t* fileName, const CLSID& serverClass) : fileName_(fileName), class_(serverClass) {}

  void SetUp() override {
    ASSERT_EQ(server_.Load(fileName_), S_OK);
    getClassObject_ = server_.Export<DllGetClassObjectFunction>("DllGetClassObject");
    canUnloadNow_ = server_.Export<DllCanUnloadNowFunction>("DllCanUnloadNow");
    ASSERT_NE(getClassObject_, nullptr);
    ASSERT_NE(canUnloadNow_, nullptr);
  }

  platform::ComPtr<IClassFactory> Factory() const {
    platform::ComPtr<IClassFactory> factory;
    EXPECT_EQ(getClassObject_(class_, IID_IClassFactory, factory.ReleaseAndGetVoidAddress()), S_OK);
    return factory;
  }

  platform::Module server_;
  DllGetClassObjectFunction getClassObject_ = nullptr;
  DllCanUnloadNowFunction canUnloadNow_ = nullptr;

 private:
  const wchar_t* fileName_;
  CLSID class_;
};
