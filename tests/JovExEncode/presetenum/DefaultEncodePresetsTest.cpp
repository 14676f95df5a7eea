// The presets that come with the installation (the program folder's
// "EncodePreset", as the build lays it out beside the test program) and
// their placement into a fresh profile.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "JovExEncode/presetenum/DefaultEncodePresets.h"
#include "JovExEncode/presetenum/PresetFolder.h"
#include "JovExEncode/presetfile/LoadEncoderPresetFile.h"
#include "platform/text/Path.h"
#include "platform/win/Module.h"
#include "support/RecordingTeskLogger.h"
#include "support/TemporaryFolder.h"
#include "support/WholeFile.h"

namespace {

// The static keeps the path for the whole run, so callers may hold the reference.
const std::filesystem::path& Shipped() {
  static const std::filesystem::path folder = platform::ProgramFolder() / kEncodePresetFolderName;
  return folder;
}

// Directory iteration has no set order, so the sort is what lets two folders be compared index by
// index. A missing folder makes directory_iterator throw, which fails the calling test.
std::vector<std::filesystem::path> PresetFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (IsPresetFileName(entry.path())) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(DefaultEncodePresets, EveryShippedPresetLoadsAndEveryFormatARunTakesHasOne) {
  std::set<INT> tables;
  std::set<std::pair<INT, INT>> mp4Sizes;
  std::set<std::wstring> names;
  for (const auto& file : PresetFiles(Shipped())) {
    SCOPED_TRACE(file.string());
    const auto logger = RecordingTeskLogger::Create();
    platform::ComPtr<ITeskDBEncoderSetting> preset;
    ASSERT_EQ(LoadEncoderPresetFile(logger.Get(), platform::WideFromPath(file), preset.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_TRUE(logger->Texts(RecordingTeskLogger::Level::Error).empty());
    EXPECT_TRUE(logger->Texts(RecordingTeskLogger::Level::Warn).empty()) << "a name of its own";
    // -1 is not in the expected set, so a getter that returned S_OK without writing would show up
    // in the final comparison.
    INT table = -1;
    INT id = 0;
    ASSERT_EQ(preset->GetEncoderTable(&table, &id), S_OK);
    tables.insert(table);
    LPCWSTR name = nullptr;
    ASSERT_EQ(preset->GetName(&name), S_OK);
    EXPECT_TRUE(names.insert(name).second) << "each name once";
    _TeskEncodeVideoFormatInfo* video = nullptr;
    // Table 0 is H.264 with AAC in MP4, as the loader's format table lists it; other tables are
    // not checked for size.
    if (table == 0 && SUCCEEDED(preset->GetVideoFormat(&video)) && video)
      mp4Sizes.insert({video->width, video->height});
  }
  // The tables the progress dialog runs, and the smart renderer's.
  EXPECT_EQ(tables, (std::set<INT>{0, 1, 2, 3, 6, 7, 8, 9, 10, 1000}));
  // Comparing sets catches an extra size as well as a missing one, while several presets of one
  // size count once.
  EXPECT_EQ(mp4Sizes, (std::set<std::pair<INT, INT>>{{1280, 720}, {1920, 1080}}));
}

TEST(DefaultEncodePresets, AFreshProfileGetsEveryShippedPresetAndAFolderOfItsOwnIsLeftAlone) {
  TemporaryFolder data;
  const std::filesystem::path presets = data.File("profile") / kEncodePresetFolderName;
  // Nothing has created "profile" yet, so the call has to make the parent as well as the preset
  // folder.
  ASSERT_EQ(PlaceDefaultEncodePresets(Shipped(), presets), S_OK);
  const auto shipped = PresetFiles(Shipped());
  const auto placed = PresetFiles(presets);
  // The sizes must agree before the loop uses one index for both lists.
  ASSERT_EQ(placed.size(), shipped.size());
  ASSERT_FALSE(placed.empty());
  for (size_t i = 0; i < placed.size(); ++i) {
    EXPECT_EQ(placed[i].filename(), shipped[i].filename());
    EXPECT_EQ(ReadWholeFile(placed[i]), ReadWholeFile(shipped[i])) << placed[i];
  }

  // A user's own change, a removed preset and an own file all stay as they are.
  std::ofstream(placed[0], std::ios::trunc) << "the user's own";
  std::filesystem::remove(placed[1]);
  // S_FALSE is a success code, so the exact value is compared: it tells a folder left alone from
  // the S_OK of one just filled.
  EXPECT_EQ(PlaceDefaultEncodePresets(Shipped(), presets), S_FALSE);
  EXPECT_EQ(ReadWholeFile(placed[0]), "the user's own");
  EXPECT_FALSE(std::filesystem::exists(placed[1]));
  // One fewer than shipped: the rewritten file still counts and the removed one has not come back.
  EXPECT_EQ(PresetFiles(presets).size(), shipped.size() - 1);

  const std::filesystem::path nowhere = data.File("other") / kEncodePresetFolderName;
  EXPECT_TRUE(FAILED(PlaceDefaultEncodePresets(data.File("no-such-folder"), nowhere)));
  // A leftover empty folder could be taken for one already placed, as in the S_FALSE case above.
  EXPECT_FALSE(std::filesystem::exists(nowhere));
}

}  // namespace
