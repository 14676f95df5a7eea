/*
 * Checks how the user's videos and pictures folders are read from user-dirs.dirs. Each test writes
 * that file into a temporary folder, points HOME and XDG_CONFIG_HOME at temporary places and
 * compares the path returned. An empty result stands for no folder.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "SettingsFiles.h"
#include "common/exporters/UserMediaFolders.h"
#include "platform/text/Utf.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

namespace {

TEST(UserVideosFolderTest, TheDesktopsVideosFolderOrNone) {
  TemporaryFolder home;
  const std::string homeText = home.Path().string();
  struct Case {
    const char* name;
    std::optional<std::string> file;
    std::string expected;
  };
  // $HOME is replaced by the home path and a trailing slash is dropped, so "/srv/山田 videos/" loses
  // its last character. A value that is just the home folder counts as switched off. Relative or
  // unquoted values and commented lines give nothing, and of two entries the later wins.
  const Case cases[] = {
      {"below home", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_VIDEOS_DIR=\"$HOME/Vidéos\"\n", homeText + "/Vidéos"},
      {"absolute", "XDG_VIDEOS_DIR=\"/srv/山田 videos/\"\n", "/srv/山田 videos"},
      {"switched off", "XDG_VIDEOS_DIR=\"$HOME/\"\n", ""},
      {"last one counts", "XDG_VIDEOS_DIR=\"$HOME/a\"\nXDG_VIDEOS_DIR=\"$HOME/b\"\n", homeText + "/b"},
      {"relative", "XDG_VIDEOS_DIR=\"Videos\"\n", ""},
      {"unquoted", "XDG_VIDEOS_DIR=$HOME/Videos\n", ""},
      {"commented out", "# XDG_VIDEOS_DIR=\"$HOME/Videos\"\n", ""},
      {"no file", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new config folder per case, so that "no file" does not find the file of the case before.
    TemporaryFolder config;
    ScopedEnvironment environment;
    environment.Set("HOME", homeText);
    environment.Set("XDG_CONFIG_HOME", config.Path().string());
    if (c.file) WriteWholeFile(config.File("user-dirs.dirs"), *c.file);
    EXPECT_EQ(UserVideosFolder(), platform::Utf8ToWide(c.expected));
  }
}

TEST(UserVideosFolderTest, WithoutAConfigFolderVariableTheHomesConfigFolderIsRead) {
  TemporaryFolder home;
  std::filesystem::create_directories(home.File(".config"));
  WriteWholeFile(home.File(".config/user-dirs.dirs"), "XDG_VIDEOS_DIR=\"$HOME/Movies\"\n");
  ScopedEnvironment environment;
  environment.Set("HOME", home.Path().string());
  // With the variable removed, the lookup has to fall back to .config below HOME.
  environment.Set("XDG_CONFIG_HOME", std::nullopt);
  EXPECT_EQ(UserVideosFolder(), platform::Utf8ToWide(home.Path().string() + "/Movies"));
}

TEST(UserPicturesFolderTest, ThePicturesKeyIsReadApartFromTheVideosKey) {
  TemporaryFolder home;
  std::filesystem::create_directories(home.File(".config"));
  WriteWholeFile(home.File(".config/user-dirs.dirs"),
                 "XDG_VIDEOS_DIR=\"$HOME/Vidéos\"\nXDG_PICTURES_DIR=\"$HOME/Images 山田\"\n");
  ScopedEnvironment environment;
  environment.Set("HOME", home.Path().string());
  environment.Set("XDG_CONFIG_HOME", home.File(".config").string());
  EXPECT_EQ(UserPicturesFolder(), platform::Utf8ToWide(home.Path().string() + "/Images 山田"));
  EXPECT_EQ(UserVideosFolder(), platform::Utf8ToWide(home.Path().string() + "/Vidéos"));

  // The file is replaced while the environment stays the same, so the second lookup must read it
  // anew. The videos entry left in it must not be taken for pictures.
  WriteWholeFile(home.File(".config/user-dirs.dirs"), "XDG_VIDEOS_DIR=\"$HOME/Vidéos\"\n");
  EXPECT_EQ(UserPicturesFolder(), L"") << "no pictures folder named";
}

}  // namespace
