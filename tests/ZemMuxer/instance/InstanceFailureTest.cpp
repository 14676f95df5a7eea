/*
 * Drives the muxer into failure: a full queue, a stuck or failing writer, a full disk, an
 * unwritable target and bad samples. Each test builds its CZemMuxerImpl from a MuxerEnvironment
 * whose volume probe answers from the static fields of Volume, and some also swap in a clock or an
 * MP4 writer that misbehaves on purpose. Samples are put on the test's thread while the writing
 * goes on behind it, so a write failure may surface only some puts later. The tests therefore wait
 * for a status or take Flush's answer as the verdict, then study what the StatusRecorder and the
 * folder hold.
 */
#include <gtest/gtest.h>

#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <fstream>

#include "InstanceFixture.h"
#include "ZemMuxer/queues/CMediaDataQueueImpl.h"
#include "platform/text/Path.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"
#include "support/WaitFor.h"

namespace {

// Long waits run at once: the writer's 10 ms naps and the puts' waits for room.
class InstantClock final : public MuxerClock {
 public:
  // Yields instead of sleeping, so a writer that naps between retries uses them up quickly while
  // other threads still get to run.
  void Sleep(DWORD) override { std::this_thread::yield(); }
  int WaitFree(CMediaDataQueue& queue, DWORD) override { return queue.WaitFree(0); }
};

// Only the puts' waits for room run at once.
class InstantFreeWaitClock final : public MuxerClock {
 public:
  // Sleep keeps its base behaviour here, so a blocked writer naps for real and is still retrying
  // while the test fills the queue.
  int WaitFree(CMediaDataQueue& queue, DWORD) override { return queue.WaitFree(0); }
};

// An MP4 writer whose video buffer is full while blocked is set.
class BlockingMp4 final : public UMC::CMP4MuxerExMan {
 public:
  // Keeps only a reference, so the flag must outlive the muxer. The tests declare it before the
  // CZemMuxerImpl, which is therefore destroyed first.
  explicit BlockingMp4(std::atomic<bool>& blocked) : blocked_(blocked) {}
  UMC::Status PutVideoData(UMC::MediaData* data, std::int32_t n) override {
    // The flag is read anew at each call, so clearing it lets the writer's next attempt through.
    return blocked_ ? UMC::UMC_ERR_NOT_ENOUGH_BUFFER : CMP4MuxerExMan::PutVideoData(data, n);
  }

 private:
  // Atomic because the test changes it while the writer is polling it.
  std::atomic<bool>& blocked_;
};

// An MP4 writer that fails every video sample after the first few.
class FailingMp4 final : public UMC::CMP4MuxerExMan {
 public:
  UMC::Status PutVideoData(UMC::MediaData* data, std::int32_t n) override {
    // Calls 1, 2 and 3 reach the real writer; the 4th and later ones fail. The count belongs to
    // the object, so a second writer made for a next file would start with three good samples
    // again.
    return ++written_ > 3 ? UMC::UMC_ERR_FAILED : CMP4MuxerExMan::PutVideoData(data, n);
  }

