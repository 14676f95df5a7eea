#pragma once
// The fixture of the model tests: loads the server as a client does and
// checks at the end that every object the test made was destroyed, so that
// the server could unload (no leak, no reference held by mistake).

#include <gtest/gtest.h>

#include <optional>

#include "PaxContentParser.h"
#include "common/content/ContentParserClient.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Module.h"

using platform::ComPtr;

// The interface I of an object, asserting that it answers it.
template <typename I, typename U>
ComPtr<I> Query(const ComPtr<U>& object) {
  ComPtr<I> result;
  EXPECT_EQ(object.As(result), S_OK);
  return result;
}

class ContentParserTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(server_.Load(L"PaxContentParser.dll"), S_OK);
    canUnloadNow_ = server_.Export<DllCanUnloadNowFunction>("DllCanUnloadNow");
    ASSERT_NE(canUnloadNow_, nullptr);
    client_.emplace();
    ASSERT_EQ(client_->Load(), S_OK);
    document_ = NewDocument();
    ASSERT_TRUE(document_);
  }

  void TearDown() override {
    document_ = nullptr;
    client_.reset();
    if (canUnloadNow_) {
      EXPECT_EQ(canUnloadNow_(), S_OK) << "an object of the server outlived the test";
    }
  }

  ComPtr<IPaxContentParser> NewDocument() const {
    ComPtr<IPaxContentParser> document;
    EXPECT_EQ(client_->CreateDocument(document.ReleaseAndGetAddressOf()), S_OK);
    return document;
  }

  platform::Module server_;
  DllCanUnloadNowFunction canUnloadNow_ = nullptr;
  std::optional<CContentParserClient> client_;
  ComPtr<IPaxContentParser> document_;
};
