/*
 * Feeds ResolveShortcut and GetCanonicalPath literal paths and compares the results with fixed
 * expectations. The canonical cases use a mount table parsed from two literal lines, so a path
 * under /mnt/records becomes //fileserver/Records whatever the test machine has mounted. Only the
 * relative path depends on the environment, through the current folder.
 */
#include "JovFilePlayer/services/fileutil/PlayerPaths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/text/Utf.h"

namespace {

const MountTable kMounts = MountTable::Parse(
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "40 22 0:50 / /mnt/records rw,relatime shared:30 - cifs //fileserver/Records rw,vers=3.1.1\n");

// Returns an empty string when getcwd fails; the caller asserts against that before it builds the
// expected value of the relative case.
std::wstring CurrentFolder() {
  char folder[4096];
  return ::getcwd(folder, sizeof folder) ? platform::Utf8ToWide(folder) : std::wstring();
}

}  // namespace

TEST(ResolveShortcut, AnyPathButAShortcutIsItsOwnTarget) {
  std::wstring target;
  EXPECT_TRUE(ResolveShortcut(L"/data/山田/clip.mp4", target));
  EXPECT_EQ(target, L"/data/山田/clip.mp4");
  EXPECT_TRUE(ResolveShortcut(L"/data/folder.lnk/clip", target));
  EXPECT_EQ(target, L"/data/folder.lnk/clip");
  // The known value put in beforehand shows that a failed call leaves the target untouched.
  target = L"kept";
  EXPECT_FALSE(ResolveShortcut(L"/data/Recording.LNK", target));
  EXPECT_EQ(target, L"kept");
}

TEST(GetCanonicalPath, Cases) {
  const std::wstring here = CurrentFolder();
  ASSERT_FALSE(here.empty());
  // The row built from this holds two parts of 300 characters each and must come back whole, not
  // cut.
  const std::wstring longName(300, L'x');
  const struct {
    std::wstring path;
    std::wstring canonical;
  } cases[] = {
      {L"/data/./a/../b//clip.mp4", L"/data/b/clip.mp4"},
      {L"/../../data/clip.mp4", L"/data/clip.mp4"},
      {L"sub/../clip.mp4", here + L"/clip.mp4"},
      {L"/mnt/records/2024/../Müller.mp4", L"//fileserver/Records/Müller.mp4"},
      {L"//fileserver/Records/Müller.mp4", L"//fileserver/Records/Müller.mp4"},
      {L"\\\\fileserver\\Records\\a\\..\\..\\..\\Müller.mp4", L"//fileserver/Records/Müller.mp4"},
      {L"/data/" + longName + L"/" + longName + L"/clip.mp4", L"/data/" + longName + L"/" + longName + L"/clip.mp4"},
  };
  for (const auto& c : cases) {
    std::wstring canonical;
    EXPECT_TRUE(GetCanonicalPath(c.path, canonical, kMounts)) << platform::WideToUtf8(c.path);
    EXPECT_EQ(canonical, c.canonical) << platform::WideToUtf8(c.path);
  }
}

TEST(GetCanonicalPath, EmptyPathAndShortcutsFail) {
  std::wstring canonical = L"kept";
  EXPECT_FALSE(GetCanonicalPath(L"", canonical, kMounts));
  EXPECT_FALSE(GetCanonicalPath(L"/data/clip.lnk", canonical, kMounts));
  EXPECT_EQ(canonical, L"kept");
}