 private:
  int written_ = 0;
};

// The fake drive. Its probes are passed as plain function pointers, which carry no object, so the
// answers have to live in static fields. Those outlast a test, which is why SetUp puts them back.
struct Volume {
  static inline std::uint64_t type = EXT4_SUPER_MAGIC;
  static inline std::uint64_t freeBytes = std::uint64_t{1} << 40;
  static int StatFs(const char*, struct statfs* result) {
    *result = {};
    // The type of f_type differs between architectures, so the cast takes it from the field
    // itself.
    result->f_type = static_cast<decltype(result->f_type)>(type);
    return 0;
  }
  static int StatVfs(const char*, struct statvfs* result) {
    *result = {};
    // Only whole blocks count: 67108863 bytes give 16383 blocks of 4096, and the muxer then
    // reports 67104768 bytes free.
    result->f_bavail = freeBytes / 4096;
    result->f_frsize = 4096;
    return 0;
  }
};

// Gives each test a folder of its own and a roomy ext4 drive; a test that needs another drive
// changes Volume before it calls TakeParameters.
class MuxerFailures : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without ffmpeg there are no units, and the tests index into them, so they are skipped rather
    // than failed.
    if (Generated("plain").units.empty()) GTEST_SKIP() << "ffmpeg could not make the stream";
    Volume::type = EXT4_SUPER_MAGIC;
    Volume::freeBytes = std::uint64_t{1} << 40;
  }
  std::wstring Path(const std::string& name) const { return platform::WideFromPath(folder.File(name)); }
  // Replaces the volume probe alone. Tests set a clock, a writer factory or a write probe on the
  // returned copy before they build the muxer from it.
  MuxerEnvironment Environment() const {
    MuxerEnvironment environment;
    environment.volume = VolumeProbe(&Volume::StatFs, &Volume::StatVfs);
    return environment;
  }
  // Copies the video units in stream order, for tests that add no audio stream.
  std::vector<StreamUnit> VideoUnits() const {
    std::vector<StreamUnit> video;
    for (const StreamUnit& unit : Generated("plain").units) {
      if (unit.track == UnitTrack::Video) video.push_back(unit);
    }
    return video;
  }
  TemporaryFolder folder;
};

// Fills the queue behind a blocked writer, then unblocks it and checks that the refused sample can
// still be delivered and that the file holds each accepted one.
TEST_F(MuxerFailures, AFullQueueAnswersOutOfMemoryAndAcceptsOnceTheWriterDrains) {
  std::atomic<bool> blocked{true};
  MuxerEnvironment environment = Environment();
  environment.clock = std::make_shared<InstantFreeWaitClock>();
  environment.makeMp4Muxer = [&] { return std::make_unique<BlockingMp4>(blocked); };
  CZemMuxerImpl muxer(environment);
  const std::wstring path = Path("full.mp4");
  ASSERT_EQ(muxer.TakeParameters(SystemInfo(path, 0x137, nullptr)), S_OK);
  EXPECT_EQ(muxer.AddVideoStream(0, VideoInfo()), S_OK);
  ASSERT_EQ(muxer.Start(), S_OK);
  const std::vector<StreamUnit> units = VideoUnits();
  tagZemMediaSample sample{sizeof sample, 0, 0, -1, units[0].data.data(), 1, 0};
  int accepted = 0;
  HRESULT put = S_OK;
  // Steps of 3600 ticks at 90 kHz are 40 ms, one frame at 25 per second. The bound of 300 ends the
  // loop if the queue never refuses; the count check below then fails instead of the test hanging.
  for (std::int64_t time = 0; put == S_OK && accepted < 300; time += 3600) {
    sample.Pts = time;
    // The index wraps round, so the loop can put more samples than the stream has units.
    sample.pData = units[static_cast<std::size_t>(accepted) % units.size()].data.data();
    sample.Length = static_cast<std::int32_t>(units[static_cast<std::size_t>(accepted) % units.size()].data.size());
    put = muxer.PutVideo(0, &sample);
    accepted += put == S_OK ? 1 : 0;
  }
  EXPECT_EQ(put, E_OUTOFMEMORY);
  EXPECT_EQ(accepted, CMediaDataQueueImpl::kPoolLimit);
  blocked = false;
  // The condition itself repeats the put that was refused; sample still holds its time and data.
  // Any answer but E_OUTOFMEMORY ends the wait, so the result has to be checked again afterwards.
  EXPECT_TRUE(WaitFor([&] { return (put = muxer.PutVideo(0, &sample)) != E_OUTOFMEMORY; }));
  EXPECT_EQ(put, S_OK);
  EXPECT_EQ(muxer.Flush(), S_OK);
  (void)muxer.Close();
  // The extra one is the sample that was refused at first and went in after the writer was
  // released.
  EXPECT_EQ(PacketCount(folder.File("full.mp4"), "v"), accepted + 1);
}

