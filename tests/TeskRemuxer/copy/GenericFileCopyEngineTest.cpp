// The generic copy engine as its caller drives it: whole copies checked
// with cmp, splits, statuses, pausing and stopping, full and failing disks,
// and sources and outputs that cannot be used.

#include "TeskRemuxer/copy/CGenericFileCopyEngine.h"

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "EngineRun.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "support/RecordingTeskLogger.h"
#include "support/TemporaryFolder.h"
#include "support/WholeFile.h"

namespace {

using Level = RecordingTeskLogger::Level;
using platform::ComPtr;
using Milestones = std::vector<std::pair<DWORD, INT>>;

// The step in which the copy is expected to move data. The expected progress values and part sizes
// below are computed from it.
constexpr UINT64 kBlock = 65536;

// The default clock of MakeEngine. No test here changes it; tests that need time to pass hand in a
// clock of their own.
std::atomic<std::uint64_t> frozenNow{0};

// Tests hold their engines in local variables, so these are released before the fixture's folder,
// logger and recorder are destroyed.
class GenericFileCopyEngineTest : public ::testing::Test {
 protected:
  std::wstring Wide(const std::filesystem::path& path) const { return platform::WideFromPath(path); }

  // An engine over source and output, with a clock that stands still unless
  // the test moves it, and the system's free space unless replaced.
  ComPtr<ITeskFileRemuxerEngine> MakeEngine(const std::filesystem::path& source, const std::wstring& output,
                                            INT overwrite = 0, INT sequence = 0,
                                            CopyEngineSystem system = {VolumeProbe(),
                                                                       [] { return frozenNow.load(); }}) {
    RemuxEngineSettings settings;
    settings.logger = ComPtr<ITeskLogger>(logger_.Get());
    settings.sourcePath = Wide(source);
    settings.outputPath = output;
    settings.overwrite = overwrite;
    settings.sequence = sequence;
    ComPtr<ITeskFileRemuxerEngine> engine;
    // ASSERT_EQ needs a function returning void, so a failed creation is recorded with EXPECT_EQ
    // here.
    EXPECT_EQ(CreateGenericFileCopyEngine(settings, system, engine.ReleaseAndGetAddressOf()), S_OK);
    // Attached before the caller can start the engine, so the first status is recorded too. One
    // recorder serves all engines of a test, which is why loops that check statuses clear it at
    // the start of each round.
    recorder_.Attach(engine.Get());
    return engine;
  }

  // Starts and waits for the end.
  void Run(ITeskFileRemuxerEngine* engine) {
    // A failed ASSERT leaves only this function, not the test that called it, so callers still
    // check GetState afterwards.
    ASSERT_EQ(engine->Start(), S_OK);
    ASSERT_TRUE(WaitForEnd(engine));
  }

  // Final states pair with final statuses: 3 with 8, 4 with 9, 5 with 10. A stateDuring below 3
  // shows that the status, the final one included, was sent while the engine had not yet entered
  // its end state.
  void ExpectFinalBeforeState(INT finalState) {
    const auto statuses = recorder_.Statuses();
    ASSERT_FALSE(statuses.empty());
    for (const EngineStatus& entry : statuses) EXPECT_LT(entry.stateDuring, 3) << "a status after the final state";
    const DWORD final = finalState == 3 ? 8 : finalState == 4 ? 9 : 10;
    EXPECT_EQ(statuses.back().status, final);
  }

