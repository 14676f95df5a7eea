// The encode process through ICodingProcess, with the real reader engine,
// job database library and encode engine beside the program: what a start
// that fails posts, what a started run posts (in order, WM_ENCODE_FINISHED
// exactly once and last), and Stop racing Start's set-up and the run.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QTest>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "FakePreset.h"
#include "JovExEncode/encodeprocess/CEncodeProcess.h"
#include "TeskEncodeResult.h"
#include "TestJob.h"
#include "platform/text/Path.h"
#include "platform/ui/MessageBridge.h"
#include "support/MessageRecorder.h"
#include "support/RecordingTeskLogger.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"
#include "support/WaitFor.h"

namespace {

using platform::ComPtr;
using Level = RecordingTeskLogger::Level;

// EndRound takes the log as complete once its last entry has this number, so it must differ from
// every message the process itself posts.
constexpr UINT kRoundEnd = WM_APP + 1;
constexpr int kStressRounds = 200;

// FakeStatVfs is passed as a plain function pointer and can capture nothing, so the figure it
// reports travels through this global. A test sets it before the start that reads it.
std::uint64_t gFreeBytes = 0;

int FakeStatVfs(const char*, struct statvfs* result) {
  *result = {};
  // With a fragment size of 1 the block count is the byte count. 104857599 is then 100 * 1024 *
  // 1024 - 1, one byte below the 100 MiB that the disk-full case is about.
  result->f_frsize = 1;
  result->f_bavail = gFreeBytes;
  return 0;
}

// A second of 48 kHz stereo PCM in WAVE, made once by ffmpeg: the reader
// opens it at once, so a round of Start and Stop takes milliseconds.
class EncodeProcess : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    clips_ = new TemporaryFolder;
    const ProgramResult made =
        RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=1",
                    "-ac", "2", "-c:a", "pcm_s16le", Clip().string()});
    ASSERT_EQ(0, made.exitCode) << made.errors;
  }
  static void TearDownTestSuite() {
    delete clips_;
    clips_ = nullptr;
  }
  static std::filesystem::path Clip() { return clips_->File("clip.wav"); }

  // Also called by hand in the failed-start test, whenever that test puts a new preset into
  // preset_. The container record is the address of the fixture's own wave_, so a preset filled
  // here is usable only as long as the fixture.
  void SetUp() override {
    // PCM into WAVE: the quickest composite of the engine.
    preset_->audioCode = 0x20000004;
    preset_->containerCode = 0x40001001;
    preset_->containerRecord = &wave_;
  }

  ComPtr<ICodingProcess> MakeProcess(const std::vector<TestJobSource>& sources, VolumeProbe volume = VolumeProbe(),
                                     ITeskLogger* logger = nullptr) {
    // The destination is read from output_ at this moment, so a test that wants another path
    // changes output_ before it calls MakeProcess.
    auto job = MakeTestJob(platform::WideFromPath(output_), sources);
    EXPECT_TRUE(job);
    ComPtr<ICodingProcess> process;
    EXPECT_EQ(S_OK, CreateEncodeProcess(process.ReleaseAndGetAddressOf(), logger ? logger : logger_.Get(),
                                        preset_.Get(), job.Get(), 0, volume));
    return process;
  }
  std::vector<TestJobSource> ClipSource() const { return {{platform::WideFromPath(Clip())}}; }

  // Posts the end marker of a round and waits for it: every message the
  // process posted before is in the log then.
  std::vector<RecordedMessage> EndRound() {
    // Entries already in the log at this point are left out of the returned round, so a test must
    // not run the event loop between the start and this call.
    const std::size_t before = log_.size();
    EXPECT_TRUE(platform::ui::PostMessage(window_.Handle(), kRoundEnd, 0, 0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !log_.empty() && log_.back().message == kRoundEnd; }, kWaitCapMs));
    // The last entry is the marker and is dropped: three messages and the marker make a log of
    // four and a round of three.
    std::vector<RecordedMessage> round(log_.begin() + static_cast<std::ptrdiff_t>(before), log_.end() - 1);
    // Without this the old marker would still be the last entry, and the next round's wait would
    // be met at once.
    log_.clear();
    return round;
  }

  static TemporaryFolder* clips_;
  TemporaryFolder folder_;
  // Built from folder_, so it has to be declared after it.
  std::filesystem::path output_ = folder_.File("out.wav");
  ComPtr<RecordingTeskLogger> logger_ = RecordingTeskLogger::Create();
  ComPtr<FakePreset> preset_ = ComPtr(new FakePreset);
  TeskWaveContainerParam wave_;
  std::vector<RecordedMessage> log_;
  // Writes into log_, so it is declared last: it is built after the log and destroyed before it.
  MessageRecorder window_{log_};
};