// Here the flag stays set, so the writer runs out of retries. The failure must reach the callback
// and Flush, and must not lead to another output file.
TEST_F(MuxerFailures, AWriterThatNeverTakesASampleEndsAsAWriteFaultWithOneFile) {
  std::atomic<bool> blocked{true};
  MuxerEnvironment environment = Environment();
  environment.clock = std::make_shared<InstantClock>();
  environment.makeMp4Muxer = [&] { return std::make_unique<BlockingMp4>(blocked); };
  CZemMuxerImpl muxer(environment);
  StatusRecorder recorder;
  const std::wstring path = Path("stuck.mp4");
  ASSERT_EQ(muxer.TakeParameters(SystemInfo(path, 0x137, &recorder)), S_OK);
  EXPECT_EQ(muxer.AddVideoStream(0, VideoInfo()), S_OK);
  ASSERT_EQ(muxer.Start(), S_OK);
  const std::vector<StreamUnit> units = VideoUnits();
  for (std::size_t index = 0; index < 5; ++index) ASSERT_EQ(PutUnit(muxer, units[index]), S_OK);
  // Waiting for the last closing status first means that the put below meets an output that has
  // already ended.
  ASSERT_TRUE(WaitFor([&] {
    const auto statuses = recorder.Statuses();
    return std::find(statuses.begin(), statuses.end(), MuxStatus_ClosingCompleted) != statuses.end();
  }));
  const HRESULT later = PutUnit(muxer, units[5]);
  // Either answer passes: the output may be gone, or the put may return the stored write error.
  EXPECT_TRUE(later == E_POINTER || later == ZEM_E_WRITE_FAULT) << std::hex << later;
  EXPECT_EQ(muxer.Flush(), ZEM_E_WRITE_FAULT);
  (void)muxer.Close();

  const auto values = recorder.Values();
  const auto error =
      std::find_if(values.begin(), values.end(), [](const auto& v) { return v.first == MuxStatus_Error; });
  ASSERT_NE(error, values.end());
  EXPECT_EQ(error->second, static_cast<std::uint32_t>(ZEM_E_WRITE_FAULT));
  const auto statuses = recorder.Statuses();
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), MuxStatus_NewFile), 1) << "no second file is opened";
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), MuxStatus_Abort), 1);
  const auto texts = recorder.Texts();
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::wstring& text) {
    return text.starts_with(L"MP4 Muxer Retry Counter Exceeded.");
  }));
  // Counts what is on disk, so that a second file would be noticed even if no status announced it.
  int files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path())) ++files;
  EXPECT_EQ(files, 1);
}

// The writer makes one pass: a failed write ends the output instead of
// starting a next file beside the caller's, which exists by then.
TEST_F(MuxerFailures, AFailedWriteEndsAsAWriteFaultWithoutANextFile) {
  MuxerEnvironment environment = Environment();
  environment.makeMp4Muxer = [] { return std::make_unique<FailingMp4>(); };
  CZemMuxerImpl muxer(environment);
  StatusRecorder recorder;
  const std::wstring path = Path("failing.mp4");
  ASSERT_EQ(muxer.TakeParameters(SystemInfo(path, 0x137, &recorder)), S_OK);
  EXPECT_EQ(muxer.AddVideoStream(0, VideoInfo()), S_OK);
  ASSERT_EQ(muxer.Start(), S_OK);
  const std::vector<StreamUnit> units = VideoUnits();
  HRESULT put = S_OK;
  // Stops at the first refusal. The put's answer is not checked, since the number of samples
  // queued before the fourth write fails is not fixed; Flush has to return the error in either
  // case.
  for (std::size_t index = 0; index < units.size() && put == S_OK; ++index) put = PutUnit(muxer, units[index]);
  EXPECT_EQ(muxer.Flush(), ZEM_E_WRITE_FAULT);
  (void)muxer.Close();

  const auto values = recorder.Values();
  const auto error =
      std::find_if(values.begin(), values.end(), [](const auto& v) { return v.first == MuxStatus_Error; });
  ASSERT_NE(error, values.end());
  EXPECT_EQ(error->second, static_cast<std::uint32_t>(ZEM_E_WRITE_FAULT));
  const auto statuses = recorder.Statuses();
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), MuxStatus_NewFile), 1);
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), MuxStatus_Begin), 1);
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) files.push_back(entry.path().filename());
  // Compares the whole listing, so both an extra file and a missing or renamed one fail the test.
  EXPECT_EQ(files, std::vector<std::filesystem::path>{"failing.mp4"});
}

