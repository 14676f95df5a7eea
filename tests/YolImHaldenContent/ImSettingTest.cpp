// The importer's settings file.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "YolImHaldenContent/CImSetting.h"
#include "platform/text/Path.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

// Runs CImSetting against a settings file in a temporary folder. The tests build the object with a
// path, call Load, and let an inner scope destroy it, because the save happens at destruction and
// not in Load. What is on disk afterwards is then read as text, checked with xmllint, or loaded by
// a second object.
class ImSettingTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("XDG_RUNTIME_DIR", folder_.Path().c_str(), 1); }

  std::filesystem::path File() const { return folder_.Path() / "Importer" / "YolImHaldenContent.xml"; }
  // A missing file gives an empty string, so the searches for saved elements fail as ordinary
  // expectations.
  std::string Saved() const {
    std::ifstream in(File());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The unnamed stream closes at the end of its statement, so the text is on disk before Load
  // runs, and opening it truncates what the previous case left.
  void Write(const std::string& text) const {
    std::filesystem::create_directories(File().parent_path());
    std::ofstream(File()) << text;
  }

  TemporaryFolder folder_;
};

TEST_F(ImSettingTest, WithoutAFileTheValueIsOneAndIsSavedAtTheEnd) {
  {
    CImSetting setting(nullptr, platform::WideFromPath(File()));
    setting.Load();
    EXPECT_FALSE(std::filesystem::exists(File()));
    EXPECT_EQ(setting.IsUseRecordingTotalDuration(), 1);
  }
  const std::string saved = Saved();
  EXPECT_NE(saved.find("<sov6browser xmlns:sov6browser="), std::string::npos) << saved;
  EXPECT_NE(saved.find("version=\"1.00\""), std::string::npos);
  EXPECT_NE(saved.find("<isUseRecordingTotalDuration>1</isUseRecordingTotalDuration>"), std::string::npos);
  const ProgramResult lint = RunProgram({"xmllint", "--noout", File().string()});
  EXPECT_EQ(lint.exitCode, 0) << lint.errors;
}

// An element that is present but does not begin with text counts as 0: in "comment first" the 1
// after the comment is not used. When the element is not found under the expected root, or the
// text does not parse, the default of 1 stands.
TEST_F(ImSettingTest, FilesAreReadOrReplaced) {
  struct Case {
    const char* name;
    std::string file;
    INT expected;
  };
  const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  const Case cases[] = {
      {"zero",
       head + "<sov6browser><setting><general><isUseRecordingTotalDuration>0</isUseRecordingTotalDuration>"
              "</general></setting></sov6browser>",
       0},
      {"no text",
       head + "<sov6browser><setting><general><isUseRecordingTotalDuration/></general></setting>"
              "</sov6browser>",
       0},
      {"element first",
       head + "<sov6browser><setting><general><isUseRecordingTotalDuration><x/>"
              "</isUseRecordingTotalDuration></general></setting></sov6browser>",
       0},
      {"comment first",
       head + "<sov6browser><setting><general><isUseRecordingTotalDuration><!--5-->1"
              "</isUseRecordingTotalDuration></general></setting></sov6browser>",
       0},
      {"other root",
       head + "<other><setting><general><isUseRecordingTotalDuration>0</isUseRecordingTotalDuration>"
              "</general></setting></other>",
       1},
      {"no declaration", "<sov6browser><setting/></sov6browser>", 1},
      {"not xml", "<sov6browser><setting>", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.file);
    {
      CImSetting setting(nullptr, platform::WideFromPath(File()));
      setting.Load();
      EXPECT_EQ(setting.IsUseRecordingTotalDuration(), c.expected);
    }
    // This matters for "other root", whose foreign content must be replaced on saving and not
    // kept.
    if (c.expected == 1) {
      EXPECT_EQ(Saved().find("<other>"), std::string::npos);
    }
    // Holds for the unclosed "not xml" input too, since the save has rewritten it by now.
    EXPECT_EQ(RunProgram({"xmllint", "--noout", File().string()}).exitCode, 0);
  }
}

// 0 differs from the default of 1, so a lost save would show in the second object.
TEST_F(ImSettingTest, AChangedValueReachesTheFile) {
  {
    CImSetting setting(nullptr, platform::WideFromPath(File()));
    setting.Load();
    setting.SetUseRecordingTotalDuration(0);
  }
  CImSetting again(nullptr, platform::WideFromPath(File()));
  again.Load();
  EXPECT_EQ(again.IsUseRecordingTotalDuration(), 0);
}

}  // namespace