  TemporaryFolder folder_;
  ComPtr<RecordingTeskLogger> logger_ = RecordingTeskLogger::Create();
  StatusRecorder recorder_;
};

// A copy reserves the output's space ahead of its writes; a closed output
// holds no more blocks than its bytes need (a little slack for the file
// system's own records).
void ExpectNoSpaceBeyondTheBytes(const std::filesystem::path& path) {
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  const auto block = static_cast<UINT64>(info.st_blksize);
  // Rounds the size up to whole blocks. With 4096-byte blocks, 65541 bytes need 17 of them, which
  // is 69632 bytes.
  const UINT64 needed = (static_cast<UINT64>(info.st_size) + block - 1) / block * block;
  // st_blocks counts units of 512 bytes, whatever st_blksize says.
  EXPECT_LE(static_cast<UINT64>(info.st_blocks) * 512, needed + 16 * 1024) << path;
}

// Directory order is unspecified, so the names are sorted to be comparable. Hidden files are
// included, so a leftover unfinished copy shows up in the comparison.
std::vector<std::string> Names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The hidden file an unfinished copy is written to, beside its name; empty
// when there is none.
std::filesystem::path WrittenBeside(const std::filesystem::path& output) {
  // For out/resumed.bin the prefix is ".resumed.bin.part-"; rfind with position 0 matches only at
  // the start of a name.
  const std::string prefix = "." + output.filename().string() + ".part-";
  for (const auto& entry : std::filesystem::directory_iterator(output.parent_path()))
    if (entry.path().filename().string().rfind(prefix, 0) == 0) return entry.path();
  return {};
}

// Builds the expected statuses of an undisturbed copy: the three start statuses, progress in
// thousandths after each block when it has risen, then a closing 1000 and the final 8. A size of 3
// blocks and 17 bytes gives 333, 666, 999, 1000 and once more 1000. An empty file skips the loop
// and has the closing 1000 only.
Milestones ProgressOf(UINT64 size) {
  Milestones expected{{1, 0}, {2, 0}, {5, 0}};
  INT reported = -1;
  for (UINT64 done = std::min(size, kBlock); size > 0; done = std::min(size, done + kBlock)) {
    const auto progress = static_cast<INT>(done * 1000 / size);
    // Division rounds down, so above 1000 blocks neighbouring blocks can share a value; it is then
    // expected once.
    if (progress > reported) expected.emplace_back(6, reported = progress);
    // min holds done at size from here on, so the loop condition alone would not end it.
    if (done == size) break;
  }
  expected.emplace_back(6, 1000);
  expected.emplace_back(8, 0);
  return expected;
}

TEST_F(GenericFileCopyEngineTest, CopiesWholeFilesWithTheirProgress) {
  const struct {
    const char* what;
    UINT64 size;
  } cases[] = {
      {"an empty file gives an empty copy", 0},
      {"one block goes in one turn", kBlock},
      {"a short last block", 3 * kBlock + 17},
      {"Müller 山田 many blocks", 301 * kBlock + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The case text becomes part of the file name, so spaces and non-ASCII letters in source paths
    // are covered as well.
    const auto source = folder_.File(std::string("source ") + c.what);
    WriteSourceFile(source, c.size);
    recorder_.Clear();
    // The folder "out" does not exist yet, so the engine has to create it. It is removed after
    // each case, which also frees the name; a taken one would get a number.
    const std::wstring output = Wide(folder_.File("out/copy.bin"));
    auto engine = MakeEngine(source, output);
    EXPECT_EQ(engine->GetState(), -1);
    Run(engine.Get());
    EXPECT_EQ(engine->GetState(), 3);
    EXPECT_EQ(recorder_.Milestones(), ProgressOf(c.size));
    ExpectFinalBeforeState(3);
    EXPECT_EQ(OutputFiles(engine.Get()), std::vector<std::wstring>{output});
    EXPECT_EQ(CompareJoined({output}, source, folder_.File("joined")), "");
    // 7 is a marker: the call has to fail and leave the caller's variable untouched.
    INT64 duration = 7;
    EXPECT_EQ(engine->GetDuration(&duration), E_NOINTERFACE);
    EXPECT_EQ(duration, 7);
    // Releases the engine before its output folder is deleted.
    engine.Reset();
    std::filesystem::remove_all(folder_.File("out"));
    std::filesystem::remove(source);
  }
}

// A new part begins before a block that would take the current one above the threshold; reaching
// it exactly is allowed. For 100 MiB the threshold is 99614720 bytes, exactly 1520 blocks. For 1
// MiB it is 996147, so 15 blocks (983040) fit and a 16th does not, while 15 blocks and 10000 bytes
// (993040) still do. For 64 KiB it is 62259, less than a block, so even the first block opens a
// new part and the first file stays empty.
TEST_F(GenericFileCopyEngineTest, SplitsAtTheThresholdOnBlockBoundaries) {
  const struct {
    const char* what;
    INT64 splitSize;
    UINT64 sourceSize;
    std::vector<UINT64> parts;
  } cases[] = {
      {"100 MiB splits after 1520 blocks", 100 << 20, 250ull << 20, {99614720, 99614720, 62914560}},
      {"1 MiB keeps 95 % of it: 15 blocks", 1 << 20, 40 * kBlock, {15 * kBlock, 15 * kBlock, 10 * kBlock}},
      {"no split size", 0, 40 * kBlock, {40 * kBlock}},
      {"a shorter last block that fits stays", 1 << 20, 30 * kBlock + 10000, {15 * kBlock, 15 * kBlock + 10000}},
      {"below one block every block has a file", 1 << 16, 3 * kBlock, {0, kBlock, kBlock, kBlock}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto source = folder_.File("source.mts");
    WriteSourceFile(source, c.sourceSize);
    const std::wstring output = Wide(folder_.File("split/clip.mts"));
    auto engine = MakeEngine(source, output);
    ASSERT_EQ(engine->SetSplitSize(c.splitSize), S_OK);
    Run(engine.Get());
    EXPECT_EQ(engine->GetState(), 3);
    const auto files = OutputFiles(engine.Get());
    std::vector<UINT64> sizes;
    std::vector<std::wstring> names;
    for (std::size_t i = 0; i < files.size(); ++i) {
      sizes.push_back(std::filesystem::file_size(platform::WideToUtf8(files[i])));
      ExpectNoSpaceBeyondTheBytes(platform::WideToUtf8(files[i]));
      // The first part keeps the plain name and the next ones count from clip-0001.mts. The fixed
      // "000" is enough because no case has more than four parts.
      names.push_back(i == 0 ? output : Wide(folder_.File("split/clip-000" + std::to_string(i) + ".mts")));
    }
    EXPECT_EQ(sizes, c.parts);
    EXPECT_EQ(files, names);
    // Sizes alone would not show lost or swapped blocks, so the parts are joined in list order and
    // compared with the source.
    EXPECT_EQ(CompareJoined(files, source, folder_.File("joined")), "");
    engine.Reset();
    std::filesystem::remove_all(folder_.File("split"));
    std::filesystem::remove(source);
  }
}

TEST_F(GenericFileCopyEngineTest, RefusesSourcesAndOutputsItCannotUseWithoutWritingAnything) {
  const auto regular = folder_.File("regular.bin");
  WriteSourceFile(regular, 3 * kBlock);
  const auto fifo = folder_.File("fifo");
  // A plain open of a FIFO for reading waits for a writer, and none comes here. An engine that did
  // so would hang and fail the wait in Run.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(folder_.File("a folder"));
  // 300 characters exceed the 255 bytes that common Linux file systems allow for one name, so
  // creating it fails even for root.
  const std::string tooLongName(300, 'n');
  const struct {
    const char* what;
    std::filesystem::path source;
    std::string output;  // inside the test folder
    HRESULT expected;
  } cases[] = {
      {"missing source", folder_.File("missing.bin"), "out/x.bin", TESK_REMUX_E_OPEN_SOURCE},
      {"folder as source", folder_.File("a folder"), "out/x.bin", TESK_REMUX_E_OPEN_SOURCE},
      {"FIFO as source", fifo, "out/x.bin", TESK_REMUX_E_OPEN_SOURCE},
      {"device as source", "/dev/zero", "out/x.bin", TESK_REMUX_E_OPEN_SOURCE},
      {"a file as output folder", regular, "regular.bin/x.bin", TESK_REMUX_E_NOT_A_FOLDER},
      {"a folder name too long", regular, tooLongName + "/x.bin", TESK_REMUX_E_CREATE_FOLDER},
      {"a file name too long", regular, "out/" + tooLongName, TESK_REMUX_E_CREATE_OUTPUT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    recorder_.Clear();
    auto engine = MakeEngine(c.source, Wide(folder_.File(c.output)));
    Run(engine.Get());
    EXPECT_EQ(engine->GetState(), 4);
    ASSERT_FALSE(recorder_.Statuses().empty());
    EXPECT_EQ(recorder_.Statuses().back().status, 9u);
    // The failure status carries the HRESULT of the cause as its value.
    EXPECT_EQ(recorder_.Statuses().back().value, c.expected);
    EXPECT_EQ(engine->GetResultOutputFileCount(), 0);
    // The output folder may have been created before the failure, but it has to be empty.
    // Existence is tested first because is_empty throws for a missing path.
    EXPECT_TRUE(!std::filesystem::exists(folder_.File("out")) || std::filesystem::is_empty(folder_.File("out")))
        << "nothing written";
    std::filesystem::remove_all(folder_.File("out"));
  }
  // One case uses this file as if it were a folder; the unchanged size shows that it was left
  // alone.
  EXPECT_EQ(std::filesystem::file_size(regular), 3 * kBlock);
}

TEST_F(GenericFileCopyEngineTest, TakesPathsLongerThanOldLimitsWhole) {
  const auto source = folder_.File("source.bin");
  WriteSourceFile(source, 2 * kBlock);
  // 120 characters keep each level within the limit for a single name, while three levels together
  // pass the 260 characters of the classic Windows MAX_PATH.
  const std::string level(120, 'd');
  const auto output = folder_.File(level + "/" + level + "/" + level + "/Müller 山田.bin");
  auto engine = MakeEngine(source, Wide(output));
  Run(engine.Get());
  EXPECT_EQ(engine->GetState(), 3);
  EXPECT_EQ(OutputFiles(engine.Get()), std::vector<std::wstring>{Wide(output)});
  EXPECT_EQ(CompareJoined({Wide(output)}, source, folder_.File("joined")), "");
}

TEST_F(GenericFileCopyEngineTest, NumbersOrReplacesExistingOutputs) {
  const auto source = folder_.File("source.bin");
  WriteSourceFile(source, kBlock + 5);
  // This folder serves two cases. It occupies the first numbered name, so the copy of kept.bin has
  // to go on to kept-0002.bin. In the last case sequence 1 with overwrite picks kept-0001.bin
  // itself, and a folder with content cannot be deleted like a file.
  std::filesystem::create_directories(folder_.File("out/kept-0001.bin/inside"));
  std::ofstream(folder_.File("out/kept.bin")) << "old";
  std::ofstream(folder_.File("out/replaced.bin")) << "old";
  const struct {
    const char* what;
    std::string base;
    INT overwrite;
    INT sequence;
    HRESULT expected;
    std::string written;
  } cases[] = {
      {"taken names are skipped", "out/kept.bin", 0, 0, S_OK, "out/kept-0002.bin"},
      {"a sequence starts the numbers", "out/new.bin", 0, 3, S_OK, "out/new-0003.bin"},
      {"overwrite replaces the file", "out/replaced.bin", 1, 0, S_OK, "out/replaced.bin"},
      {"an output that cannot be deleted", "out/kept.bin", 1, 1, TESK_REMUX_E_DELETE_OUTPUT, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    recorder_.Clear();
    auto engine = MakeEngine(source, Wide(folder_.File(c.base)), c.overwrite, c.sequence);
    Run(engine.Get());
    if (c.expected == S_OK) {
      EXPECT_EQ(engine->GetState(), 3);
      EXPECT_EQ(OutputFiles(engine.Get()), std::vector<std::wstring>{Wide(folder_.File(c.written))});
      EXPECT_EQ(CompareJoined({Wide(folder_.File(c.written))}, source, folder_.File("joined")), "");
    } else {
      EXPECT_EQ(engine->GetState(), 4);
      EXPECT_EQ(recorder_.Statuses().back().value, c.expected);
      // The failed overwrite must not have emptied the folder that stood in its way.
      EXPECT_TRUE(std::filesystem::is_directory(folder_.File("out/kept-0001.bin/inside")));
    }
  }
  // Two cases had this name as their base, one without overwriting and one redirected by its
  // sequence, so its old content has to be intact.
  std::ifstream kept(folder_.File("out/kept.bin"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "old");
}

// The size is taken once, when the copy begins: a source that grows is
// copied up to that size, one that shrinks cannot be read to its end, and
// its copy leaves nothing but the old file it was to replace.
TEST_F(GenericFileCopyEngineTest, ASourceChangingDuringTheCopy) {
  std::filesystem::create_directory(folder_.File("out"));
  std::ofstream(folder_.File("out/shrunk.bin")) << "old";
  for (const bool grow : {true, false}) {
    SCOPED_TRACE(grow ? "grows" : "shrinks");
    recorder_.Clear();
    auto source = folder_.File("changing.bin");
    WriteSourceFile(source, 10 * kBlock);
    const auto original = folder_.File("original.bin");
    std::filesystem::copy_file(source, original, std::filesystem::copy_options::overwrite_existing);
    const std::wstring output = Wide(folder_.File(grow ? "out/grown.bin" : "out/shrunk.bin"));
    auto engine = MakeEngine(source, output, grow ? 0 : 1);
    recorder_.SetHook(grow ? [](void* user, const EngineStatus& status) {
      if (status.status == 6 && status.value == 100) std::ofstream(*static_cast<std::filesystem::path*>(user), std::ios::app) << "more";
    } : [](void* user, const EngineStatus& status) {
      if (status.status == 6 && status.value == 100) std::filesystem::resize_file(*static_cast<std::filesystem::path*>(user), 2 * kBlock);
    }, &source);
    Run(engine.Get());
    if (grow) {
      EXPECT_EQ(engine->GetState(), 3);
      EXPECT_EQ(CompareJoined({output}, original, folder_.File("joined")), "");
    } else {
      EXPECT_EQ(engine->GetState(), 4);
      EXPECT_EQ(recorder_.Statuses().back().value, TESK_REMUX_E_READ_SOURCE);
    }
    EXPECT_EQ(OutputFiles(engine.Get()), std::vector<std::wstring>{output});
  }
  EXPECT_EQ(Names(folder_.File("out")), (std::vector<std::string>{"grown.bin", "shrunk.bin"}));
  EXPECT_EQ(ReadWholeFile(folder_.File("out/shrunk.bin")), "old");
}

// Jobs that copy into one folder under one name at once each get a name of
// their own: a free name is taken by creating it.
TEST_F(GenericFileCopyEngineTest, EnginesCopyingToOneNameAtOnceNeverShareAFile) {
  const auto source = folder_.File("source.bin");
  WriteSourceFile(source, 8 * kBlock + 1);
  std::vector<ComPtr<ITeskFileRemuxerEngine>> engines;
  // All engines are made before the first is started, so that the runs overlap as far as possible.
  // Their statuses mix in the one recorder and are not checked here.
  for (int i = 0; i < 12; ++i) engines.push_back(MakeEngine(source, Wide(folder_.File("same/clip.bin"))));
  for (auto& engine : engines) ASSERT_EQ(engine->Start(), S_OK);
  std::set<std::wstring> names;
  for (auto& engine : engines) {
    ASSERT_TRUE(WaitForEnd(engine.Get()));
    EXPECT_EQ(engine->GetState(), 3);
    const auto files = OutputFiles(engine.Get());
    ASSERT_EQ(files.size(), 1u);
    names.insert(files[0]);
    EXPECT_EQ(CompareJoined(files, source, folder_.File("joined")), "");
  }
  // The set drops duplicates, so it has twelve entries only if all twelve names differ.
  EXPECT_EQ(names.size(), engines.size());
}

// Pauses at a tenth, with a clock that moves 600 ms a call, so throughput
// reports come while paused. The copy is written beside its name until it
// is complete; a stopped one leaves only the old file it was to replace.
TEST_F(GenericFileCopyEngineTest, PausesAndResumesMidCopyAndStopsWhilePaused) {
  const auto source = folder_.File("source.bin");
  WriteSourceFile(source, 200 * kBlock);
  std::filesystem::create_directory(folder_.File("out"));
  std::ofstream(folder_.File("out/stopped.bin")) << "old";
  for (const bool stop : {false, true}) {
    SCOPED_TRACE(stop ? "stop while paused" : "resume");
    recorder_.Clear();
    std::atomic<std::uint64_t> now{0};
    CopyEngineSystem system{VolumeProbe(), [&now] { return now += 600; }};
    const std::wstring output = Wide(folder_.File(stop ? "out/stopped.bin" : "out/resumed.bin"));
    auto engine = MakeEngine(source, output, stop ? 1 : 0, 0, system);
    recorder_.SetHook(
        [](void* user, const EngineStatus& status) {
          if (status.status == 6 && status.value >= 100) {
            EXPECT_EQ(static_cast<ITeskFileRemuxerEngine*>(user)->Pause(), S_OK);
          }
        },
        engine.Get());
    ASSERT_EQ(engine->Start(), S_OK);
    ASSERT_TRUE(WaitForState(engine.Get(), 2));
    const std::filesystem::path writing = WrittenBeside(platform::WideToUtf8(output));
    ASSERT_FALSE(writing.empty());
    EXPECT_EQ(ReadWholeFile(platform::WideToUtf8(output)), stop ? "old" : "") << "the name holds no part of the copy";
    const auto pausedSize = std::filesystem::file_size(writing);
    EXPECT_GE(pausedSize, 20 * kBlock);
    const std::size_t reportsBefore = recorder_.Statuses().size();
    while (recorder_.Statuses().size() < reportsBefore + 3) std::this_thread::yield();
    EXPECT_EQ(std::filesystem::file_size(writing), pausedSize) << "no data moves while paused";
    EXPECT_EQ(recorder_.Statuses().back().status, 7u);
    EXPECT_EQ(recorder_.Statuses().back().value, 0) << "nothing moved since the last report";
    EXPECT_EQ(recorder_.Statuses().back().parameter, 1200) << "two turns of 600 ms";
    recorder_.SetHook(nullptr, nullptr);
    if (stop) {
      ASSERT_EQ(engine->Stop(), S_OK);
      EXPECT_EQ(engine->GetState(), 5);
      ExpectFinalBeforeState(5);
      EXPECT_EQ(OutputFiles(engine.Get()), std::vector<std::wstring>{output}) << "the name stays listed";
      EXPECT_EQ(engine->Stop(), S_OK) << "a second Stop does nothing";
    } else {
      ASSERT_EQ(engine->Resume(), S_OK);
      ASSERT_TRUE(WaitForEnd(engine.Get()));
      EXPECT_EQ(engine->GetState(), 3);
      ExpectFinalBeforeState(3);
      EXPECT_EQ(CompareJoined({output}, source, folder_.File("joined")), "");
      ExpectNoSpaceBeyondTheBytes(platform::WideToUtf8(output));
    }
  }
  EXPECT_EQ(Names(folder_.File("out")), (std::vector<std::string>{"resumed.bin", "stopped.bin"}));
  EXPECT_EQ(ReadWholeFile(folder_.File("out/stopped.bin")), "old");
}

// Stands in for statvfs and reports a volume of 4 GiB (2^20 blocks of 4096 bytes) with 262143
// blocks free, whatever path is asked for. Fields that are not set stay zero.
int SmallVolumeStatFs(const char*, struct statvfs* result) {
  *result = {};
  result->f_bsize = result->f_frsize = 4096;
  result->f_blocks = 1 << 20;
  result->f_bavail = result->f_bfree = (1u << 30) / 4096 - 1;  // one block short of 1 GiB
  return 0;
}

// The free space is looked at when more than 10 s have passed: the clock
// moves 4 s a call here.
TEST_F(GenericFileCopyEngineTest, StopsWhenTheFreeSpaceRunsLowOrTheFolderGoes) {
  const auto source = folder_.File("source.bin");
  WriteSourceFile(source, 50 * kBlock);
  for (const bool removeFolder : {false, true}) {
    SCOPED_TRACE(removeFolder ? "folder removed" : "low free space");
    recorder_.Clear();
    // The logger is shared by both rounds, and the check below takes the first error, which has to
    // come from this round.
    logger_->Clear();
    std::atomic<std::uint64_t> now{0};
    // Only the second function is replaced in the low-space round; the first remains the system's
    // statfs. Three clock steps make 12 s, the first value above 10, so a 50-block copy has turns
    // enough to reach a check.
    CopyEngineSystem system{removeFolder ? VolumeProbe() : VolumeProbe(&::statfs, &SmallVolumeStatFs),
                            [&now] { return now += 4000; }};
    auto folder = folder_.File(removeFolder ? "gone" : "low");
    auto engine = MakeEngine(source, Wide(folder / "out.bin"), 0, 0, system);
    if (removeFolder) {
      recorder_.SetHook(
          [](void* user, const EngineStatus& status) {
            // Linux lets a process go on writing to a deleted file that it holds open, so the loss
            // shows when the folder is looked at, not at a write. remove_all on a missing folder
            // is no error, so later progress statuses do no harm.
            if (status.status == 6) std::filesystem::remove_all(*static_cast<std::filesystem::path*>(user));
          },
          &folder);
    }
    Run(engine.Get());
    EXPECT_EQ(engine->GetState(), 4);
    EXPECT_EQ(recorder_.Statuses().back().value, removeFolder ? TESK_REMUX_E_WRITE : TESK_REMUX_E_DISK_FULL);
    const auto errors = logger_->Texts(Level::Error);
    ASSERT_FALSE(errors.empty());
    // Error 2 is ENOENT, the system's code for a missing path.
    EXPECT_EQ(errors.front(), removeFolder ? L"Target folder couldn't be found (err : 2) " + Wide(folder)
                                           : L"Not enough free disk space. - " + Wide(folder));
  }
}

// A real full disk: a 1 MiB tmpfs mounted in a private mount namespace of
// a child process, so nothing outside the child sees it.
TEST_F(GenericFileCopyEngineTest, AVolumeThatFillsUpIsADiskFull) {
  const auto source = folder_.File("source.bin");
  // Four times what the volume holds, so the copy cannot fit.
  WriteSourceFile(source, 4 << 20);
  const auto mountPoint = folder_.File("small");
  std::filesystem::create_directory(mountPoint);
  const std::wstring output = Wide(mountPoint / "out.bin");
  // The child works on copies of these variables and reports only through its exit code: 0 as
  // expected, 1 a wrong outcome, 3 no engine, 4 no start or no end, 77 no permission to mount.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Making the whole tree private first keeps the new mount from spreading back to the parent's
    // namespace.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=1m") != 0)
      _exit(77);
    StatusRecorder recorder;
    RemuxEngineSettings settings;
    settings.sourcePath = Wide(source);
    settings.outputPath = output;
    ComPtr<ITeskFileRemuxerEngine> engine;
    // _exit ends the child without running destructors or the remaining tests, so the fixture's
    // clean-up is left to the parent.
    if (CreateGenericFileCopyEngine(settings, engine.ReleaseAndGetAddressOf()) != S_OK) _exit(3);
    recorder.Attach(engine.Get());
    if (engine->Start() != S_OK || !WaitForEnd(engine.Get())) _exit(4);
    const auto statuses = recorder.Statuses();
    // The result list is expected to hold the output's name although the copy failed.
    const bool full = engine->GetState() == 4 && statuses.back().status == 9 &&
                      statuses.back().value == TESK_REMUX_E_DISK_FULL && engine->GetResultOutputFileCount() == 1;
    // _exit would skip the engine's destructor, so it is released by hand, while the recorder
    // still exists.
    engine.Reset();
    _exit(full ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child ended by a signal has no exit code, so a crash fails here.
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "mounting a tmpfs in a private mount namespace needs root";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
