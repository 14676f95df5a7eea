// The run's splits by size and duration as a table over an operator that
// reports what the test says, and the progress it posts.
#include <gtest/gtest.h>

#include <vector>

#include "JovExEncode/codingprocess/ICodingProcess.h"
#include "JovExEncode/encoderun/RunSteps.h"
#include "platform/com/ComObject.h"

namespace {

constexpr INT64 kMB = 0x100000;

class SizedOperator final : public platform::ComObject<ITeskEncOpeartor, ITeskEncOpeartor2> {
 public:
  INT64 bytes = 0;
  UINT seconds = 0;
  int splits = 0;

  HRESULT StartEncode() noexcept override { return S_OK; }
  HRESULT SetVideoFrame(IRovaVideoFrame*, INT) noexcept override { return S_OK; }
  HRESULT SetAudioBuffer(const BYTE*, UINT, INT) noexcept override { return S_OK; }
  HRESULT StopEncode() noexcept override { return S_OK; }
  HRESULT ResetForSplit() noexcept override {
    ++splits;
    return S_OK;
  }
  HRESULT GetCurrentOutputFilePath(const wchar_t**) noexcept override { return E_NOTIMPL; }
  INT64 GetCurrentOutputFileSize() noexcept override { return bytes; }
  INT64 GetResultOutputFileCount() noexcept override { return 0; }
  HRESULT GetResultOutputFilePath(INT, const wchar_t**) noexcept override { return E_NOTIMPL; }
  UINT GetCurrentOutputDurationSec() noexcept override { return seconds; }
};

TEST(RunSteps, SplitsBySizeAtTheLimitOfEachSize) {
  struct Case {
    INT sizeMB;
    INT64 bytes;
    bool due;
  };
  const Case cases[] = {
      {10, 9 * kMB - 1, false},
      {10, 9 * kMB, true},
      {100, 95 * kMB - 1, false},
      {100, 95 * kMB, true},
      {11, 6 * kMB - 1, false},
      {11, 6 * kMB, true},
      {1, 1, false},
      {1, kMB * 95 / 100, true},
      {2, kMB - 1, false},
      {2, kMB, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sizeMB << " MB at " << c.bytes << " bytes");
    auto encodeOperator = platform::ComPtr(new SizedOperator);
    encodeOperator->bytes = c.bytes;
    EXPECT_EQ(S_OK, CheckSplitBySize(encodeOperator.Get(), c.sizeMB, CTeskLog()));
    EXPECT_EQ(c.due ? 1 : 0, encodeOperator->splits);
  }
  auto unset = platform::ComPtr(new SizedOperator);
  unset->bytes = 50 * kMB;
  EXPECT_EQ(1, CheckSplitBySize(unset.Get(), 0, CTeskLog())) << "no split set";
  EXPECT_EQ(0, unset->splits);
}

TEST(RunSteps, SplitsByDurationOnceTheFileLastsTheDuration) {
  auto encodeOperator = platform::ComPtr(new SizedOperator);
  EXPECT_EQ(1, CheckSplitByDuration(encodeOperator.Get(), 0, CTeskLog()));
  encodeOperator->seconds = 59;
  EXPECT_EQ(S_OK, CheckSplitByDuration(encodeOperator.Get(), 60, CTeskLog()));
  EXPECT_EQ(0, encodeOperator->splits);
  encodeOperator->seconds = 60;
  EXPECT_EQ(S_OK, CheckSplitByDuration(encodeOperator.Get(), 60, CTeskLog()));
  EXPECT_EQ(1, encodeOperator->splits);
}

TEST(RunSteps, ProgressIsPostedWhenItChangesAndARunOfNoLengthStaysAtZero) {
  std::vector<WPARAM> posted;
  CTeskLog log;
  EncodeSourceList sources;
  EncodeDestination destination;
  platform::Event stop(platform::Event::ResetMode::Manual);
  EncodeRunContext run{log,
                       nullptr,
                       nullptr,
                       sources,
                       destination,
                       0,
                       stop,
                       [&](UINT message, WPARAM wParam, LPARAM) {
                         if (message == WM_ENCODE_PROGRESS) posted.push_back(wParam);
                       },
                       [] {}};
  CRunProgress progress(run);
  progress.Report(0, 0);
  progress.Report(5, 0);
  progress.Report(1, 3);
  progress.Report(1, 3);
  progress.Report(3, 3);
  EXPECT_EQ((std::vector<WPARAM>{0, 333, 1000}), posted);
}

}  // namespace
