/*
 * Checks where a movie's waveform cache is put and when shared caches are deleted. The setting
 * picks between a file beside the movie (1) and a folder under the product's data folder (0),
 * where a key made from the movie's folder names a subfolder. Asking for a shared path also
 * creates that subfolder, which later steps here rely on when they write caches into it. The data
 * folder is a temporary one, so the shared caches stay within the test.
 */
#include "JovFilePlayer/timeline/waveform/WaveformCachePath.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "JovFilePlayer/services/fileutil/CHashSHA256.h"
#include "WaveformTestMedia.h"
#include "YolFileBrowser/settings/CPlayerSetting.h"
#include "platform/text/Utf.h"
#include "support/FakeProduct.h"
#include "support/RecordingLogWriter.h"
#include "support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;

// The order of the members matters: product_ is built from folder_.Path(), and as members are
// destroyed in reverse, the folder outlasts the settings, product and log that were made with it.
class WaveformCachePathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(CreatePlayerSetting(setting_.ReleaseAndGetAddressOf(), log_.Get(), product_.Get(),
                                  [] { return MonitorList{}; }),
              S_OK);
  }
  std::wstring Data() const { return platform::WideFromPath(folder_.Path()); }

  TemporaryFolder folder_;
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  platform::ComPtr<FakeProduct> product_ = FakeProduct::Create(platform::WideFromPath(folder_.Path()));
  platform::ComPtr<IJovPlayerSetting> setting_;
};

// The cache thread reads the player's settings while the window reads and
// writes them: each access is whole, and the last write is what stays.
TEST_F(WaveformCachePathTest, TheSettingsReadOnTheCacheThreadWhileTheWindowUsesThem) {
  constexpr int kRounds = 2000;
  std::thread cacheThread([&] {
    for (int i = 0; i < kRounds; ++i) {
      const INT type = setting_->GetWaveformFileDestType();
      // The other thread writes just 0 and 1, so another value would be a torn or stray read.
      EXPECT_TRUE(type == 0 || type == 1) << type;
      (void)setting_->GetWaveformShowType();
    }
  });
  for (int i = 0; i < kRounds; ++i) {
    ASSERT_EQ(setting_->SetWaveformFileDestType(i % 2), S_OK);
    (void)setting_->GetRecordIndicateTLClipColor();
  }
  cacheThread.join();
  // The last round writes 1999 % 2 = 1.
  EXPECT_EQ(setting_->GetWaveformFileDestType(), (kRounds - 1) % 2);
}

TEST_F(WaveformCachePathTest, BesideTheMovieWhenAsked) {
  ASSERT_EQ(setting_->SetWaveformFileDestType(1), S_OK);
  EXPECT_EQ(MakeWaveformCachePath(log_.Get(), L"/media/Müller/clip01.mp4", product_.Get(), setting_.Get()),
            L"/media/Müller/clip01.mp4.ylfc");
  // A movie right under the root must not get a second slash in front of its name.
  EXPECT_EQ(MakeWaveformCachePath(log_.Get(), L"/clip01.mp4", product_.Get(), setting_.Get()), L"/clip01.mp4.ylfc");
}

