// The codec-SDK multiplexers' contract around the files: bad pushes, a push
// after Close, failures that stay (a full disk, a FIFO that never drains),
// the fast-start finishing with its free-space rule and progress, and the
// queries.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "EncodeTestMedia.h"
#include "McMuxJob.h"
#include "MultiplexerResults.h"
#include "RovaTool.h"
#include "TeskEncEngine/mcmux/CMcM2psMultiplexer.h"
#include "TeskEncEngine/mcmux/CMcMp4Multiplexer.h"
#include "TeskEncEngine/mcmux/CMcMptsMultiplexer.h"
#include "TeskEncodeResult.h"
#include "platform/com/ComObject.h"
#include "platform/text/Path.h"
#include "support/FormatOnlyEncoders.h"
#include "support/RecordingTeskLogger.h"
#include "support/RunProgram.h"
#include "support/SmallVolume.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// Time moves a second with every sleep.
class LeapingClock final : public PollingClock {
 public:
  // Hands out counted time only and never reads the real clock, so a wait measured against it
  // depends on how often the code under test sleeps.
  ULONGLONG NowMs() override { return now_; }
  // The requested length is ignored: a sleep of any length counts as 1,000 ms. A polling loop
  // therefore reaches its time limit after a few rounds, and the test doesn't really wait.
  void SleepMs(DWORD) override { now_ += 1000; }

 private:
  ULONGLONG now_ = 0;
};

std::wstring Wide(const std::filesystem::path& path) { return platform::WideFromPath(path); }

// Gives -1 when the size can't be read, so a missing file is told apart from an empty one, which
// gives 0. The checks for an empty output rely on that difference.
INT64 FileSize(const std::string& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  return error ? -1 : static_cast<INT64>(size);
}

// The two kinds of push refuse a bad index differently: video answers S_FALSE, audio answers
// E_INVALIDARG and logs a warning. The same answers are expected again once the file is closed,
// when even index 0 is outside the range.
TEST(McMultiplexer, PushesOutsideTheAnnouncedStreamsAreRefusedAndLogged) {
  TemporaryFolder folder;
  const auto logger = RecordingTeskLogger::Create();
  TeskMptsContainerParam container;
  ComPtr<ITeskMultiplexer> ts;
  ASSERT_EQ(CMcMptsMultiplexer::CreateInstance(ts.ReleaseAndGetAddressOf(), logger.Get(),
                                               Wide(folder.File("bad.ts")).c_str(), 1, &container),
            S_OK);
  ComPtr<FormatOnlyVideoEncoder> video(new FormatOnlyVideoEncoder(TeskCodec_H264, McMuxNv12(320, 240).Get(), 1000000));
  // Six channels travel as pairs, 6 / 2 = 3 audio streams, so indices 0 to 2 exist and 3 is the
  // first one refused. The logged fifo size is that same 3.
  ComPtr<FormatOnlyAudioEncoder> audio(new FormatOnlyAudioEncoder(TeskCodec_Aac, PcmFormat(6).Get(), 128000));
  ASSERT_EQ(ts->Open(video.Get(), audio.Get()), S_OK);
  const BYTE unit[4] = {0, 0, 1, 9};
  EXPECT_EQ(ts->SetVideoEsBuffer(1, 0, unit, sizeof unit), S_FALSE);
  EXPECT_EQ(ts->SetAudioEsBuffer(3, 0, unit, sizeof unit), E_INVALIDARG);
  EXPECT_EQ(ts->SetAudioEsBuffer(-1, 0, unit, sizeof unit), E_INVALIDARG);
  EXPECT_EQ(logger->Texts(RecordingTeskLogger::Level::Warn).back(),
            L"CMcMptsMultiplexer::SetAudioEsBuffer() call but TrackNo is invalid range. fifo size is 3");
  const auto ratio = platform::QueryAs<ITeskMultiplexer2>(ts.Get());
  ASSERT_TRUE(ratio);
  EXPECT_EQ(ratio->GetOutputSizeRatio(), 1.0);
  EXPECT_EQ(ts->Close(), S_OK);
  // A second Close does nothing more and still answers S_OK, so callers may close twice.
  EXPECT_EQ(ts->Close(), S_OK);

  // Nothing reaches a closed file.
  const std::string path = ResultPath(ts.Get(), 0);
  // Taken after Close, when the file has its final length; the comparison after the late pushes
  // would mean nothing if buffered data could still be written.
  const INT64 size = FileSize(path);
  // Index 0 was valid while the file was open. Close drops the streams, which is why the audio
  // warning below reports a fifo size of 0 and not 3.
  EXPECT_EQ(ts->SetVideoEsBuffer(0, 0, unit, sizeof unit), S_FALSE);
  EXPECT_EQ(ts->SetAudioEsBuffer(0, 0, unit, sizeof unit), E_INVALIDARG);
  EXPECT_EQ(logger->Texts(RecordingTeskLogger::Level::Warn).back(),
            L"CMcMptsMultiplexer::SetAudioEsBuffer() call but TrackNo is invalid range. fifo size is 0");
  EXPECT_EQ(FileSize(path), size);
  EXPECT_EQ(ts->GetCurrentOutputFileSize(), 0);
  // Progress while closing and the work folder query belong to ITeskMultiplexer4, which the MP4
  // multiplexer offers and this one must not.
  EXPECT_FALSE(platform::QueryAs<ITeskMultiplexer4>(ts.Get()));
}

