// The clip copy's plain parts: the names it makes, the volume questions, the
// bandwidth limiter on a scripted clock, the texts, and the chunked copier
// on real files.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <vector>

#include "YolFileBrowser/copy/CClipCopyManager.h"
#include "YolFileBrowser/copy/ClipCopyTexts.h"
#include "YolFileBrowser/copy/CopyBandwidthLimiter.h"
#include "YolFileBrowser/copy/CopyNameRules.h"
#include "common/files/ChunkedFileCopy.h"
#include "common/files/VolumeProbe.h"
#include "platform/smb/SmbSessions.h"
#include "platform/text/Utf.h"
#include "support/RunProgram.h"
#include "support/SambaServer.h"
#include "support/TemporaryFolder.h"
#include "support/TestSettings.h"

namespace fs = std::filesystem;

namespace {

// The stream is a temporary, so the bytes are flushed and the file closed before the function
// returns.
void WriteFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The i / 7 term shifts the sequence, so it does not repeat every 256 bytes but only after 1792.
// Chunks of 4096, 65536 or 1,000,000 bytes are no multiple of that, so neighbouring chunks differ
// and a swapped or repeated one shows up in a comparison. Byte 7, for example, is 917 + 1 = 918,
// cut to 150.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
  return bytes;
}

// cmp exits with 0 only for equal content. Different bytes and a file that cannot be read both
// give another code, so a missing copy counts as different.
bool SameBytes(const fs::path& a, const fs::path& b) {
  return RunProgram({"cmp", a.string(), b.string()}).exitCode == 0;
}

// Directory order is unspecified, hence the sort. Hidden names are listed as well, so a comparison
// with the expected names also reveals temporary files left behind.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(CopyNames, TitlesAndFileNamesBecomeOneSafeComponent) {
  // A name of nothing but dots becomes a single underscore, while dots and spaces at the end of a
  // longer name are dropped. "../../etc" may keep its dots, because with the slashes replaced it
  // is one ordinary component and no longer climbs. Control characters such as tab and DEL become
  // underscores too.
  const struct {
    std::wstring input;
    std::wstring expected;
  } cases[] = {
      {L"A/B:C", L"A_B_C"},
      {L"a\\b*c?d\"e<f>g|h", L"a_b_c_d_e_f_g_h"},
      {L".", L"_"},
      {L"..", L"_"},
      {L"...", L"_"},
      {L"../../etc", L".._.._etc"},
      {L"knee. . ", L"knee"},
      {L"tab\there\x7F", L"tab_here_"},
      {L"", L""},
      {L"Knee MRI", L"Knee MRI"},
  };
  for (const auto& each : cases)
    EXPECT_EQ(SanitiseCopyComponent(each.input), each.expected) << platform::WideToUtf8(each.input);
}

TEST(CopyNames, LongNamesAreCutToTheByteLimitOnCharacterBoundaries) {
  // The limit counts UTF-8 bytes, not characters. At two bytes each, 127 characters take 254 bytes
  // and a 128th would reach 256, past the limit of 255.
  const std::wstring twoByte(300, L'\u00E9');
  const std::wstring cut = SanitiseCopyComponent(twoByte);
  EXPECT_EQ(platform::WideToUtf8(cut).size(), 254u);
  EXPECT_EQ(cut, std::wstring(127, L'\u00E9'));
  // Four bytes each: 63 characters take 252 bytes, and a 64th would need 256. wchar_t has 32 bits
  // here, so each of them is one element of the string.
  const std::wstring fourByte(100, L'\U0001F600');
  EXPECT_EQ(SanitiseCopyComponent(fourByte), std::wstring(63, L'\U0001F600'));
  // A cut that ends in a dot loses it, as a trailing dot would.
  EXPECT_EQ(SanitiseCopyComponent(std::wstring(254, L'a') + L".b"), std::wstring(254, L'a'));
}

