#pragma once
// The fixture of the tests that go through the server: loads it as a client
// does and checks at the end that every object the test made is gone, so
// that the server could unload (no leak, no reference held by mistake).

#include <gtest/gtest.h>

#include <optional>

#include "ComQuery.h"
#include "TeskDBJobRegister.h"
#include "platform/com/ServerClient.h"
#include "platform/win/Module.h"

class JobRegisterServerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(server_.Load(L"TeskDBJobRegister.dll"), S_OK);
    canUnloadNow_ = server_.Export<DllCanUnloadNowFunction>("DllCanUnloadNow");
    getClassObject_ = server_.Export<DllGetClassObjectFunction>("DllGetClassObject");
    ASSERT_NE(canUnloadNow_, nullptr);
    ASSERT_NE(getClassObject_, nullptr);
    client_.emplace(L"TeskDBJobRegister.dll", CLSID_TeskDBJobRegister);
    ASSERT_EQ(client_->Load(), S_OK);
  }

  void TearDown() override {
    client_.reset();
    if (canUnloadNow_) {
      EXPECT_EQ(canUnloadNow_(), S_OK) << "an object of the server outlived the test";
    }
  }

  ComPtr<ITeskDBRegisterJobInfo> NewJob() const {
    ComPtr<ITeskDBRegisterJobInfo> job;
    EXPECT_EQ(client_->CreateInstance(job.ReleaseAndGetAddressOf()), S_OK);
    return job;
  }

  static ComPtr<ITeskDBRegisterSourceInfo> NewSource(ITeskDBRegisterJobInfo& job) {
    ComPtr<ITeskDBRegisterSourceInfo> source;
    EXPECT_EQ(job.CreateSourceInfo(source.ReleaseAndGetAddressOf()), S_OK);
    return source;
  }

  platform::Module server_;
  DllCanUnloadNowFunction canUnloadNow_ = nullptr;
  DllGetClassObjectFunction getClassObject_ = nullptr;
  std::optional<platform::ServerClient> client_;
};