// Each row opens a program stream and then pushes to the index just past the last one taken. A
// refused Open leaves no audio stream at all, so its last index is -1 and even index 0 must fail.
TEST(McMultiplexer, StreamCountsFollowTheContainerAndCodecsOutsideItAreRefused) {
  TemporaryFolder folder;
  const struct {
    const char* name;
    TeskCodecType video;
    TeskCodecType audio;
    INT channels;
    HRESULT open;
    INT lastAudioIndex;  // the last index that is taken
  } cases[] = {
      {"ps 6 channels", TeskCodec_Mpeg2Video, TeskCodec_MpegAudio, 6, S_OK, 0},
      {"ps hevc", TeskCodec_Hevc, TeskCodec_MpegAudio, 2, TESK_E_INVALID_PARAMETER, -1},
      {"ps opus", TeskCodec_Mpeg2Video, TeskCodec_Opus, 2, E_NOTIMPL, -1},
      {"ps vp9", TeskCodec_Vp9, TeskCodec_MpegAudio, 2, E_NOTIMPL, -1},
  };
  for (const auto& c : cases) {
    TeskM2psContainerParam container;
    ComPtr<ITeskMultiplexer> ps;
    ASSERT_EQ(CMcM2psMultiplexer::CreateInstance(ps.ReleaseAndGetAddressOf(), nullptr,
                                                 Wide(folder.File("counts.mpg")).c_str(), 1, &container),
              S_OK);
    ComPtr<FormatOnlyVideoEncoder> video(new FormatOnlyVideoEncoder(c.video, McMuxNv12(320, 240).Get(), 1000000));
    ComPtr<FormatOnlyAudioEncoder> audio(new FormatOnlyAudioEncoder(c.audio, PcmFormat(c.channels).Get(), 128000));
    // The refusals carry different codes: HEVC is TESK_E_INVALID_PARAMETER, while Opus and VP9 are
    // E_NOTIMPL. Six channels open fine but make one stream here, not three as in a transport
    // stream.
    EXPECT_EQ(ps->Open(video.Get(), audio.Get()), c.open) << c.name;
    const BYTE unit[2] = {0xFF, 0xFD};
    EXPECT_EQ(ps->SetAudioEsBuffer(c.lastAudioIndex + 1, 0, unit, sizeof unit), E_INVALIDARG) << c.name;
    // Close must succeed after a refused Open too, since three of the four rows get here without
    // an open job.
    EXPECT_EQ(ps->Close(), S_OK);
  }
  TeskMp4ContainerParam container;
  ComPtr<ITeskMultiplexer> mp4;
  ASSERT_EQ(CMcMp4Multiplexer::CreateInstance(mp4.ReleaseAndGetAddressOf(), nullptr,
                                              Wide(folder.File("counts.mp4")).c_str(), 1, &container),
            S_OK);
  // An odd channel count rounds up to whole pairs: (5 + 1) / 2 = 3, so index 3 is already outside.
  ComPtr<FormatOnlyAudioEncoder> audio(new FormatOnlyAudioEncoder(TeskCodec_Aac, PcmFormat(5).Get(), 128000));
  // Either encoder may be null. Without a video encoder there is no video stream, and a push to
  // video index 0 is answered with S_FALSE below.
  ASSERT_EQ(mp4->Open(nullptr, audio.Get()), S_OK);
  const BYTE unit[2] = {0xFF, 0xF1};
  EXPECT_EQ(mp4->SetAudioEsBuffer(3, 0, unit, sizeof unit), E_INVALIDARG);
  EXPECT_EQ(mp4->SetVideoEsBuffer(0, 0, unit, sizeof unit), S_FALSE);
  EXPECT_EQ(mp4->Close(), S_OK);
}

