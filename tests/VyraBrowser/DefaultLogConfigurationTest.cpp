#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "VyraBrowser/DefaultLogConfiguration.h"
#include "platform/text/Utf.h"
#include "support/TemporaryFolder.h"
#include "support/WholeFile.h"

namespace {

namespace fs = std::filesystem;

constexpr char kShipped[] = "<log4j:configuration>shipped \xc3\xbc</log4j:configuration>\n";

fs::perms PermissionsOf(const fs::path& path) { return fs::symlink_status(path).permissions() & fs::perms::all; }

std::wstring Wide(const fs::path& path) { return platform::Utf8ToWide(path.string()); }

// A program folder with the shipped configuration, and a product's data
// folder below folders that do not exist yet; names a user may well have.
class DefaultLogConfiguration : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(program_);
    std::ofstream(program_ / "log4cxx.xml") << kShipped;
  }

  HRESULT Place() const { return PlaceDefaultLogConfiguration(Wide(program_), Wide(product_)); }
  fs::path Placed() const { return product_ / "log4cxx.xml"; }

  TemporaryFolder root_;
  fs::path program_ = root_.Path() / "Programme Müller";
  fs::path product_ = root_.Path() / "山田" / "Zarvo" / "Vyra Browser";
};

TEST_F(DefaultLogConfiguration, AFreshProfileGetsAPrivateCopyInPrivateFolders) {
  EXPECT_EQ(Place(), S_OK);

  EXPECT_EQ(ReadWholeFile(Placed()), kShipped);
  EXPECT_EQ(PermissionsOf(Placed()), fs::perms::owner_read | fs::perms::owner_write);
  for (const fs::path& folder : {product_, product_.parent_path(), product_.parent_path().parent_path()})
    EXPECT_EQ(PermissionsOf(folder), fs::perms::owner_all) << folder;
}

TEST_F(DefaultLogConfiguration, AConfigurationThereIsNeverReplaced) {
  fs::create_directories(product_);
  std::ofstream(Placed()) << "the user's own";
  fs::permissions(Placed(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  EXPECT_EQ(Place(), S_FALSE);
  EXPECT_EQ(Place(), S_FALSE) << "nor on the next start";

  EXPECT_EQ(ReadWholeFile(Placed()), "the user's own");
  EXPECT_EQ(PermissionsOf(Placed()), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// A link under the name, even one that leads nowhere, is the user's: the
// copy neither replaces it nor writes through it.
TEST_F(DefaultLogConfiguration, ALinkUnderTheNameIsLeftAndNotWrittenThrough) {
  fs::create_directories(product_);
  const fs::path elsewhere = root_.Path() / "elsewhere.xml";
  fs::create_symlink(elsewhere, Placed());

  EXPECT_EQ(Place(), S_FALSE);

  EXPECT_TRUE(fs::is_symlink(Placed()));
  EXPECT_FALSE(fs::exists(elsewhere));
}

TEST_F(DefaultLogConfiguration, WithoutTheProgramFolderCopyNothingIsMadeAndTheFailureIsReported) {
  fs::remove(program_ / "log4cxx.xml");

  EXPECT_EQ(Place(), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));

  EXPECT_FALSE(fs::exists(root_.Path() / "山田")) << "no folders made for a file that cannot come";
}

TEST_F(DefaultLogConfiguration, AFileWhereTheDataFolderShouldBeFailsWithoutAPartialCopy) {
  fs::create_directories(product_.parent_path());
  std::ofstream(product_) << "not a folder";

  const HRESULT hr = Place();

  EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
  EXPECT_EQ(ReadWholeFile(product_), "not a folder");
}

// A disk that fills up half-way through the copy: a partial file would stop
// every later start from placing a whole one.
TEST_F(DefaultLogConfiguration, ACopyThatFailsHalfWayLeavesNoFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small{};
        small.rlim_cur = small.rlim_max = 10;
        setrlimit(RLIMIT_FSIZE, &small);
        const HRESULT hr = Place();
        std::exit(FAILED(hr) && !fs::exists(Placed()) ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_FALSE(fs::exists(Placed()));
}

// First starts at once: one places the file, the others find it there and
// leave it whole.
TEST_F(DefaultLogConfiguration, StartsAtOnceLeaveOneWholeCopy) {
  constexpr int kStarts = 8;
  std::latch start(kStarts);
  std::vector<HRESULT> results(kStarts, E_FAIL);
  std::vector<std::thread> threads;
  for (int i = 0; i < kStarts; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      results[static_cast<size_t>(i)] = Place();
    });
  }
  for (std::thread& thread : threads) thread.join();

  EXPECT_EQ(std::count(results.begin(), results.end(), S_OK), 1);
  EXPECT_EQ(std::count(results.begin(), results.end(), S_FALSE), kStarts - 1);
  EXPECT_EQ(ReadWholeFile(Placed()), kShipped);
}

}  // namespace
