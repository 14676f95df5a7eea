/*
 * Each test logs through av_log on a codec context that is allocated but never opened, then checks
 * where the text arrived: in the logger behind a callback bridge, or in the process's debug
 * output. An FfmpegLogRoute claims a context for one owner's callbacks while the route lives.
 * Having no codec, the contexts give their name as NULL, which is the prefix the expected lines
 * carry.
 */
#include "platform/codecsdk/engine/FfmpegLog.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/codecsdk/CMcCallbackBridge.h"
#include "platform/win/DebugOutput.h"
#include "support/RecordingLogger.h"

namespace {

using platform::codecsdk::FfmpegLogRoute;
using Level = RecordingLogger::Level;

struct CodecContextFree {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextFree>;

// Collects what reaches the process's debug output while it lives.
class DebugOutputCapture {
 public:
  DebugOutputCapture() {
    // The sink holds a pointer to this object, so the destructor has to put the previous sink back
    // before the lock and the lines go away.
    previous_ = platform::SetDebugOutputSink([this](const std::wstring& line) {
      std::lock_guard hold(lock_);
      lines_.push_back(line);
    });
  }
  ~DebugOutputCapture() { platform::SetDebugOutputSink(previous_); }
  std::vector<std::wstring> Lines() {
    std::lock_guard hold(lock_);
    return lines_;
  }

 private:
  platform::DebugOutputSink previous_;
  std::mutex lock_;
  std::vector<std::wstring> lines_;
};

TEST(FfmpegLog, MessagesAboutAClaimedContextReachItsOwnersLogAtTheirLevel) {
  auto logger = RecordingLogger::Create();
  CMcCallbackBridge bridge(logger.Get(), false);
  CodecContext context(avcodec_alloc_context3(nullptr));
  ASSERT_TRUE(context);
  {
    // The inner scope ends the route while the context lives on, so the last message below tests
    // the end of the claim and not of the context.
    FfmpegLogRoute route(context.get(), bridge.Callbacks());
    av_log(context.get(), AV_LOG_ERROR, "broken slice %d\n", 4);
    av_log(context.get(), AV_LOG_WARNING, "odd header\n");
    av_log(context.get(), AV_LOG_INFO, "stream found\n");
    av_log(context.get(), AV_LOG_DEBUG, "chatter\n");
  }
  av_log(context.get(), AV_LOG_ERROR, "after the route ended\n");

  const auto lines = logger->Lines();
  // Five messages give three lines: the debug one is dropped, and the one after the scope no
  // longer reaches this logger.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].level, Level::Error);
  EXPECT_EQ(lines[0].text, L"err_printf : [NULL] broken slice 4");
  EXPECT_EQ(lines[1].level, Level::Warn);
  EXPECT_EQ(lines[1].text, L"wrn_printf : [NULL] odd header");
  EXPECT_EQ(lines[2].level, Level::Info);
  EXPECT_EQ(lines[2].text, L"inf_printf : [NULL] stream found");
}

TEST(FfmpegLog, UnclaimedContextsFallBackToTheDebugOutput) {
  // No route is created in this test, so it installs the log routing itself before anything is
  // logged.
  platform::codecsdk::RouteFfmpegLog();
  DebugOutputCapture capture;
  CodecContext context(avcodec_alloc_context3(nullptr));
  ASSERT_TRUE(context);
  av_log(context.get(), AV_LOG_ERROR, "nobody owns me\n");
  av_log(nullptr, AV_LOG_WARNING, "global warning\n");
  av_log(nullptr, AV_LOG_INFO, "global information\n");
  const auto lines = capture.Lines();
  // The information message is left out, and a message without a context gets no bracketed name.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], L"FFmpeg: [NULL] nobody owns me");
  EXPECT_EQ(lines[1], L"FFmpeg: global warning");
}

TEST(FfmpegLog, AContextClaimedWithoutCallbacksIsSilent) {
  DebugOutputCapture capture;
  CodecContext context(avcodec_alloc_context3(nullptr));
  ASSERT_TRUE(context);
  // Null callbacks still make a claim: an error that would reach the debug output from an
  // unclaimed context goes nowhere.
  FfmpegLogRoute route(context.get(), nullptr);
  av_log(context.get(), AV_LOG_ERROR, "dropped\n");
  EXPECT_TRUE(capture.Lines().empty());
}

// FFmpeg frees a context whose open failed before its owner's route ends,
// and the next context may take its address and a claim of its own.
TEST(FfmpegLog, ARouteEndingAfterItsContextLeavesTheNextClaimOfItsAddress) {
  auto first = RecordingLogger::Create();
  auto second = RecordingLogger::Create();
  CMcCallbackBridge firstBridge(first.Get(), false);
  CMcCallbackBridge secondBridge(second.Get(), false);
  CodecContext context(avcodec_alloc_context3(nullptr));
  ASSERT_TRUE(context);
  auto stale = std::make_unique<FfmpegLogRoute>(context.get(), firstBridge.Callbacks());
  // Claiming one live context twice gives both routes the same address, as reuse after a free
  // would. The older route then ends first, and must not take the newer claim with it.
  const FfmpegLogRoute current(context.get(), secondBridge.Callbacks());
  stale.reset();
  av_log(context.get(), AV_LOG_ERROR, "still owned\n");
  EXPECT_TRUE(first->Lines().empty());
  ASSERT_EQ(second->Lines().size(), 1u);
  EXPECT_EQ(second->Lines()[0].text, L"err_printf : [NULL] still owned");
}

}  // namespace