TEST(McMultiplexer, AnAudioOnlyTransportStreamStillHasItsProgram) {
  TemporaryFolder folder;
  TeskMptsContainerParam container;
  ComPtr<ITeskMultiplexer> ts;
  ASSERT_EQ(CMcMptsMultiplexer::CreateInstance(ts.ReleaseAndGetAddressOf(), nullptr,
                                               Wide(folder.File("audio.ts")).c_str(), 1, &container),
            S_OK);
  // TeskCodec_UnknownVideo makes the job skip the video encoder; 50 steps at 25 per second give
  // two seconds of audio.
  const McMuxJobResult job = RunMcMuxJob(ts.Get(), TeskCodec_UnknownVideo, {TeskCodec_Aac, 2}, 50);
  ASSERT_EQ(job.pushes, S_OK);
  ASSERT_EQ(ts->Close(), S_OK);
  const ProgramResult programs = RunProgram({"ffprobe", "-v", "error", "-show_entries", "program=program_id,pmt_pid",
                                             "-of", "csv=p=0", ResultPath(ts.Get(), 0)});
  // Program number 1 with its map table on PID 4097, which is 0x1001. Both have to be there
  // although no video stream was announced.
  EXPECT_EQ(programs.output, "1,4097,\n\n") << programs.errors;
}

TEST(McMultiplexer, AUnitTheFifoCannotTakeFailsTheJobForGood) {
  TemporaryFolder folder;
  const auto logger = RecordingTeskLogger::Create();
  // Built with new and Init instead of CreateInstance, because the constructor is where the test
  // can pass in its own clock.
  auto multiplexer = ComPtr<CMcMp4Multiplexer>(new CMcMp4Multiplexer(logger.Get(), std::make_shared<LeapingClock>()));
  TeskMp4ContainerParam container;
  ASSERT_EQ(multiplexer->Init(Wide(folder.File("stuck.mp4")).c_str(), 1, &container), S_OK);
  ComPtr<FormatOnlyVideoEncoder> video(new FormatOnlyVideoEncoder(TeskCodec_H264, McMuxNv12(320, 240).Get(), 1000000));
  ASSERT_EQ(multiplexer->Open(video.Get(), nullptr), S_OK);
  // Larger than the 64 MiB video FIFO: the SDK sees no announcement, so the
  // FIFO never drains; the pieces already in would start the next unit.
  const std::vector<BYTE> huge(0x4000000 + 0x100000, 1);
  // The unit is 65 MiB, one more than the FIFO holds. The push waits for room, the clock leaps
  // with each sleep, and the wait ends in TESK_E_TIMEOUT.
  EXPECT_EQ(multiplexer->SetVideoEsBuffer(0, 0, huge.data(), static_cast<UINT>(huge.size())), TESK_E_TIMEOUT);
  EXPECT_EQ(logger->Texts(RecordingTeskLogger::Level::Warn).back(), L"CMcMp4Multiplexer::SetVideoEsBuffer() timeout");
  EXPECT_EQ(multiplexer->GetMuxErrorStatus(), TESK_E_TIMEOUT);
  const BYTE small[4] = {0, 0, 1, 9};
  // Four bytes fail with the same code as the huge unit: the first failure is kept and answers
  // later pushes and Close as well.
  EXPECT_EQ(multiplexer->SetVideoEsBuffer(0, 0, small, sizeof small), TESK_E_TIMEOUT);
  EXPECT_EQ(multiplexer->Close(), TESK_E_TIMEOUT);
}