TEST_F(MuxerFailures, TooLittleFreeSpaceAbortsAsDiskFull) {
  // One byte short of 64 MiB (67108864), the amount that appears as the last number in the text
  // checked below.
  Volume::freeBytes = 0x4000000 - 1;
  CZemMuxerImpl muxer(Environment());
  StatusRecorder recorder;
  const std::wstring path = Path("full-disk.mp4");
  ASSERT_EQ(muxer.TakeParameters(SystemInfo(path, 0x137, &recorder)), S_OK);
  EXPECT_EQ(muxer.AddVideoStream(0, VideoInfo()), S_OK);
  EXPECT_EQ(muxer.AddAudioStream(0, AudioInfo()), S_OK);
  ASSERT_EQ(muxer.Start(), S_OK);
  // The abort may come after any number of puts, so a refusal ends the loop without failing the
  // test.
  for (const StreamUnit& unit : Generated("plain").units) {
    if (PutUnit(muxer, unit) != S_OK) break;
  }
  ASSERT_TRUE(WaitFor([&] {
    const auto statuses = recorder.Statuses();
    return std::find(statuses.begin(), statuses.end(), MuxStatus_End) != statuses.end();
  }));
  const HRESULT put = PutUnit(muxer, Generated("plain").units.back());
  EXPECT_TRUE(put == ZEM_E_DISK_FULL || put == E_POINTER) << std::hex << put;
  EXPECT_EQ(muxer.Flush(), ZEM_E_DISK_FULL);
  (void)muxer.Close();
  const auto statuses = recorder.Statuses();
  const std::vector<std::int32_t> tail{MuxStatus_Error, MuxStatus_Abort, MuxStatus_End};
  // std::search wants the three statuses next to each other and in this order, wherever they stand
  // in the list.
  EXPECT_NE(std::search(statuses.begin(), statuses.end(), tail.begin(), tail.end()), statuses.end());
  const auto texts = recorder.Texts();
  ASSERT_FALSE(texts.empty());
  // 67104768 is the free space rounded down to whole blocks. The number between the two checked
  // ends is left open.
  EXPECT_TRUE(texts.front().starts_with(L"######## Disk free space 67104768 < "));
  EXPECT_TRUE(texts.front().ends_with(L" + 67108864.abort writing."));
}