TEST(CopyNames, ATakenNameGetsTheFirstFreeNumber) {
  TemporaryFolder folder;
  EXPECT_EQ(MakeSequentialFileName(folder.Path(), L"a.mp4"), folder.File("a.mp4"));
  WriteFile(folder.File("a.mp4"), "x");
  WriteFile(folder.File("a-0001.mp4"), "x");
  EXPECT_EQ(MakeSequentialFileName(folder.Path(), L"a.mp4"), folder.File("a-0002.mp4"));
  // A dangling link takes its name as much as a file does.
  fs::create_symlink("/nonexistent", folder.File("b.mp4"));
  // A check that follows links would report this name as free, since the link's target does not
  // exist. The link itself has to be looked at.
  EXPECT_EQ(MakeSequentialFileName(folder.Path(), L"b.mp4"), folder.File("b-0001.mp4"));
}

TEST(CopyNames, NumberedNamesOfALongNameStayWithinTheLimit) {
  TemporaryFolder folder;
  // 251 letters and ".mp4" make exactly 255 bytes. The number adds five more, so the stem must
  // shrink to 246 letters to make room for it.
  const std::wstring name = std::wstring(251, L'n') + L".mp4";
  WriteFile(folder.Path() / platform::WideToUtf8(name), "x");
  const auto free = MakeSequentialFileName(folder.Path(), name);
  ASSERT_TRUE(free);
  EXPECT_LE(free->filename().string().size(), kMaxCopyComponentBytes);
  EXPECT_TRUE(free->filename().string().ends_with("-0001.mp4"));
}

TEST(CopyNames, NoNameIsLeftAfterNineThousandNineHundredNinetyNineNumbers) {
  TemporaryFolder folder;
  WriteFile(folder.File("c.mp4"), "");
  // Takes the plain name and all four-digit numbers, so the search must end with an empty result
  // instead of going on to five digits.
  for (int n = 1; n <= 9999; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "c-%04d.mp4", n);
    WriteFile(folder.File(name), "");
  }
  EXPECT_FALSE(MakeSequentialFileName(folder.Path(), L"c.mp4"));
}

TEST(CopyNames, APathResolvesUnderItsRootOnlyWhenNoLinkLeadsOut) {
  TemporaryFolder root;
  TemporaryFolder outside;
  fs::create_directories(root.Path() / "in");
  fs::create_symlink(outside.Path(), root.Path() / "out");
  // The sibling's path begins with the same characters as the root's. A plain text prefix test
  // would accept it, so the comparison has to respect whole components.
  fs::create_directories(root.Path().string() + "sibling");
  EXPECT_TRUE(ResolvesUnder(root.Path() / "in", root.Path()));
  // Nothing exists at this path yet. The answer has to come from the part that does exist, since a
  // destination may be checked before it is made.
  EXPECT_TRUE(ResolvesUnder(root.Path() / "not-yet" / "deeper", root.Path()));
  EXPECT_TRUE(ResolvesUnder(root.Path(), root.Path()));
  EXPECT_FALSE(ResolvesUnder(root.Path() / "out", root.Path()));
  // The last component is missing, but the link before it exists and leads outside, so it must
  // still be followed.
  EXPECT_FALSE(ResolvesUnder(root.Path() / "out" / "new", root.Path()));
  EXPECT_FALSE(ResolvesUnder(root.Path() / ".." / "x", root.Path()));
  EXPECT_FALSE(ResolvesUnder(root.Path().string() + "sibling", root.Path()));
  // The sibling lies beside the root rather than in it, so it is removed by hand.
  fs::remove_all(root.Path().string() + "sibling");
}

TEST(CopyNames, APresetNameComesFromTheFolderCutOnCodePoints) {
  // The limit is 94 UTF-16 units, although wchar_t is wider here, so counting string elements
  // would be wrong. 47 emoji take 94 units; after a leading "a" only 46 fit, at 1 + 92 = 93,
  // because one more would make 95. Backslashes count as separators, the colon of a drive is
  // dropped, and a bare root gives an empty name.
  const struct {
    std::wstring folder;
    std::wstring expected;
  } cases[] = {
      {L"/media/usb/Copies", L"Copies"},
      {L"/media/usb/Copies/", L"Copies"},
      {L"C:\\", L"C"},
      {L"/", L""},
      {L"/archive/" + std::wstring(120, L'x'), std::wstring(94, L'x')},
      // Each of these takes two UTF-16 units, so 47 fit and none is split.
      {L"/archive/" + std::wstring(60, L'\U0001F600'), std::wstring(47, L'\U0001F600')},
      {L"/archive/a" + std::wstring(60, L'\U0001F600'), L"a" + std::wstring(46, L'\U0001F600')},
  };
  for (const auto& each : cases)
    EXPECT_EQ(PresetNameForFolder(each.folder), each.expected) << platform::WideToUtf8(each.folder);
}

