// The title the in/out tab hands a movie export: a base name, never a folder.
#include "JovFilePlayer/content/inouttab/MovieExportTitle.h"

#include <gtest/gtest.h>

#include "ScriptedFileReader.h"
#include "support/FakeTimeLinePlayer.h"

namespace {

// A table of content paths and players is run through MovieExportTitle. A content path wins over
// the player, and without one the first movie found on the tracks gives the name. A reader's
// original path goes before the path it actually reads.
TEST(MovieExportTitle, IsTheBaseNameOfTheContentOrOfTheFirstMovie) {
  auto player = FakeTimeLinePlayer::Create();
  player->tracks.resize(2);
  auto proxied = ScriptedFileReader::Create(L"/home/u/.local/share/Zarvo/Vyra Browser/Temp/proxy_1f2e.mp4");
  proxied->originalPath = L"/media/patients/Müller Anna/take 3.mts";
  // Track 0 stays empty, so the first movie has to be found on track 1.
  player->tracks[1].files.push_back({0, 100, 0, platform::ComPtr<IRovaFileReader>(proxied.Get())});
  const struct {
    const char* name;
    std::wstring content;
    IRovaTimeLineFilePlayer* player;
    std::wstring title;
  } cases[] = {
      {"content copied to the temporary folder",
       L"/home/u/.local/share/Zarvo/Vyra Browser/Temp/Temp/HDXh264aac_2d93b174.hdx", nullptr, L"HDXh264aac_2d93b174"},
      {"content without an extension", L"/media/clips/山田 clip", player.Get(), L"山田 clip"},
      {"no content: the first movie's original", L"", player.Get(), L"take 3"},
      {"nothing at all", L"", nullptr, L""},
  };
  for (const auto& c : cases) EXPECT_EQ(MovieExportTitle(c.content, c.player), c.title) << c.name;

  // This reader has no original path set, so its own path supplies the title.
  auto plain = FakeTimeLinePlayer::Create();
  plain->tracks.resize(1);
  const auto reader = ScriptedFileReader::Create(L"/media/patients/Müller Anna/take 4.mp4");
  plain->tracks[0].files.push_back({0, 100, 0, platform::ComPtr<IRovaFileReader>(reader.Get())});
  EXPECT_EQ(MovieExportTitle(L"", plain.Get()), L"take 4");
}

}  // namespace