// Checks the limits that TakeParameters derives from the drive, without starting an output. On FAT
// a split of 0 or above 4096000 KiB becomes 4096000, while 1000 stays. On optical file systems a
// reserve below 0x8000000 is raised to it, while 0x9000000 stays.
TEST_F(MuxerFailures, TheDriveDecidesTheSplitCapAndTheReserve) {
  const struct {
    std::uint64_t type;
    std::uint32_t split;
    std::uint32_t flags;
    std::uint64_t reserve;
    std::uint32_t expectedSplit;
    std::uint64_t expectedReserve;
    bool optical;
  } cases[] = {
      {MSDOS_SUPER_MAGIC, 0x3fffff, 0x1000, 0, 4096000, 0, false},
      {MSDOS_SUPER_MAGIC, 0, 0x1000, 0, 4096000, 0, false},
      {MSDOS_SUPER_MAGIC, 1000, 0x1000, 0, 1000, 0, false},
      {EXT4_SUPER_MAGIC, 0x3fffff, 0x1000, 0, 0x3fffff, 0, false},
      {ISOFS_SUPER_MAGIC, 0x3fffff, 0x1000, 0x4000000, 0x3fffff, 0x8000000, true},
      {UDF_SUPER_MAGIC, 0x3fffff, 0x1000, 0x9000000, 0x3fffff, 0x9000000, true},
      {UDF_SUPER_MAGIC, 0x3fffff, 0, 0x4000000, 0x3fffff, 0x8000000, true},  // short layout: reserve read as 0
  };
  for (const auto& each : cases) {
    // Must be set before TakeParameters, as the muxer's view of the drive is checked right after
    // that call.
    Volume::type = each.type;
    CZemMuxerImpl muxer(Environment());
    const std::wstring path = Path("drive.mp4");
    tagZemSystemStreamInfo info = SystemInfo(path, each.flags, nullptr);
    info.SplitSizeKB = each.split;
    info.FreeSpaceReserve = each.reserve;
    ASSERT_EQ(muxer.TakeParameters(info), S_OK);
    EXPECT_EQ(muxer.SplitSizeKiB(), each.expectedSplit) << each.type;
    EXPECT_EQ(muxer.FreeSpaceReserve(), each.expectedReserve) << each.type;
    EXPECT_EQ(muxer.Drive().optical, each.optical) << each.type;
    // The cap is expected only where it decided the split: the FAT case with a split of 1000 must
    // leave it at 0.
    EXPECT_EQ(muxer.Drive().fileSystemCapKiB != 0, each.type == MSDOS_SUPER_MAGIC && each.expectedSplit == 4096000);
  }
}

// The write probe is replaced by one that refuses every path, so the result does not depend on
// file modes or on the user running the test.
TEST_F(MuxerFailures, AnExistingFileThatCannotBeWrittenRefusesTheParameters) {
  // The temporary stream closes at the end of the statement, so the file exists with its content
  // before the muxer looks for it.
  std::ofstream(folder.File("taken.mp4")) << "x";
  MuxerEnvironment environment = Environment();
  environment.writeProbe = [](const std::filesystem::path&) { return EACCES; };
  CZemMuxerImpl muxer(environment);
  const std::wstring path = Path("taken.mp4");
  EXPECT_EQ(muxer.TakeParameters(SystemInfo(path, 0x137, nullptr)), E_ACCESSDENIED);
  const std::wstring fresh = Path("fresh.mp4");
  CZemMuxerImpl other(environment);
  EXPECT_EQ(other.TakeParameters(SystemInfo(fresh, 0x137, nullptr)), S_OK) << "a new file is not probed";
}