// statfs and statvfs answers for the probe.
struct VolumeAnswers {
  // The two fakes are static functions with no object to hold state, so their answers live in
  // static fields. The values outlast a test, so a test sets what it relies on before it asks.
  static inline std::int64_t type = 0;
  static inline int failure = 0;
  static inline std::string askedPath;
  static inline std::uint64_t freeBlocks = 0;
  static int StatFs(const char* path, struct statfs* result) {
    askedPath = path;
    // The comma expression stores the error in errno and then returns -1, the way the real calls
    // report a failure.
    if (failure) return errno = failure, -1;
    result->f_type = type;
    return 0;
  }
  static int StatVfs(const char*, struct statvfs* result) {
    if (failure) return errno = failure, -1;
    result->f_bavail = freeBlocks;
    result->f_frsize = 4096;
    return 0;
  }
};

TEST(CopyVolume, FileSystemsAreNamedAsTheUserKnowsThem) {
  // Both NTFS type numbers give the same name, and a number without a name is shown in hexadecimal
  // instead of failing.
  const struct {
    std::uint64_t type;
    const wchar_t* name;
  } cases[] = {{MSDOS_SUPER_MAGIC, L"FAT32"}, {0x2011BAB0, L"exFAT"},      {0x7366746E, L"NTFS"},
               {0x5346544E, L"NTFS"},         {EXT4_SUPER_MAGIC, L"ext4"}, {0x12345678, L"0x12345678"}};
  for (const auto& each : cases) EXPECT_EQ(FileSystemNameOfType(each.type), each.name);
}

TEST(CopyVolume, AFolderNotMadeYetIsAskedAboutThroughItsNearestParent) {
  TemporaryFolder folder;
  const VolumeProbe probe(&VolumeAnswers::StatFs, &VolumeAnswers::StatVfs);
  VolumeAnswers::failure = 0;
  VolumeAnswers::type = MSDOS_SUPER_MAGIC;
  EXPECT_EQ(probe.FileSystemName(folder.Path() / "new" / "deeper"), L"FAT32");
  // Neither "new" nor "deeper" exists, so the question climbed two levels to the first folder that
  // does.
  EXPECT_EQ(VolumeAnswers::askedPath, folder.Path().string());
  VolumeAnswers::freeBlocks = 3;
  // Free space is the available block count times the fragment size: 3 * 4096 = 12,288 bytes.
  EXPECT_EQ(probe.AvailableBytes(folder.Path()), 3u * 4096);
  VolumeAnswers::failure = EIO;
  // A failing call gives an empty optional, which callers can tell apart from zero free bytes.
  EXPECT_FALSE(probe.FileSystemName(folder.Path()));
  EXPECT_FALSE(probe.AvailableBytes(folder.Path()));
  // The real calls know this machine's disk.
  EXPECT_TRUE(VolumeProbe().FileSystemName(folder.Path()));
  EXPECT_TRUE(VolumeProbe().AvailableBytes(folder.Path()));
}

// A clock that moves only when the limiter sleeps or the copy spends time.
struct ScriptedTime {
  DWORD now = 1000;
  DWORD slept = 0;
  // The clock and sleep functions keep a pointer to this object, so it must outlive the limiter
  // and stay where it is. slept counts only the limiter's own waiting, while now also advances
  // with the cost of copying.
  CopyBandwidthLimiter Limiter(INT mbps) {
    return CopyBandwidthLimiter(
        mbps, [this] { return now; },
        [this](DWORD ms) {
          now += ms;
          slept += ms;
        });
  }
};