TemporaryFolder* EncodeProcess::clips_ = nullptr;

// The messages of a start that failed: one status, nothing more.
void ExpectFailedStart(const std::vector<RecordedMessage>& round, HRESULT started) {
  // A failed ASSERT returns from this helper only, which keeps the lines below from indexing an
  // empty round. The calling test goes on.
  ASSERT_EQ(1u, round.size()) << "a failed start posts its status and no WM_ENCODE_FINISHED";
  EXPECT_EQ(WM_ENCODE_STATUS, round[0].message);
  EXPECT_EQ(started == E_ABORT ? EncodeStatus_Cancelled : EncodeStatus_Error, round[0].wParam);
  EXPECT_EQ(started, static_cast<HRESULT>(round[0].lParam));
}

// The messages of a started run: progress and "encoding" while it runs,
// then one final status, then WM_ENCODE_FINISHED with the run's result.
void ExpectStartedRun(const std::vector<RecordedMessage>& round) {
  // Both the last and the last but one entry are read next, so a shorter round has to end the
  // check here.
  ASSERT_GE(round.size(), 2u);
  const RecordedMessage& finished = round.back();
  const RecordedMessage& status = round[round.size() - 2];
  ASSERT_EQ(WM_ENCODE_FINISHED, finished.message);
  ASSERT_EQ(WM_ENCODE_STATUS, status.message);
  // The HRESULT travels in a wider unsigned WPARAM. Going through UINT keeps its low 32 bits, so
  // 0x80004004 compares equal to E_ABORT again.
  const auto result = static_cast<HRESULT>(static_cast<UINT>(finished.wParam));
  if (status.wParam == EncodeStatus_Finished) {
    EXPECT_EQ(S_OK, result);
  } else {
    EXPECT_EQ(status.wParam, result == E_ABORT ? EncodeStatus_Cancelled : EncodeStatus_Error);
    EXPECT_EQ(result, static_cast<HRESULT>(status.lParam));
  }
  // Written as i + 2 < size so that the two closing messages are left out: a round of five checks
  // entries 0 to 2, a round of two checks none.
  for (std::size_t i = 0; i + 2 < round.size(); ++i) {
    const RecordedMessage& message = round[i];
    const bool running = message.message == WM_ENCODE_PROGRESS ||
                         (message.message == WM_ENCODE_STATUS && message.wParam == EncodeStatus_Encoding);
    EXPECT_TRUE(running) << "message " << message.message << " (" << message.wParam << ") before the end";
  }
}

TEST_F(EncodeProcess, AnswersItsInterfaceAndIUnknownOnly) {
  auto process = MakeProcess(ClipSource());
  ComPtr<IUnknown> unknown;
  ASSERT_EQ(S_OK, process->QueryInterface(platform::IidOf<IUnknown>(),
                                          reinterpret_cast<void**>(unknown.ReleaseAndGetAddressOf())));
  // COM identity is a matter of addresses, so the two pointers are compared and not just the
  // success of the query.
  EXPECT_EQ(static_cast<IUnknown*>(process.Get()), unknown.Get());
  void* other = nullptr;
  EXPECT_EQ(E_NOINTERFACE, process->QueryInterface(platform::IidOf<ITeskLogger>(), &other));
  EXPECT_EQ(nullptr, other);
  EXPECT_EQ(S_OK, process->Stop()) << "nothing runs";
}

struct FailedStartCase {
  const char* name;
  std::function<std::vector<TestJobSource>(const std::filesystem::path& clip)> sources;
  // Runs after the preset and the output path have their usual values and before the process is
  // made, so a case changes only what makes it fail.
  std::function<void(FakePreset&, std::filesystem::path& output, const TemporaryFolder&)> change;
  std::uint64_t freeBytes;  // 0: the volume's own answer
  HRESULT result;
  const wchar_t* logged;
};