// The free space the probe reports.
std::uint64_t g_freeBytes = 0;
// Passed as a plain function pointer, which can't carry state, so the free space comes from a
// global that the test sets before closing.
int StatVfsWithFree(const char*, struct statvfs* result) {
  *result = {};
  // With a fragment size of 1, the count of available blocks is the count of free bytes, and
  // g_freeBytes can be given in bytes.
  result->f_frsize = 1;
  result->f_bavail = g_freeBytes;
  return 0;
}

// Runs the same job twice, with the reported free space just below and then just above the limit,
// so that a limit even slightly off would show.
TEST(McMultiplexer, FastStartFinishesOnlyWithAGibibyteBeyondThePushedBytesFree) {
  for (const bool enough : {false, true}) {
    TemporaryFolder folder;
    const std::filesystem::path target = folder.File("fast.mp4");
    // The temporary stream is destroyed at the end of the statement, which writes and closes the
    // file before Init meets it.
    std::ofstream(target) << "old";
    auto multiplexer =
        ComPtr<CMcMp4Multiplexer>(new CMcMp4Multiplexer(nullptr, nullptr, VolumeProbe(&::statfs, &StatVfsWithFree)));
    TeskMp4ContainerParam container;
    container.bFastStartMoov = 1;
    // Neither level of this path exists yet, so the check after the job shows that missing parents
    // are created too. The string has to outlive the container, which holds only a pointer into
    // it.
    const std::wstring work = Wide(folder.File("work/deeper"));
    container.pWorkFolderPath = work.c_str();
    ASSERT_EQ(multiplexer->Init(Wide(target).c_str(), 1, &container), S_OK);
    const McMuxJobResult job = RunMcMuxJob(multiplexer.Get(), TeskCodec_H264, {TeskCodec_Aac, 2}, 25);
    ASSERT_EQ(job.pushes, S_OK);
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("work/deeper")));
    const wchar_t* kept = nullptr;
    EXPECT_EQ(multiplexer->GetWorkFolderPath(&kept), S_OK);
    EXPECT_EQ(std::wstring(kept), work);
    // The size foreseen is the bytes pushed × 1.01, rounded down.
    const INT64 foreseen = multiplexer->GetCurrentOutputFileSize();
    // Works back from the foreseen size to a value surely above or below the real byte count, as
    // rounding hides the exact one. For 1,000 pushed bytes 1,010 are foreseen: the upper value is
    // 1011 * 100 / 101 + 1 = 1,001, the lower 1010 * 100 / 101 - 1 = 999.
    const INT64 pushed = enough ? (foreseen + 1) * 100 / 101 + 1 : foreseen * 100 / 101 - 1;
    // 0x40000000 is one gibibyte, the reserve required on top of the pushed bytes.
    g_freeBytes = static_cast<std::uint64_t>(pushed) + 0x40000000;

    std::vector<INT> reports;
    // Without captures the lambda converts to a plain callback pointer; the list to fill arrives
    // through the context argument.
    const auto record = [](INT kind, INT progress, INT, void* context) {
      EXPECT_EQ(kind, 1);
      static_cast<std::vector<INT>*>(context)->push_back(progress);
      return 0;
    };
    const HRESULT closed = multiplexer->CloseWithProgress(0, record, &reports);
    if (!enough) {
      EXPECT_EQ(closed, TESK_E_DISK_FULL);
      // The space is checked before the finishing starts, so a refusal comes without a single
      // progress report.
      EXPECT_TRUE(reports.empty());
      // The file it was to replace is back.
      std::ifstream old(target);
      std::string text;
      old >> text;
      EXPECT_EQ(text, "old");
      continue;
    }
    EXPECT_EQ(closed, S_OK);
    ASSERT_FALSE(reports.empty());
    // Progress may repeat a value but must not go back, and it has to end at 1,000.
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    EXPECT_EQ(reports.back(), 1000);
    const ProgramResult atoms = RunProgram({"AtomicParsley", target.string(), "-T"});
    // If moov were missing, find would give npos, the largest value, and the comparison would fail
    // as well.
    EXPECT_LT(atoms.output.find("Atom moov"), atoms.output.find("Atom mdat")) << atoms.output;
  }
}

