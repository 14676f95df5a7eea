// What a user-defined button's click runs: programs started directly with
// their options split into arguments (no shell ever sees the text),
// documents handed to the desktop's opener, and every other target refused
// and logged.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTest>

#include "SettingsFiles.h"
#include "YolFileBrowser/panels/CCustomButton.h"
#include "YolFileBrowser/panels/CCustomButtonLaunch.h"
#include "platform/text/Utf.h"
#include "support/RecordingLogWriter.h"
#include "support/ScopedServices.h"
#include "support/TemporaryFolder.h"
#include "support/WaitFor.h"

namespace {

// A program that writes its arguments, one a line, to "marker" beside itself.
constexpr const char* kMarkerScript =
    "#!/bin/sh\n"
    "dir=$(dirname \"$0\")\n"
    "printf '%s\\n' \"$@\" > \"$dir/marker.tmp\" && mv \"$dir/marker.tmp\" \"$dir/marker\"\n";

// Stands in for the desktop's opener, so no real application starts. It keeps each path and
// reports success, which lets the tests see both what was opened and that nothing was.
class RecordingDocuments final : public platform::ui::DocumentOpener {
 public:
  bool Open(const std::wstring& path) override {
    opened.push_back(path);
    return true;
  }
  std::vector<std::wstring> opened;
};

class CustomButtonLaunchTest : public testing::Test {
 protected:
  // The body runs after all members are built, so documents_ and program_ can be used here. The
  // modes matter: the script gets execute permission and the document does not.
  CustomButtonLaunchTest() {
    services_->documents = &documents_;
    WriteFile("tools/marker.sh", kMarkerScript, 0755);
    WriteFile("report.pdf", "%PDF-1.4\n", 0644);
  }

  // The name is relative to the program folder, and missing parent folders are created first.
  // chmod sets the mode exactly, whatever the process's umask made of the new file.
  std::filesystem::path WriteFile(const std::string& name, const std::string& text, unsigned mode) {
    const std::filesystem::path path = program_.File(name);
    std::filesystem::create_directories(path.parent_path());
    WriteWholeFile(path, text);
    chmod(path.c_str(), mode);
    return path;
  }

  // Builds a definition without a ".cbx" file. The setter is a second interface of the same
  // object, so what is written through it is what the returned interface hands to the launch.
  platform::ComPtr<ICustomButtonInfo> Button(const std::wstring& target, const std::wstring& option = L"") {
    platform::ComPtr<ICustomButtonInfo> info;
    EXPECT_EQ(CreateCustomButton(info.ReleaseAndGetAddressOf(), program_.Path()), S_OK);
    platform::ComPtr<ICustomButtonInfoSetter> setter;
    EXPECT_EQ(info.As(setter), S_OK);
    EXPECT_EQ(setter->SetTargetPath(target.c_str()), S_OK);
    EXPECT_EQ(setter->SetTargetOption(option.c_str()), S_OK);
    return info;
  }

  std::wstring InProgram(const std::string& name) const { return platform::Utf8ToWide(program_.File(name).string()); }

  bool WaitForMarker() const {
    // The script writes to marker.tmp and renames it at the end, so once "marker" exists its text
    // is complete.
    return QTest::qWaitFor([this] { return std::filesystem::exists(program_.File("tools/marker")); }, kWaitCapMs);
  }

  TemporaryFolder program_;
  TemporaryFolder elsewhere_;
  // Declared before services_, which holds a pointer to it, and therefore destroyed after it.
  RecordingDocuments documents_;
  ScopedServices services_;
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
};

}  // namespace

