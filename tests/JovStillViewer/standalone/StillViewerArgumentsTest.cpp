// The stand-alone viewer's arguments.

#include <gtest/gtest.h>

#include "JovStillViewer/standalone/StillViewerArguments.h"
#include "common/text/WindowsCommandLine.h"

namespace {

// In the first row -file takes b.png, c.png counts as a plain file, and -x swallows d.jpg. An
// option where -file needs its value is an error that names the option found, and the files after
// it are not taken. An option at the end of the line is no error.
TEST(StillViewerArgumentsTest, FilesStandAloneOrAfterFileAndOtherOptionsHideTheirValues) {
  const struct {
    const wchar_t* line;
    std::vector<std::wstring> files;
    std::optional<std::wstring> error;
  } cases[] = {
      {L"viewer a.jpg -file b.png c.png -x d.jpg -file e.jpg", {L"a.jpg", L"b.png", L"c.png", L"e.jpg"}, {}},
      {L"viewer -file -file x.jpg", {}, L"-file"},
      {L"viewer a.jpg -FILE -x b.jpg", {L"a.jpg"}, L"-x"},
      {L"viewer \"C:\\Visit 12\\Müller 1.jpg\" -File 山田.png", {L"C:\\Visit 12\\Müller 1.jpg", L"山田.png"}, {}},
      {L"viewer \"\" -x", {}, {}},
      {L"viewer", {}, {}},
  };
  for (const auto& c : cases) {
    const StillViewerArguments read = ReadStillViewerArguments(SplitWindowsCommandLine(c.line));
    EXPECT_EQ(read.files, c.files) << c.line;
    EXPECT_EQ(read.optionWithoutValue, c.error) << c.line;
  }
}

TEST(StillViewerArgumentsTest, QuotesLeftAroundAFileAreRemovedAndLongNamesAreKeptWhole) {
  const std::wstring longName(5000, L'a');
  // The arguments are passed already split, so the quotes reach the reader itself. The long name
  // has 5000 + 4 characters.
  const StillViewerArguments read = ReadStillViewerArguments({L"viewer", L"\"quoted name.jpg\"", longName + L".jpg"});
  ASSERT_EQ(read.files.size(), 2u);
  EXPECT_EQ(read.files[0], L"quoted name.jpg");
  EXPECT_EQ(read.files[1].size(), 5004u);
}

}  // namespace