// Puts bad samples in the middle of a good stream. Each must be refused without disturbing the
// muxer's state, so the second half still goes in and the packet counts match the source.
TEST_F(MuxerFailures, BadPutsAreRefusedAndLeaveTheFileWhole) {
  CZemMuxerImpl muxer(Environment());
  StatusRecorder recorder;
  const std::wstring path = Path("bad.mp4");
  ASSERT_EQ(muxer.TakeParameters(SystemInfo(path, 0x137, &recorder)), S_OK);
  EXPECT_EQ(muxer.AddVideoStream(0, VideoInfo()), S_OK);
  EXPECT_EQ(muxer.AddAudioStream(0, AudioInfo()), S_OK);
  const std::vector<std::uint8_t> bytes(16, 0);
  tagZemMediaSample sample{sizeof sample, 0, 900000, -1, bytes.data(), 16, 0};
  EXPECT_EQ(muxer.PutVideo(0, &sample), E_POINTER) << "before Start";
  ASSERT_EQ(muxer.Start(), S_OK);
  const auto& units = Generated("plain").units;
  const std::size_t half = units.size() / 2;
  for (std::size_t index = 0; index < half; ++index) ASSERT_EQ(PutUnit(muxer, units[index]), S_OK);

  EXPECT_EQ(muxer.PutVideo(0, nullptr), E_INVALIDARG);
  EXPECT_EQ(muxer.PutVideo(1, &sample), E_INVALIDARG) << "no second video stream";
  EXPECT_EQ(muxer.PutAudio(3, &sample), E_INVALIDARG);
  tagZemMediaSample negative = sample;
  negative.Length = -5;
  EXPECT_EQ(muxer.PutVideo(0, &negative), E_INVALIDARG);
  tagZemMediaSample backwards = sample;
  // A real audio frame, so that its time of 0, earlier than the audio already put, is its only
  // fault.
  backwards.Pts = 0;
  backwards.FrameType = 8;
  const auto firstAudio =
      std::find_if(units.begin(), units.end(), [](const StreamUnit& u) { return u.track == UnitTrack::Audio; });
  backwards.pData = firstAudio->data.data();
  backwards.Length = static_cast<std::int32_t>(firstAudio->data.size());
  EXPECT_EQ(muxer.PutAudio(0, &backwards), E_INVALIDARG) << "audio time going back";
  tagZemMediaSample noHeader = sample;
  // 9000000 ticks put it 100 seconds past the middle unit, so time cannot be the reason for
  // refusal. Its sixteen zero bytes lack the ADTS sync word.
  noHeader.Pts = std::llround(units[half].presentationTime * 90000) + 90000 * 100;
  EXPECT_EQ(muxer.PutAudio(0, &noHeader), E_INVALIDARG) << "audio without an ADTS header";

  // These puts also show that the refused sample's late time was not remembered; otherwise the
  // audio here would count as going back.
  for (std::size_t index = half; index < units.size(); ++index) ASSERT_EQ(PutUnit(muxer, units[index]), S_OK);
  EXPECT_EQ(muxer.Flush(), S_OK);
  (void)muxer.Close();
  EXPECT_EQ(muxer.PutVideo(0, &sample), E_POINTER) << "after Close";
  const auto texts = recorder.Texts();
  EXPECT_GE(
      std::count_if(texts.begin(), texts.end(), [](const std::wstring& text) { return text.starts_with(L"Put"); }), 3);
  EXPECT_EQ(PacketCount(folder.File("bad.mp4"), "v"), static_cast<int>(CountOf(units, UnitTrack::Video)));
  EXPECT_EQ(PacketCount(folder.File("bad.mp4"), "a"), static_cast<int>(CountOf(units, UnitTrack::Audio)));
}

}  // namespace

namespace {

// Runs the same disk-full case with the log setting absent and then present. Texts must go to one
// place or the other, while statuses reach the callback both times.
TEST_F(MuxerFailures, TheDebugLogTakesTheTextsOnlyWhenItsSettingNamesAConfiguration) {
  const std::filesystem::path logFile = folder.File("log.txt");
  for (const bool on : {false, true}) {
    ScopedEnvironment environment;
    environment.Set("ZEM_DEBUG_LOG", on ? std::optional<std::string>(logFile.string()) : std::nullopt);
    Volume::freeBytes = 0x4000000 - 1;  // the free-space texts
    CZemMuxerImpl muxer(Environment());
    StatusRecorder recorder;
    const std::wstring path = Path(on ? "on.mp4" : "off.mp4");
    ASSERT_EQ(muxer.TakeParameters(SystemInfo(path, 0x137, &recorder)), S_OK);
    EXPECT_EQ(muxer.AddVideoStream(0, VideoInfo()), S_OK);
    ASSERT_EQ(muxer.Start(), S_OK);
    // No sample was put; the lack of space alone has to make Flush fail.
    EXPECT_EQ(muxer.Flush(), ZEM_E_DISK_FULL);
    (void)muxer.Close();
    EXPECT_EQ(recorder.Texts().empty(), on) << "with the log on, texts go to the log instead";
    EXPECT_FALSE(recorder.Statuses().empty()) << "statuses still reach the callback";
  }
  // Read after the loop, when the muxer that wrote the log has been closed and destroyed.
  std::ifstream log(logFile);
  std::string line;
  ASSERT_TRUE(std::getline(log, line));
  EXPECT_NE(line.find("1 "), std::string::npos) << "a warning is level 1";
  EXPECT_NE(line.find(" : "), std::string::npos);
  EXPECT_NE(line.find("######## Disk free space"), std::string::npos) << line;
}

}  // namespace