// Feeds files chunk by chunk, each chunk costing costMs, and returns the time taken.
DWORD Feed(ScriptedTime& time, CopyBandwidthLimiter& limiter, const std::vector<std::uint64_t>& files,
           std::uint64_t chunk, DWORD costMs) {
  const DWORD start = time.now;
  for (std::uint64_t size : files) {
    for (std::uint64_t done = 0; done < size;) {
      // Progress is counted per file and capped at its size: 300,000 bytes in chunks of 125,000
      // report 125,000, 250,000 and 300,000. The clock moves before the report, because a chunk
      // has already cost its time when the limiter hears of it.
      done = std::min(size, done + chunk);
      time.now += costMs;
      limiter.OnProgress(done, size);
    }
  }
  return time.now - start;
}

TEST(CopyLimiter, EightMegabitsCarryHalfAMillionBytesAWindowInQuarters) {
  // 8 megabits are 1,000,000 bytes a second, so a window of half a second carries 500,000 bytes
  // and a quarter of it is a 125,000 byte chunk. At 1 megabit the quarter would be 15,625 bytes
  // and is raised to 65,536; at 1000 it would be 15,625,000 and is capped at 8 MiB.
  EXPECT_EQ(CopyBandwidthLimiter::BudgetBytes(8), 500000u);
  EXPECT_EQ(CopyBandwidthLimiter::BudgetBytes(100), 6250000u);
  EXPECT_EQ(CopyBandwidthLimiter::ChunkBytes(8), 125000u);
  EXPECT_EQ(CopyBandwidthLimiter::ChunkBytes(100), 1562500u);
  EXPECT_EQ(CopyBandwidthLimiter::ChunkBytes(1), 65536u) << "small chunks cost more than they pace";
  EXPECT_EQ(CopyBandwidthLimiter::ChunkBytes(1000), 8u << 20);
}

TEST(CopyLimiter, TheAverageRateHoldsAcrossFileBoundaries) {
  // Ten files of 300,000 bytes: no file fills a window alone, so only the
  // bytes carried from file to file hold the rate.
  ScriptedTime time;
  CopyBandwidthLimiter limiter = time.Limiter(8);
  // Each file takes three chunks, so copying alone costs 30 ms and the rest must be the limiter's
  // waiting. The data fills six windows of 500 ms, and the last need not be waited out, which
  // gives the lower bound of 2500.
  const DWORD taken = Feed(time, limiter, std::vector<std::uint64_t>(10, 300000), 125000, 1);
  // 3,000,000 bytes at 1,000,000 bytes a second.
  EXPECT_GE(taken, 2500u);
  EXPECT_LE(taken, 3100u);
}

TEST(CopyLimiter, ALargeFileIsPacedWindowByWindow) {
  ScriptedTime time;
  CopyBandwidthLimiter limiter = time.Limiter(100);
  // 125,000,000 bytes fill 20 windows of 6,250,000, or ten seconds. The 80 chunks cost only 160
  // ms, and the lower bound allows the last window to go without a wait.
  const DWORD taken = Feed(time, limiter, {125000000}, 6250000 / 4, 2);
  EXPECT_GE(taken, 9500u);
  EXPECT_LE(taken, 10100u);
}

TEST(CopyLimiter, ASlowCopyIsNeverHeldBack) {
  ScriptedTime time;
  CopyBandwidthLimiter limiter = time.Limiter(8);
  // 100,000 bytes every 200 ms is half the limit.
  Feed(time, limiter, {2000000}, 100000, 200);
  // At most three chunks end within half a second, 300,000 bytes against a budget of 500,000, so
  // the limiter has no reason to sleep.
  EXPECT_EQ(time.slept, 0u);
}

TEST(CopyLimiter, AFileEndingAsAWindowStartsCarriesNothingIntoIt) {
  ScriptedTime time;
  CopyBandwidthLimiter limiter = time.Limiter(8);
  // The first file fills the window and ends it; the next window starts empty.
  Feed(time, limiter, {500000}, 500000, 0);
  // The chunk costs no time, so the clock moved only by sleeping: the whole window was waited out.
  EXPECT_EQ(time.slept, 500u);
  // Had the first 500,000 bytes been carried over, the total of 900,000 would exceed the budget
  // and bring a second sleep.
  Feed(time, limiter, {400000}, 400000, 0);
  EXPECT_EQ(time.slept, 500u) << "400,000 bytes fit the new window's budget";
}