TEST(McMultiplexer, FastStartCloseWithoutUnitsOrAbortedFinishesNothing) {
  TemporaryFolder folder;
  TeskMp4ContainerParam container;
  container.bFastStartMoov = 1;
  ComPtr<ITeskMultiplexer> mp4;
  ASSERT_EQ(CMcMp4Multiplexer::CreateInstance(mp4.ReleaseAndGetAddressOf(), nullptr,
                                              Wide(folder.File("empty.mp4")).c_str(), 1, &container),
            S_OK);
  const auto closing = platform::QueryAs<ITeskMultiplexer4>(mp4.Get());
  ASSERT_TRUE(closing);
  const wchar_t* work = nullptr;
  // No work folder was set in the container, so the query answers S_FALSE and hands out null.
  EXPECT_EQ(closing->GetWorkFolderPath(&work), S_FALSE);
  EXPECT_EQ(work, nullptr);
  ComPtr<FormatOnlyVideoEncoder> video(new FormatOnlyVideoEncoder(TeskCodec_Hevc, McMuxNv12(320, 240).Get(), 1000000));
  ASSERT_EQ(mp4->Open(video.Get(), nullptr), S_OK);
  EXPECT_EQ(mp4->GetCurrentOutputFileSize(), 0);
  // The callback may be null. With no unit pushed there is nothing to finish, and the output stays
  // in place as an empty file: the size is 0, not the -1 of a missing one.
  EXPECT_EQ(closing->CloseWithProgress(0, nullptr, nullptr), S_OK);
  EXPECT_EQ(FileSize(ResultPath(mp4.Get(), 0)), 0);

  // Starts the next output on the same multiplexer; the job then calls Open on it again.
  ASSERT_EQ(mp4->ResetForSplit(), S_OK);
  const McMuxJobResult job = RunMcMuxJob(mp4.Get(), TeskCodec_H264, {TeskCodec_Aac, 2}, 10);
  ASSERT_EQ(job.pushes, S_OK);
  // A first argument of 1 aborts the finishing, yet the call still answers S_OK. Only the absent
  // moov atom shows the difference.
  EXPECT_EQ(closing->CloseWithProgress(1, nullptr, nullptr), S_OK);
  // The job opened the split's file again, which wrote it anew.
  ASSERT_EQ(mp4->GetResultOutputFileCount(), 2);
  // The aborted file was never finished: no index anywhere.
  const ProgramResult atoms = RunProgram({"AtomicParsley", ResultPath(mp4.Get(), 1), "-T"});
  EXPECT_EQ(atoms.output.find("Atom moov"), std::string::npos) << atoms.output;
}

// A 256 KiB tmpfs in a private mount namespace of a child process; the
// child's exit code says which check failed.
TEST(McMultiplexer, AFullDiskFailsTheNextPushAndCloseAndPutsTheOldFileBack) {
  TemporaryFolder folder;
  const std::filesystem::path mountPoint = folder.Path();
  // The checks return codes instead of using test macros, because an expectation that fails in a
  // child process isn't counted in the parent. Zero is success, and 2 to 7 each name one check.
  ExpectOnSmallVolume(mountPoint, "size=256k", [&]() -> int {
    const std::filesystem::path target = mountPoint / "full.ts";
    std::ofstream(target) << "old";
    TeskMptsContainerParam container;
    ComPtr<ITeskMultiplexer> ts;
    if (CMcMptsMultiplexer::CreateInstance(ts.ReleaseAndGetAddressOf(), nullptr, Wide(target).c_str(), 1, &container) !=
        S_OK)
      return 2;
    // 150 pictures last 6 seconds. At the 800,000 bit/s the job asks for, video alone comes to
    // about 600,000 bytes, more than twice the volume's 262,144.
    const McMuxJobResult job = RunMcMuxJob(ts.Get(), TeskCodec_Mpeg2Video, {TeskCodec_Aac, 2}, 150);
    if (job.pushes != TESK_E_DISK_FULL) return 3;
    if (ts->GetMuxErrorStatus() != TESK_E_DISK_FULL) return 4;
    const BYTE unit[4] = {0, 0, 1, 0xB3};
    // The unit has only four bytes; it is refused because the earlier failure is kept, not for its
    // own size.
    if (ts->SetVideoEsBuffer(0, 0, unit, sizeof unit) != TESK_E_DISK_FULL) return 5;
    if (ts->Close() != TESK_E_DISK_FULL) return 6;
    // Read only after Close, which is the step that has to put the old file back.
    std::ifstream old(target);
    std::string text;
    old >> text;
    return text == "old" ? 0 : 7;
  });
}

}  // namespace
