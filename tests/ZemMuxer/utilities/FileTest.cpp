/*
 * Checks the File wrapper on real files in temporary folders: what each mode string opens, how
 * positions move, and that temporary files have no name. Results are read back through the file
 * system or the descriptor and not through the File under test. The last test forks, to show that
 * a temporary file also goes away when its process ends without closing it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

#include "ZemMuxer/utilities/File.h"
#include "platform/text/Utf.h"
#include "support/TemporaryFolder.h"
#include "support/WholeFile.h"

namespace {

using UMC::File;

std::wstring Wide(const std::filesystem::path& path) { return platform::Utf8ToWide(path.string()); }

// The stream is a temporary that closes at the end of the statement, so the text is in the file on
// return.
void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(File, OpensByTheModeLettersInOrder) {
  // A null contentAfter means that no file may exist afterwards, so a failed open must not create
  // one. Strings without r, w or a open nothing and leave the old content alone.
  struct Case {
    const char* mode;
    bool existing;
    bool opens;
    bool writes;
    std::uint64_t position;    // right after opening
    const char* contentAfter;  // after writing "xy" (or trying to)
  };
  const Case cases[] = {
      {"r", true, true, false, 0, "hello"},    {"r", false, false, false, 0, nullptr},
      {"rb", true, true, false, 0, "hello"},   {"w", true, true, true, 0, "xy"},
      {"wb", false, true, true, 0, "xy"},      {"a", true, true, true, 5, "helloxy"},
      {"a", false, true, true, 0, "xy"},       {"r+", true, true, true, 0, "xyllo"},
      {"r+", false, false, false, 0, nullptr}, {"w+l", true, true, true, 0, "xy"},
      {"b", true, false, false, 0, "hello"},   {"", true, false, false, 0, "hello"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.mode << '"' << (c.existing ? " existing" : " new"));
    // A new folder for each case keeps files of earlier rows out of the rows that need a missing
    // one.
    const TemporaryFolder folder;
    const std::filesystem::path path = folder.File("Müller 山田.bin");
    if (c.existing) WriteText(path, "hello");
    std::unique_ptr<File> file = File::Open(Wide(path), c.mode);
    ASSERT_EQ(file != nullptr, c.opens);
    if (file) {
      EXPECT_EQ(file->Tell(), c.position);
      EXPECT_EQ(file->Write("xy", 1, 2), c.writes ? 2u : 0u);
      // Closes the file before its content is compared, so that nothing written can still be
      // pending.
      file.reset();
    }
    if (c.contentAfter != nullptr) {
      EXPECT_EQ(ReadWholeFile(path.string()), c.contentAfter);
    } else {
      EXPECT_FALSE(std::filesystem::exists(path));
    }
  }
}

TEST(File, SeeksAndTells) {
  const TemporaryFolder folder;
  std::unique_ptr<File> file = File::Open(Wide(folder.File("seek")), "w+");
  ASSERT_NE(file, nullptr);
  // The result counts items and not bytes: five items of two bytes give 5 and move the position to
  // 10. From there -4 from the end is 6, and one back is 5.
  ASSERT_EQ(file->Write("0123456789", 2, 5), 5u);
  EXPECT_EQ(file->Seek(-4, UMC::SeekOrigin::End), 0);
  EXPECT_EQ(file->Tell(), 6u);
  EXPECT_EQ(file->Seek(-1, UMC::SeekOrigin::Current), 0);
  EXPECT_EQ(file->Tell(), 5u);
  // A seek to before the start returns 1 and leaves the position at 5.
  EXPECT_EQ(file->Seek(-1, UMC::SeekOrigin::Begin), 1);
  EXPECT_EQ(file->Tell(), 5u);
  EXPECT_EQ(file->Write(nullptr, 1, 1), 0u);
  EXPECT_EQ(file->Write("x", SIZE_MAX, 2), 0u);  // a size beyond the address space
}

// The names of the files in folder.
std::vector<std::string> Entries(const std::filesystem::path& folder) {
  // The order of the names is whatever the directory gives; sort them before comparing more than
  // emptiness.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

TEST(TemporaryFile, LivesInTheGivenFolderWithoutANameAndPrivately) {
  const TemporaryFolder folder;
  std::unique_ptr<File> file = File::OpenTemporary(Wide(folder.Path()));
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->Write("temporary", 1, 9), 9u);
  EXPECT_EQ(file->Tell(), 9u);

  // readlink adds no terminating zero, so the array starts zeroed and its last byte is held back.
  std::array<char, PATH_MAX> target{};
  const std::string link = "/proc/self/fd/" + std::to_string(file->Descriptor());
  ASSERT_GT(readlink(link.c_str(), target.data(), target.size() - 1), 0);
  // The link still shows the folder in which the file was made, although no entry for it exists.
  // rfind from position 0 makes this a test of the prefix.
  EXPECT_EQ(std::string(target.data()).rfind(folder.Path().string() + "/", 0), 0u) << target.data();
  struct stat status {};
  // Without a name the permissions can be read through the descriptor alone.
  ASSERT_EQ(fstat(file->Descriptor(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_TRUE(Entries(folder.Path()).empty());

  file.reset();
  EXPECT_TRUE(Entries(folder.Path()).empty());
  EXPECT_EQ(File::OpenTemporary(Wide(folder.File("missing"))), nullptr);
}

TEST(TemporaryFile, VanishesWhenTheProcessThatMadeItEnds) {
  const TemporaryFolder folder;
  const std::wstring where = Wide(folder.Path());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Made, written and left open: the process ends without closing it.
    std::unique_ptr<File> file = File::OpenTemporary(where);
    const bool written = file && file->Write("left open", 1, 9) == 9;
    // _exit runs no destructors, so File gets no chance to clean up and the system has to do it.
    // The exit code carries the result, as a failed check in the child would not reach the
    // parent's test run.
    _exit(written ? 0 : 1);
  }
  int status = 0;
  // The child must have ended before the folder is inspected; otherwise an empty folder would say
  // nothing about its end.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(Entries(folder.Path()).empty());
}

}  // namespace