TEST(CopyTexts, SizesAndRemainingTimesReadAsTheDialogsShowThem) {
  // A size moves to the next unit only once it exceeds 1024 of the current one: 1,048,576 bytes
  // still read as 1024.0 KB, and one byte more as 1.0 MB.
  EXPECT_EQ(FormatCopyByteSize(0), L"0.0 KB");
  EXPECT_EQ(FormatCopyByteSize(1048576), L"1024.0 KB");
  EXPECT_EQ(FormatCopyByteSize(1048577), L"1.0 MB");
  EXPECT_EQ(FormatCopyByteSize(1073741824), L"1024.0 MB");
  EXPECT_EQ(FormatCopyByteSize(1073741825), L"1.0 GB");
  EXPECT_EQ(FormatCopyByteSize(8589934592), L"8.0 GB");
  // Remaining times are cut, not rounded, so 59,999 ms are 59 seconds. Minutes start at exactly 60
  // seconds, but an even 60 minutes stays in minutes and hours appear above that: 7,500,000 ms are
  // 125 minutes, or 2 hr 5 min.
  EXPECT_EQ(FormatRemainingTime(59999), L"Approx. 59 sec");
  EXPECT_EQ(FormatRemainingTime(60000), L"Approx. 1 min");
  EXPECT_EQ(FormatRemainingTime(3600000), L"Approx. 60 min");
  EXPECT_EQ(FormatRemainingTime(3660000), L"Approx. 1 hr 1 min");
  EXPECT_EQ(FormatRemainingTime(7500000), L"Approx. 2 hr 5 min");
}

class ChunkedCopy : public testing::Test {
 protected:
  static ChunkedCopyOptions Options(std::size_t chunk, bool replace = false) {
    ChunkedCopyOptions options;
    options.chunkBytes = chunk;
    options.replaceExisting = replace;
    return options;
  }
  static bool GoOn(std::uint64_t, std::uint64_t) { return true; }

  // The folder is declared first because both paths are built from it. The paths are only names;
  // neither file exists until a test writes it.
  TemporaryFolder folder_;
  fs::path source_ = folder_.File("source.mp4");
  fs::path target_ = folder_.File("target.mp4");
};

TEST_F(ChunkedCopy, CopiesEveryByteChunkByChunkAndKeepsTheTime) {
  WriteFile(source_, Pattern(1000003));
  // The first entry is the access time and the second the modification time. They differ, so a
  // copy that took the wrong one would be noticed.
  struct timespec times[2] = {{1000000000, 0}, {1200000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, source_.c_str(), times, 0), 0);
  std::vector<std::uint64_t> seen;
  EXPECT_EQ(CopyFileInChunks(source_, target_, Options(65536),
                             [&](std::uint64_t done, std::uint64_t size) {
                               EXPECT_EQ(size, 1000003u);
                               seen.push_back(done);
                               return true;
                             }),
            0);
  EXPECT_TRUE(SameBytes(source_, target_));
  // Progress is reported once with 0 before any data and then after each chunk. 15 full chunks
  // make 983,040 bytes and a sixteenth carries the remaining 16,963, so there are 17 calls.
  ASSERT_EQ(seen.size(), 17u);
  EXPECT_EQ(seen.front(), 0u);
  EXPECT_EQ(seen[1], 65536u);
  EXPECT_EQ(seen.back(), 1000003u);
  struct stat copied {};
  ASSERT_EQ(::stat(target_.c_str(), &copied), 0);
  EXPECT_EQ(copied.st_mtim.tv_sec, 1200000000);
  EXPECT_EQ(Names(folder_.Path()), (std::vector<std::string>{"source.mp4", "target.mp4"}));
}

TEST_F(ChunkedCopy, AStopMidFileLeavesNoPartialFile) {
  WriteFile(source_, Pattern(400000));
  int calls = 0;
  EXPECT_EQ(
      CopyFileInChunks(source_, target_, Options(100000), [&](std::uint64_t, std::uint64_t) { return ++calls < 3; }),
      ECANCELED);
  // The calls report 0, 100,000 and 200,000 bytes. The third returns false, and the callback is
  // not asked again after that.
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(Names(folder_.Path()), std::vector<std::string>{"source.mp4"});
}

