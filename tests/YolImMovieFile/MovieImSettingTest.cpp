// The movie importer's settings file: renewed when missing or malformed,
// kept with whatever it holds otherwise, and readable by an outside XML tool.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "YolImMovieFile/CYolImMovieFile.h"
#include "platform/text/Path.h"
#include "support/FakeProduct.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

using platform::ComPtr;

namespace {

// Lets an importer live and die once over a temporary data folder and then looks at the settings
// file it leaves behind. A test may first write a file of its own, calls LiveOnce, and searches
// the resulting text for the parts that matter. The xmllint program then judges the same file, so
// its form is not checked by the importer's own reader alone.
std::string Read(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

class MovieImSettingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(folder_.Path() / "runtime");
    // Points the runtime directory into the temporary folder, replacing a value already set,
    // before an importer is made.
    setenv("XDG_RUNTIME_DIR", (folder_.Path() / "runtime").c_str(), 1);
  }
  std::filesystem::path File() const { return folder_.Path() / "data" / "Importer" / "YolImMovieFile.xml"; }
  void Write(const std::string& text) const {
    std::filesystem::create_directories(File().parent_path());
    std::ofstream(File(), std::ios::binary) << text;
  }
  // Makes and lets go of one importer, which loads and saves the file.
  void LiveOnce() const {
    // The product carries the data folder, and the path in File() must agree with where the
    // importer puts its file beneath that.
    const ComPtr<FakeProduct> product = FakeProduct::Create(platform::WideFromPath(folder_.Path() / "data"));
    ComPtr<IYolImporter> importer;
    ASSERT_EQ(platform::CreateComObject<CYolImMovieFile>(
                  importer.ReleaseAndGetAddressOf(), [](CYolImMovieFile& made) { return made.Init(); }, product.Get(),
                  nullptr),
              S_OK);
  }
  void ExpectWellFormed() const {
    // Runs a separate program that must be installed; --noout keeps it from echoing the document,
    // so it is the exit code that counts.
    const ProgramResult lint = RunProgram({"xmllint", "--noout", File().string()});
    EXPECT_EQ(lint.exitCode, 0) << lint.errors;
  }

  TemporaryFolder folder_;
};

TEST_F(MovieImSettingTest, AMissingFileIsWrittenWithTheDefaultLayout) {
  LiveOnce();
  const std::string text = Read(File());
  EXPECT_NE(text.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), std::string::npos);
  // The root element is matched in two pieces, so the start of the namespace address between them
  // is not checked.
  EXPECT_NE(text.find("<sov6browser xmlns:sov6browser=\""), std::string::npos);
  EXPECT_NE(text.find("/sov6browser/YolImMovieFile/Setting\" version=\"1.00\">"), std::string::npos);
  EXPECT_NE(text.find("<setting/>"), std::string::npos);
  ExpectWellFormed();
}

TEST_F(MovieImSettingTest, AFileOfAnotherLayoutIsReplacedByTheDefault) {
  // Three ways to miss the layout: the right root without a setting element, a setting under the
  // wrong root, and text that is not XML at all.
  for (const std::string& text :
       {std::string("<?xml version=\"1.0\"?><sov6browser version=\"1.00\"/>"),
        std::string("<?xml version=\"1.0\"?><other><setting/></other>"), std::string("not xml at all <<<")}) {
    Write(text);
    LiveOnce();
    const std::string written = Read(File());
    EXPECT_NE(written.find("<setting/>"), std::string::npos) << text;
    EXPECT_EQ(written.find("<other>"), std::string::npos) << text;
    ExpectWellFormed();
  }
}

TEST_F(MovieImSettingTest, AnElementTheImporterDoesNotKnowIsKept) {
  // The root and its setting element are what the importer looks for, so this file counts as its
  // own although it declares no namespace. Loading and saving must carry the unknown child
  // through.
  Write(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<sov6browser version=\"1.00\"><setting><future "
      "value=\"7\"/></setting></sov6browser>\n");
  LiveOnce();
  EXPECT_NE(Read(File()).find("<future value=\"7\"/>"), std::string::npos);
  ExpectWellFormed();
}

}  // namespace