TEST_F(EncodeProcess, AStartThatFailsPostsItsErrorAndTouchesNothing) {
  const auto clip = [](const std::filesystem::path& path) {
    return std::vector<TestJobSource>{{platform::WideFromPath(path)}};
  };
  const auto none = [](FakePreset&, std::filesystem::path&, const TemporaryFolder&) {};
  const FailedStartCase cases[] = {
      {"no sources", [](const std::filesystem::path&) { return std::vector<TestJobSource>{}; }, none, 0,
       TESK_E_INVALID_PATH, L"no source file"},
      {"no source on disk",
       [](const std::filesystem::path&) {
         return std::vector<TestJobSource>{{L"/nonexistent/a.mp4"}, {L"/nonexistent/b.mp4"}};
       },
       none, 0, E_FAIL, L"cannot read source file at all"},
      {"a folder that cannot be made", clip,
       [](FakePreset&, std::filesystem::path& output, const TemporaryFolder& folder) {
         // A regular file takes the place of the parent folder, so making the folder fails
         // whatever rights the test runs with.
         RunProgram({"touch", folder.File("file").string()});
         output = folder.File("file") / "out.wav";
       },
       0, TESK_E_CREATE_FILE, L"cannot create dest folder"},
      {"less than 100 MiB free", clip, none, 104857599, TESK_E_DISK_FULL, L"No free disk space available."},
      {"MPEG-2 video and AAC in a program stream", clip,
       [](FakePreset& preset, std::filesystem::path&, const TemporaryFolder&) {
         preset.videoCode = 0x10000001;
         preset.audioCode = 0x20000002;
         preset.containerCode = 0x40000001;
       },
       0, TESK_E_INVALID_PARAMETER, L"not support encode setting"},
  };
  for (const FailedStartCase& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder folder;
    output_ = folder.File("out.wav");
    preset_ = ComPtr(new FakePreset);
    // The new preset is empty until SetUp gives it the PCM and WAVE codes. The case's change comes
    // after that, or SetUp would overwrite it.
    SetUp();
    c.change(*preset_, output_, folder);
    gFreeBytes = c.freeBytes;
    auto logger = RecordingTeskLogger::Create();
    // The fake replaces only the free-space answer and leaves the real statfs in the probe. Cases
    // with 0 free bytes use the default probe and never read gFreeBytes.
    auto process = MakeProcess(c.sources(Clip()), c.freeBytes ? VolumeProbe(&::statfs, &FakeStatVfs) : VolumeProbe(),
                               logger.Get());
    EXPECT_EQ(c.result, process->Start(window_.Handle()));
    EXPECT_TRUE(logger->Contains(Level::Error, c.logged));
    EXPECT_TRUE(logger->Contains(Level::Error, L"start error"));
    ExpectFailedStart(EndRound(), c.result);
    // This overload answers false for a path it cannot examine instead of throwing.
    std::error_code error;
    EXPECT_FALSE(std::filesystem::exists(output_, error)) << "no output file is made";
  }
}

TEST_F(EncodeProcess, AStartedRunAbortsTheOperatorAndEndsWithFinishedOnce) {
  auto process = MakeProcess(ClipSource());
  const auto before = std::chrono::system_clock::now();
  ASSERT_EQ(S_OK, process->Start(window_.Handle()));
  // EndRound posts its marker right after this, so the round ends with WM_ENCODE_FINISHED only if
  // Stop returns after the run has posted its last message. Whether the run was cut short or had
  // already finished is left open; ExpectStartedRun accepts both.
  EXPECT_EQ(S_OK, process->Stop());
  const auto round = EndRound();
  ExpectStartedRun(round);
  EXPECT_EQ(WM_ENCODE_STATUS, round.front().message);
  EXPECT_TRUE(logger_->Contains(Level::Info, L"CEncOperator::AbortEncode() end"));
  EXPECT_TRUE(logger_->Contains(Level::Info, L"EncodeThread() end"));
  EXPECT_GE(static_cast<CEncodeProcess*>(process.Get())->ActivityTime(), before);

  // A second start on the same process runs again from the sources.
  ASSERT_EQ(S_OK, process->Start(window_.Handle()));
  process->Stop();
  ExpectStartedRun(EndRound());
}

TEST_F(EncodeProcess, ARunForAWindowThatIsGoneGoesOnWithoutIt) {
  auto process = MakeProcess(ClipSource());
  // This recorder shares log_ with window_, so a message that still reached it would show up in
  // the round that is expected to be empty.
  auto gone = std::make_unique<MessageRecorder>(log_);
  const HWND handle = gone->Handle();
  gone.reset();
  ASSERT_EQ(S_OK, process->Start(handle));
  EXPECT_EQ(S_OK, process->Stop());
  EXPECT_TRUE(EndRound().empty());
  EXPECT_TRUE(logger_->Contains(Level::Info, L"EncodeThread() end"));
}