TEST_F(ChunkedCopy, AnExistingTargetIsKeptUnlessReplacingWasAsked) {
  WriteFile(source_, Pattern(5000));
  WriteFile(target_, "old");
  EXPECT_EQ(CopyFileInChunks(source_, target_, Options(4096), GoOn), EEXIST);
  // Still the three bytes of "old": the refused copy did not truncate the target before noticing
  // it.
  EXPECT_EQ(fs::file_size(target_), 3u);
  EXPECT_EQ(Names(folder_.Path()), (std::vector<std::string>{"source.mp4", "target.mp4"}));
  EXPECT_EQ(CopyFileInChunks(source_, target_, Options(4096, true), GoOn), 0);
  EXPECT_TRUE(SameBytes(source_, target_));
}

TEST_F(ChunkedCopy, ReplacingALinkReplacesTheLinkNotWhatItNames) {
  TemporaryFolder elsewhere;
  WriteFile(elsewhere.File("precious"), "keep");
  // Opening the target for writing would follow this link and overwrite the file behind it. The
  // new file has to take the place of the link's name.
  fs::create_symlink(elsewhere.File("precious"), target_);
  WriteFile(source_, Pattern(5000));
  EXPECT_EQ(CopyFileInChunks(source_, target_, Options(4096, true), GoOn), 0);
  EXPECT_FALSE(fs::is_symlink(target_));
  EXPECT_TRUE(SameBytes(source_, target_));
  EXPECT_EQ(fs::file_size(elsewhere.File("precious")), 4u);
}

TEST_F(ChunkedCopy, SourcesThatAreNotRegularFilesAreRefusedWithoutWaiting) {
  fs::create_directories(folder_.File("folder"));
  EXPECT_EQ(CopyFileInChunks(folder_.File("folder"), target_, Options(4096), GoOn), EISDIR);
  // Opening a pipe for reading normally blocks until a writer appears, and there is none here, so
  // a copier that simply opened its source would hang the test.
  ASSERT_EQ(::mkfifo(folder_.File("pipe").c_str(), 0600), 0);
  EXPECT_EQ(CopyFileInChunks(folder_.File("pipe"), target_, Options(4096), GoOn), EINVAL);
  EXPECT_EQ(CopyFileInChunks(folder_.File("missing"), target_, Options(4096), GoOn), ENOENT);
  EXPECT_FALSE(fs::exists(target_));
}

TEST_F(ChunkedCopy, AnEmptyFileIsCopied) {
  WriteFile(source_, "");
  // There is no chunk to write, yet the target must still be created.
  EXPECT_EQ(CopyFileInChunks(source_, target_, Options(4096), GoOn), 0);
  EXPECT_EQ(fs::file_size(target_), 0u);
}

}  // namespace

// Copies to and from a share that is not mounted, through the session the
// browser holds for it.
class SharedChunkedCopy : public ChunkedCopy {
 protected:
  void SetUp() override {
    if (!BuildHasTestSettings()) GTEST_SKIP() << "a Release build takes no test port";
    server_ = std::make_unique<SambaServer>();
    if (!server_->Failure().empty()) GTEST_SKIP() << "no Samba server for this test: " << server_->Failure();
    // The port is set before connecting, and sessions left from an earlier test are closed, so the
    // new connection reaches this test's server.
    setenv("VYRA_TEST_SMB_PORT", std::to_string(server_->Port()).c_str(), 1);
    smb_sessions::CloseAll();
    ASSERT_EQ(SambaServer::ConnectWritable(), 0);
  }
  // Also runs after a skipped SetUp, when server_ may be null. Sessions are closed while the
  // server still exists, then the server goes.
  void TearDown() override {
    smb_sessions::CloseAll();
    server_.reset();
  }

  // The share's folder on the local disk, so a test can prepare and inspect files without going
  // through the session under test.
  fs::path Shared() const { return server_->WritableFolder(); }

  std::unique_ptr<SambaServer> server_;
};

