/*
 * Gives each test a fresh bridge built on a fake world's factories and a logger whose lines can be
 * read back, so that a test can drive the bridge and then check what it logged.
 */
#pragma once
// A reader bridge over fake readers, with a recording logger.

#include <gtest/gtest.h>

#include "FakeReader.h"
#include "RovaReader/bridge/CReaderBridge.h"
#include "platform/com/ComPtr.h"
#include "support/RecordingLogger.h"

class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    logger_ = RecordingLogger::Create();
    ASSERT_EQ(platform::CreateComObject<CReaderBridge>(bridge_.ReleaseAndGetAddressOf(), platform::NoInit{},
                                                       world_.Factories(), logger_.Get()),
              S_OK);
  }

  template <typename I>
  platform::ComPtr<I> BridgeAs() {
    return platform::QueryAs<I>(bridge_.Get());
  }

  std::vector<std::wstring> LinesAt(RecordingLogger::Level level) const {
    std::vector<std::wstring> lines;
    for (const auto& line : logger_->Lines())
      if (line.level == level) lines.push_back(line.text);
    return lines;
  }

  // Members are destroyed in reverse order, so the bridge reference is released before the logger
  // and the world.
  FakeWorld world_;
  platform::ComPtr<RecordingLogger> logger_;
  platform::ComPtr<IRovaFileReader> bridge_;
};
