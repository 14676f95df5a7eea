/*
 * Checks that a regular file opens and reads back its bytes, while an empty path, a missing name,
 * a folder, a FIFO and a device are refused with the QFile left closed.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "common/files/RegularFileReading.h"
#include "platform/text/Path.h"
#include "support/TemporaryFolder.h"

namespace {

TEST(RegularFileReading, ReadsARegularFileAndRefusesWhatIsNoneWithoutBlocking) {
  const TemporaryFolder folder;
  const std::filesystem::path regular = folder.File("picture.png");
  std::ofstream(regular) << "bytes";
  const std::filesystem::path fifo = folder.File("fifo.png");
  // ASSERT, because without the FIFO on disk its row below would merely repeat the missing file
  // case.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  {
    QFile file;
    ASSERT_TRUE(OpenRegularFileForReading(platform::WideFromPath(regular), file));
    EXPECT_EQ(file.readAll(), QByteArray("bytes"));
  }
  // A FIFO without a writer would hold a blocking open for ever.
  const struct {
    const char* what;
    std::wstring path;
  } refused[] = {
      {"empty path", L""},
      {"missing file", platform::WideFromPath(folder.File("missing.png"))},
      {"folder", platform::WideFromPath(folder.Path())},
      {"FIFO", platform::WideFromPath(fifo)},
      {"device", L"/dev/zero"},
  };
  for (const auto& entry : refused) {
    // A fresh QFile for each row, so isOpen tells of this refusal alone.
    QFile file;
    EXPECT_FALSE(OpenRegularFileForReading(entry.path, file)) << entry.what;
    EXPECT_FALSE(file.isOpen()) << entry.what;
  }
}

}  // namespace