TEST_F(SharedChunkedCopy, EveryByteGoesToAndFromTheShareChunkByChunk) {
  WriteFile(source_, Pattern(3000017));
  // The leading double slash names a server and share instead of a local path. The name mixes
  // German and Japanese letters to check that its encoding survives the trip.
  const fs::path onShare = "//127.0.0.1/writable/Aufnahme 録画.mp4";
  std::vector<std::uint64_t> seen;
  const auto record = [&](std::uint64_t done, std::uint64_t size) {
    EXPECT_EQ(size, 3000017u);
    seen.push_back(done);
    return true;
  };
  ASSERT_EQ(CopyFileInChunks(source_, onShare, Options(1000000), record), 0);
  EXPECT_TRUE(SameBytes(source_, Shared() / "Aufnahme 録画.mp4"));
  // Three full chunks and a last one of 17 bytes follow the opening report of 0.
  EXPECT_EQ(seen, (std::vector<std::uint64_t>{0, 1000000, 2000000, 3000000, 3000017}));
  EXPECT_EQ(Names(Shared()), std::vector<std::string>{"Aufnahme 録画.mp4"}) << "no hidden file is left";
  EXPECT_EQ(CopyFileInChunks(source_, onShare, Options(1000000), GoOn), EEXIST);

  struct timespec times[2] = {{1000000000, 0}, {1200000000, 0}};
  // The time is set on the server's file directly, so the copy back can only learn it through the
  // share.
  ASSERT_EQ(::utimensat(AT_FDCWD, (Shared() / "Aufnahme 録画.mp4").c_str(), times, 0), 0);
  const fs::path back = folder_.File("back.mp4");
  ASSERT_EQ(CopyFileInChunks(onShare, back, Options(65536), GoOn), 0);
  EXPECT_TRUE(SameBytes(source_, back));
  struct stat copied {};
  ASSERT_EQ(::stat(back.c_str(), &copied), 0);
  EXPECT_EQ(copied.st_mtim.tv_sec, 1200000000);
}

TEST_F(SharedChunkedCopy, ACopyToTheShareKeepsTheRecordingsTime) {
  WriteFile(source_, Pattern(70000));
  // The quarter second shows that the fraction is carried as well as the whole seconds. The
  // comparison below is in milliseconds, since a share may store times more coarsely than
  // nanoseconds.
  const struct timespec times[2] = {{1000000000, 0}, {1200000000, 250000000}};
  ASSERT_EQ(::utimensat(AT_FDCWD, source_.c_str(), times, 0), 0);
  ASSERT_EQ(CopyFileInChunks(source_, "//127.0.0.1/writable/Aufnahme.mp4", Options(65536), GoOn), 0);
  struct stat copied {};
  ASSERT_EQ(::stat((Shared() / "Aufnahme.mp4").c_str(), &copied), 0);
  EXPECT_EQ(copied.st_mtim.tv_sec, 1200000000);
  EXPECT_EQ(copied.st_mtim.tv_nsec / 1000000, 250) << "to the millisecond at least";
}

TEST_F(SharedChunkedCopy, AStopOrAServerThatGoesAwayLeavesNoPartOfTheFile) {
  WriteFile(source_, Pattern(400000));
  int calls = 0;
  EXPECT_EQ(CopyFileInChunks(source_, "//127.0.0.1/writable/a.mp4", Options(100000),
                             [&](std::uint64_t, std::uint64_t) { return ++calls < 3; }),
            ECANCELED);
  EXPECT_TRUE(Names(Shared()).empty());

  WriteFile(Shared() / "b.mp4", Pattern(4000000));
  calls = 0;
  const fs::path target = folder_.File("b.mp4");
  // The error depends on how the connection breaks, so only failure is required, not a certain
  // code.
  EXPECT_NE(CopyFileInChunks("//127.0.0.1/writable/b.mp4", target, Options(1000000),
                             [&](std::uint64_t, std::uint64_t) {
                               // The second call comes after the first million bytes, with three
                               // million still to read. It returns true, so the failure comes from
                               // the lost server and not from a requested stop.
                               if (++calls == 2) server_->Stop();
                               return true;
                             }),
            0);
  EXPECT_EQ(Names(folder_.Path()), std::vector<std::string>{"source.mp4"}) << "nothing of the failed copy is left";
}