TEST_F(CustomButtonLaunchTest, OptionsSplitByTheWindowsRules) {
  // A backslash before a quote gives a plain quote, and two quotes inside a quoted part give one.
  // Blank options give no argument at all, not an empty one. Characters that a shell would act on
  // stay ordinary text and are split only at spaces.
  const struct {
    std::wstring options;
    std::vector<std::wstring> arguments;
  } cases[] = {
      {L"", {}},
      {L"   ", {}},
      {L"-a -b", {L"-a", L"-b"}},
      {L"\"C:\\My Files\\clip.mp4\" --x", {L"C:\\My Files\\clip.mp4", L"--x"}},
      {L"a\\\"b", {L"a\"b"}},
      {L"\"say \"\"hi\"\"\"", {L"say \"hi\""}},
      {L"; rm -rf ~ $(id) `id` | cat", {L";", L"rm", L"-rf", L"~", L"$(id)", L"`id`", L"|", L"cat"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCustomButtonOptions(c.options), c.arguments) << c.options;
}

TEST_F(CustomButtonLaunchTest, TargetsAreProgramsOrDocumentsInsideTheirRules) {
  WriteFile("plain.txt", "text", 0755);
  // The same executable file serves two cases: accepted by its absolute path, refused when a
  // relative path climbs out to it. The refusal can thus only come from how the path is written.
  const std::filesystem::path outsideProgram = elsewhere_.File("tool.sh");
  WriteWholeFile(outsideProgram, kMarkerScript);
  chmod(outsideProgram.c_str(), 0755);
  const struct {
    const char* name;
    std::wstring target;
    CustomButtonTargetKind kind;
  } cases[] = {
      {"program inside by a relative path", L"tools/marker.sh", CustomButtonTargetKind::Program},
      {"program by its absolute path", InProgram("tools/marker.sh"), CustomButtonTargetKind::Program},
      {"absolute program outside the folder", platform::Utf8ToWide(outsideProgram.string()),
       CustomButtonTargetKind::Program},
      {"executable text file is run, never opened", L"plain.txt", CustomButtonTargetKind::Program},
      {"document", L"report.pdf", CustomButtonTargetKind::Document},
      {"relative path climbing out", L"../" + platform::Utf8ToWide(elsewhere_.Path().filename().string()) + L"/tool.sh",
       CustomButtonTargetKind::Refused},
      {"bare program name from the search path", L"sh", CustomButtonTargetKind::Refused},
      {"missing file", L"missing.exe", CustomButtonTargetKind::Refused},
      {"empty", L"", CustomButtonTargetKind::Refused},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveCustomButtonTarget(c.target, program_.Path()).kind, c.kind) << c.name;
}

TEST_F(CustomButtonLaunchTest, AProgramGetsItsOptionsAsArgumentsAndNoShellRuns) {
  const platform::ComPtr<ICustomButtonInfo> button =
      Button(L"tools/marker.sh", L"one \"two words\" ;touch pwned $(touch pwned2) `touch pwned3` | cat");
  EXPECT_EQ(RunCustomButtonTarget(*button, program_.Path(), log_.Get()), S_OK);
  // The launch may return before the script has finished, so its output has to be waited for.
  ASSERT_TRUE(WaitForMarker());
  // The quotes keep "two words" together, while $(touch pwned2) is cut at its space into two
  // arguments.
  EXPECT_EQ(ReadWholeFile(program_.File("tools/marker")),
            "one\ntwo words\n;touch\npwned\n$(touch\npwned2)\n`touch\npwned3`\n|\ncat\n");
  // A shell would have created these files in its working directory, so both the program folder
  // and the tools folder are searched.
  for (const char* planted : {"pwned", "pwned2", "pwned3", "tools/pwned", "tools/pwned2", "tools/pwned3"})
    EXPECT_FALSE(std::filesystem::exists(program_.File(planted))) << planted;
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Info, InProgram("tools/marker.sh")), 1) << "the launch is logged";
  EXPECT_TRUE(documents_.opened.empty());
}

TEST_F(CustomButtonLaunchTest, ADocumentGoesToTheDesktopsOpener) {
  // The option is there to show that a document with options is still simply opened.
  const platform::ComPtr<ICustomButtonInfo> button = Button(L"report.pdf", L"ignored");
  EXPECT_EQ(RunCustomButtonTarget(*button, program_.Path(), log_.Get()), S_OK);
  // Comparing the whole list proves a single call, with the relative target turned into an
  // absolute path.
  EXPECT_EQ(documents_.opened, std::vector<std::wstring>{InProgram("report.pdf")});
}

TEST_F(CustomButtonLaunchTest, RefusedAndFailedTargetsAreLoggedAsErrors) {
  const platform::ComPtr<ICustomButtonInfo> refused = Button(L"../outside.sh");
  EXPECT_EQ(RunCustomButtonTarget(*refused, program_.Path(), log_.Get()), E_ACCESSDENIED);
  // A refused target is logged as it was written in the definition, while a target that was
  // accepted appears with its full path.
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Error, L"../outside.sh"), 1);

  const platform::ComPtr<ICustomButtonInfo> none = Button(L"");
  // S_FALSE still counts as success for SUCCEEDED, so callers can tell "nothing to do" from a
  // refusal only by comparing the value.
  EXPECT_EQ(RunCustomButtonTarget(*none, program_.Path(), log_.Get()), S_FALSE)
      << "a button without target does nothing";

  // A program whose interpreter is missing passes the checks but cannot start.
  WriteFile("broken.sh", "#!/nonexistent/interpreter\n", 0755);
  const platform::ComPtr<ICustomButtonInfo> broken = Button(L"broken.sh");
  EXPECT_EQ(RunCustomButtonTarget(*broken, program_.Path(), log_.Get()), E_FAIL);
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Error, InProgram("broken.sh")), 1);
  EXPECT_TRUE(documents_.opened.empty()) << "a failed program is never opened as a document";
}