TEST_F(WaveformCachePathTest, SharedFolderKeyedByTheMovieFolderAsSpelled) {
  const std::wstring a =
      MakeWaveformCachePath(log_.Get(), L"/media/山田/Clips/clip01.mp4", product_.Get(), setting_.Get());
  const std::wstring b =
      MakeWaveformCachePath(log_.Get(), L"/media/山田/Clips/other.mp4", product_.Get(), setting_.Get());
  const std::wstring c =
      MakeWaveformCachePath(log_.Get(), L"/media/elsewhere/clip01.mp4", product_.Get(), setting_.Get());
  const std::wstring prefix = Data() + L"/WaveformCache/";
  ASSERT_EQ(a.rfind(prefix, 0), 0u) << platform::WideToUtf8(a);
  const fs::path keyA = platform::PathFromWide(a).parent_path();
  EXPECT_EQ(platform::PathFromWide(a).filename(), fs::path("clip01.mp4.ylfc"));
  // The key comes from the folder alone: two movies of one folder share a subfolder, while equal
  // file names from different folders are kept apart.
  EXPECT_EQ(keyA, platform::PathFromWide(b).parent_path());
  EXPECT_NE(keyA, platform::PathFromWide(c).parent_path());
  // Another letter case is another folder on this system.
  const std::wstring d =
      MakeWaveformCachePath(log_.Get(), L"/media/山田/clips/clip01.mp4", product_.Get(), setting_.Get());
  EXPECT_NE(keyA, platform::PathFromWide(d).parent_path());
  // The key of "/media/山田/Clips": SHA-256 of its UTF-16LE text, first 8 bytes.
  CHashSHA256 hash(nullptr);
  // The text hashed is the folder without a trailing slash; adding one would give another key and
  // orphan the caches already stored.
  const auto text = platform::WideToUtf16LeBytes(L"/media/山田/Clips");
  hash.HashData(text.data(), static_cast<ULONG>(text.size()));
  const auto digest = hash.GetDigest();
  char expected[17] = {};
  // Each call writes two digits and a terminator, which the next call overwrites; the last
  // terminator lands in expected[16].
  for (int i = 0; i < 8; ++i) std::snprintf(expected + 2 * i, 3, "%02x", digest[static_cast<std::size_t>(i)]);
  EXPECT_EQ(keyA.filename().string(), expected);
  EXPECT_EQ(keyA.filename().string().size(), 16u);
  EXPECT_EQ(keyA.filename().string().find_first_not_of("0123456789abcdef"), std::string::npos);
  struct stat info {};
  // Nothing has been written here yet, so the folder exists because the path was asked for. Its
  // mode lets the owner alone in.
  ASSERT_EQ(stat(keyA.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(WaveformCachePathTest, AKeyFolderThatCannotBeMadeIsLoggedAndThePathStillGiven) {
  // A plain file takes the name of the shared folder, so no subfolder can be created below it.
  WriteBytes(folder_.File("WaveformCache"), {1});
  const std::wstring path = MakeWaveformCachePath(log_.Get(), L"/media/clip.mp4", product_.Get(), setting_.Get());
  EXPECT_NE(path.find(L"/WaveformCache/"), std::wstring::npos);
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Warn, L"SHCreateDirectoryEx failed : "), 1);
}

// The shared folder would lie at the root or wherever the player runs.
TEST_F(WaveformCachePathTest, WithoutAnAbsoluteDataFolderOnlyCachesBesideTheirMoviesAreKept) {
  // With destination 0 no path comes back, which tells the caller to keep no cache; destination 1
  // does not need the data folder and works as before.
  for (const std::wstring data : {L"", L"data"}) {
    product_->dataFolder = data;
    ASSERT_EQ(setting_->SetWaveformFileDestType(0), S_OK);
    EXPECT_EQ(MakeWaveformCachePath(log_.Get(), L"/media/clip.mp4", product_.Get(), setting_.Get()), L"");
    DeleteOldWaveformCaches(log_.Get(), product_.Get(), setting_.Get());
    ASSERT_EQ(setting_->SetWaveformFileDestType(1), S_OK);
    EXPECT_EQ(MakeWaveformCachePath(log_.Get(), L"/media/clip.mp4", product_.Get(), setting_.Get()),
              L"/media/clip.mp4.ylfc");
  }
  // The missing lines show that no folder was attempted and that the deletion returned before its
  // sweep.
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Warn, L"SHCreateDirectoryEx failed : "), 0);
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Info, L"delete old waveform cache elapsed time "), 0);
}

TEST_F(WaveformCachePathTest, OldSharedCachesAndTheirEmptyFoldersGoMoviesOwnStay) {
  const fs::path old =
      platform::PathFromWide(MakeWaveformCachePath(log_.Get(), L"/media/old/clip.mp4", product_.Get(), setting_.Get()));
  const fs::path fresh =
      platform::PathFromWide(MakeWaveformCachePath(log_.Get(), L"/media/new/clip.mp4", product_.Get(), setting_.Get()));
  WriteBytes(old, {1});
  WriteBytes(fresh, {1});
  // Age is taken from the modification time, so setting it back 31 days is enough to make this
  // cache old.
  fs::last_write_time(old, fs::file_time_type::clock::now() - std::chrono::hours(24 * 31));
  // This one is far older but lies outside WaveformCache, and must survive because the sweep is
  // limited to the shared folder.
  const fs::path beside = folder_.File("movie.mp4.ylfc");
  WriteBytes(beside, {1});
  fs::last_write_time(beside, fs::file_time_type::clock::now() - std::chrono::hours(24 * 100));

  DeleteOldWaveformCaches(log_.Get(), product_.Get(), setting_.Get());
  EXPECT_FALSE(fs::exists(old));
  // The key folder goes as well once its last cache is deleted.
  EXPECT_FALSE(fs::exists(old.parent_path()));
  EXPECT_TRUE(fs::exists(fresh));
  EXPECT_TRUE(fs::exists(beside));
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Info, L"delete old waveform cache elapsed time "), 1);
}

}  // namespace
