// Where user-defined buttons come from: the ".cbx" files of the program
// folder in name order, and the trust check every button file and picture
// passes before it is read.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "SettingsFiles.h"
#include "YolFileBrowser/panels/CCustomButtonFiles.h"
#include "support/TemporaryFolder.h"

namespace {

// Two temporary folders serve every check: program_ plays the program folder, and elsewhere_ holds
// files that lie outside it. Write makes missing parent folders, puts a small definition in the
// file and returns its path, so a case can create its file in place.
class CustomButtonFilesTest : public testing::Test {
 protected:
  std::filesystem::path Write(const std::filesystem::path& path, unsigned mode = 0644) {
    std::filesystem::create_directories(path.parent_path());
    WriteWholeFile(path, "<customButton/>");
    // Set after writing because the umask trims the mode of a newly created file, which could drop
    // the group or world write bits that the trust cases depend on.
    chmod(path.c_str(), mode);
    return path;
  }

  TemporaryFolder program_;
  TemporaryFolder elsewhere_;
};

}  // namespace

TEST_F(CustomButtonFilesTest, ButtonFilesAreTheCbxFilesOfTheFolderByName) {
  Write(program_.File("b.cbx"));
  Write(program_.File("a.CBX"));
  Write(program_.File("c.cbx.bak"));
  Write(program_.File("notes.txt"));
  Write(program_.File("sub/inner.cbx"));
  std::filesystem::create_directory(program_.File("folder.cbx"));
  // "a.CBX" was written second yet comes first, so the result is sorted, and the extension matches
  // in either letter case. "c.cbx.bak" ends in another extension, "sub/inner.cbx" is not reached
  // because sub-folders are not searched, and "folder.cbx" is a directory.
  EXPECT_EQ(FindCustomButtonFiles(program_.Path()),
            (std::vector<std::filesystem::path>{program_.File("a.CBX"), program_.File("b.cbx")}));
  EXPECT_TRUE(FindCustomButtonFiles(program_.File("missing")).empty());
}

TEST_F(CustomButtonFilesTest, OnlyPrivateFilesInsideTheProgramFolderAreTrusted) {
  const std::filesystem::path inside = Write(program_.File("art/ok.bmp"));
  const std::filesystem::path outside = Write(elsewhere_.File("planted.bmp"));
  const std::filesystem::path linkOut = program_.File("link.bmp");
  std::filesystem::create_symlink(outside, linkOut);
  const std::filesystem::path linkIn = program_.File("alias.bmp");
  std::filesystem::create_symlink(inside, linkIn);

  // Mode 0664 adds the group's write bit and 0646 the others' write bit, and either one is enough
  // to refuse a file. Links are judged by where they lead: "link.bmp" lies inside but is refused,
  // while "alias.bmp" is accepted.
  const struct {
    const char* name;
    std::filesystem::path path;
    bool trusted;
  } cases[] = {
      {"private file inside", inside, true},
      {"read-only for everyone", Write(program_.File("ro.cbx"), 0444), true},
      {"group-writable", Write(program_.File("group.cbx"), 0664), false},
      {"world-writable", Write(program_.File("world.cbx"), 0646), false},
      {"outside the folder", outside, false},
      {"link leading outside", linkOut, false},
      {"link to a file inside", linkIn, true},
      {"climbing out by ..", program_.File("art/../../") / elsewhere_.Path().filename() / "planted.bmp", false},
      {"the folder itself", program_.Path(), false},
      {"a folder inside", program_.File("art"), false},
      {"missing", program_.File("missing.bmp"), false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsTrustedCustomButtonFile(c.path, program_.Path()), c.trusted) << c.name;
}