// Whether the thread of this process is blocked in a futex wait, as on a
// mutex that another thread holds.
bool WaitsOnALock(pid_t thread) {
  // Linux puts the number of the system call a thread is blocked in first in this file. For a
  // thread that is running it holds the word "running", which does not read as a number, so the
  // answer is false.
  std::ifstream calls("/proc/self/task/" + std::to_string(thread) + "/syscall");
  long call = -1;
  return static_cast<bool>(calls >> call) && call == SYS_futex;
}

// Calls Stop from another thread when the set-up logs a step, and lets the
// step go on once that Stop has been asked for.
class StopOnStep final : public platform::ComObject<ITeskLogger> {
 public:
  // The logger has to exist before the process that is made with it, so it gets the address of a
  // pointer that the test fills in afterwards.
  StopOnStep(const wchar_t* step, ICodingProcess** process) : step_(step), process_(process) {}
  // Destroying a std::thread that is still joinable ends the program.
  ~StopOnStep() override { Join(); }
  void Join() {
    if (stopper_.joinable()) stopper_.join();
  }
  HRESULT InfoLog(const wchar_t* format, ...) noexcept override {
    // The format is compared as passed, without its arguments. A joinable stopper_ means the Stop
    // was already launched, so a step logged twice starts only one thread.
    if (std::wstring(format) == step_ && !stopper_.joinable()) {
      std::atomic<pid_t> stopper{0};
      stopper_ = std::thread([this, &stopper] {
        // The kernel's thread id is what /proc/self/task uses as a name. It is stored before Stop
        // is called, since the thread may block from then on.
        stopper = gettid();
        (*process_)->Stop();
      });
      // Stop counts its request before it waits for the start to end, on
      // the lock that Start holds.
      EXPECT_TRUE(WaitFor([&] { return stopper != 0 && WaitsOnALock(stopper); }));
    }
    return S_OK;
  }
  HRESULT DebugLog(const wchar_t*, ...) noexcept override { return S_OK; }
  HRESULT WarnLog(const wchar_t*, ...) noexcept override { return S_OK; }
  HRESULT ErrorLog(const wchar_t*, ...) noexcept override { return S_OK; }

 private:
  const std::wstring step_;
  ICodingProcess** process_;
  std::thread stopper_;
};

TEST_F(EncodeProcess, AStopDuringSetUpCancelsTheStart) {
  for (const wchar_t* step : {L"LoadSourceFile()", L"PrepareEncoder()"}) {
    ICodingProcess* raw = nullptr;
    auto logger = ComPtr(new StopOnStep(step, &raw));
    auto process = MakeProcess(ClipSource(), VolumeProbe(), logger.Get());
    // Must be set before Start, whose log calls make the stopper thread read it.
    raw = process.Get();
    EXPECT_EQ(E_ABORT, process->Start(window_.Handle()));
    // The stopper may still be inside Stop on this process, which is destroyed before the logger
    // at the end of the pass.
    logger->Join();
    ExpectFailedStart(EndRound(), E_ABORT);
  }
}

TEST_F(EncodeProcess, StopRacingStartAndTheRunPostsEachRoundInOrder) {
  // The fixed seed repeats the same delays on every execution, though the threads' interleaving
  // still varies.
  std::mt19937 random(20240117);
  std::uniform_int_distribution<int> delayUs(0, 6000);
  int started = 0, cancelled = 0;
  for (int round = 0; round < kStressRounds; ++round) {
    auto process = MakeProcess(ClipSource());
    const int delay = delayUs(random);
    std::thread stopper([&] {
      std::this_thread::sleep_for(std::chrono::microseconds(delay));
      process->Stop();
    });
    const HRESULT hr = process->Start(window_.Handle());
    stopper.join();
    // The racing Stop may have come before Start had anything to cancel, and the run then goes on.
    // This one ends it, so that the round is complete when EndRound posts its marker.
    process->Stop();
    const auto messages = EndRound();
    if (SUCCEEDED(hr)) {
      ++started;
      ExpectStartedRun(messages);
    } else {
      ASSERT_EQ(E_ABORT, hr) << "round " << round;
      ++cancelled;
      ExpectFailedStart(messages, hr);
    }
    // The helpers' ASSERTs return only from the helpers, so the loop is ended here, with the
    // number of the round that failed.
    if (HasFailure()) FAIL() << "round " << round;
  }
  // Timing decides how the rounds divide, so the counts are written to the test report and not
  // checked.
  RecordProperty("started", started);
  RecordProperty("cancelled", cancelled);
}

}  // namespace
