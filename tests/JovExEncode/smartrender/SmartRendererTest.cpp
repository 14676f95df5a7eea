/*
 * Checks the hand-off of a timeline's IN/OUT ranges to an external renderer: finding the program,
 * writing the job file, starting the program on it and clearing out old jobs. The fixture keeps
 * the registry, the job folder and the record of a started program in one temporary folder, and
 * collects message boxes and log lines for comparison. Job files are read back from disk as XML,
 * so the checks see what the renderer would get. The program started here records its arguments,
 * and the test waits for that record because Export returns without it.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tinyxml2.h>

#include <fstream>

#include "JovExEncode/resources/ExEncodeStrings.h"
#include "JovExEncode/smartrender/SmartRenderer.h"
#include "JovExEncode/smartrender/TMSRXml.h"
#include "RecordedRun.h"
#include "TestTimeline.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "platform/win/Registry.h"
#include "support/RecordingLogWriter.h"
#include "support/RunProgram.h"
#include "support/ScopedEnvironment.h"
#include "support/ScopedServices.h"
#include "support/ScriptedMessageBoxes.h"
#include "support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;
using Level = RecordingLogWriter::Level;

constexpr const wchar_t* kEdition6 = L"Software\\Pegasys Inc.\\TMPGEnc MPEG Smart Renderer 6 for Halden";
constexpr const wchar_t* kEdition5 = L"Software\\Pegasys Inc.\\TMPGEnc MPEG Smart Renderer 5 for Halden";

// One stretch of a source file. Both frame numbers are inclusive, while the timeline's OUT is
// exclusive, so a range of 10 to 20 is expected as 10 and 19. The equality operator lets whole
// lists be compared in order.
struct JobSource {
  std::string path;
  int start;
  int end;
  friend bool operator==(const JobSource&, const JobSource&) = default;
};

struct JobFile {
  std::vector<JobSource> sources;
  std::string output;
};

// The job file as the renderer reads it, after xmllint has accepted it.
JobFile ReadJobFile(const fs::path& file) {
  // xmllint checks that the file is well-formed independently of tinyxml2, which parses it again
  // below.
  const ProgramResult lint = RunProgram({"xmllint", "--noout", file.string()});
  EXPECT_EQ(lint.exitCode, 0) << lint.errors;
  tinyxml2::XMLDocument document;
  EXPECT_EQ(document.LoadFile(file.c_str()), tinyxml2::XML_SUCCESS);
  JobFile job;
  const tinyxml2::XMLElement* root = document.RootElement();
  // EXPECT_STREQ records a failure but goes on, so a missing root still needs the return below
  // before its children are read.
  EXPECT_STREQ(root ? root->Name() : "", "TMSR4Input");
  if (!root) return job;
  for (const auto* source = root->FirstChildElement("Source"); source; source = source->NextSiblingElement("Source"))
    job.sources.push_back(
        {source->Attribute("Path"), source->IntAttribute("StartFrameNumber"), source->IntAttribute("EndFrameNumber")});
  const auto* output = root->FirstChildElement("Output");
  job.output = output && output->Attribute("Path") ? output->Attribute("Path") : "";
  // Comparing element pointers proves the order, which looking up "Output" by name alone would not
  // show.
  EXPECT_EQ(root->LastChildElement(), output) << "the output comes after every source";
  return job;
}

class SmartRenderer : public testing::Test {
 protected:
  void SetUp() override {
    environment_.Set("VYRA_REGISTRY_FOLDER", (folder_.Path() / "registry").string());
    environment_.Set("VYRA_TEST_PROGRAM_RECORD", record_.string());
    services_->messageBoxes = &boxes_;
    // The tests compare message box texts with the English strings, so the language is fixed here
    // and put back in TearDown.
    SetExEncodeLanguage(false);
  }
  void TearDown() override { ResetExEncodeLanguage(); }

  // Without an app the key exists but has no App value, which DetectSmartRenderer reports
  // differently from a missing key. A failed ASSERT leaves just this helper, not the calling test.
  static void Register(const wchar_t* key, const std::optional<std::wstring>& app) {
    platform::RegistryKey created;
    ASSERT_EQ(platform::RegistryKey::Create(platform::RegistryRoot::LocalMachine, key, created), S_OK);
    if (app) {
      ASSERT_EQ(created.SetString(L"App", *app), S_OK);
    }
  }

  std::wstring Temp() const { return platform::WideFromPath(folder_.Path() / "Temp"); }
  // SetUp does not create this folder. The hand-off test leaves that to Export, and the tests that
  // need something there beforehand make it themselves.
  fs::path JobFolder() const { return folder_.Path() / "Temp" / "Plon6_TMPGEncMSR"; }
  // Lists every entry, directories included, in no particular order. The check for existence comes
  // first because directory_iterator throws on a missing folder.
  std::vector<fs::path> JobFiles() const {
    std::vector<fs::path> files;
    if (!fs::exists(JobFolder())) return files;
    for (const auto& entry : fs::directory_iterator(JobFolder())) files.push_back(entry.path());
    return files;
  }

  // Must stay ahead of record_, whose initializer calls folder_.File(). Members are destroyed in
  // reverse order, so the folder also outlives the others.
  TemporaryFolder folder_;
  const fs::path record_ = folder_.File("renderer.record");
  ScopedEnvironment environment_;
  ScriptedMessageBoxes boxes_;
  ScopedServices services_;
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
};

TEST_F(SmartRenderer, TheJobFileKeepsTheStretchesOfEachFileInTheFramesOfTheFileItself) {
  auto plain = ScriptedFileReader::Create(L"/rec/plain.ts");
  auto proxy = ScriptedFileReader::Create(L"/proxy/low.ts");
  // The job file must name the original and not the proxy that the timeline reads.
  proxy->originalPath = L"/rec/original é.ts";
  auto section = ScriptedFileReader::Create(L"/rec/section.ts");
  section->sectionOffset = 1000;
  auto converted = ScriptedFileReader::Create(L"/rec/converted.ts");
  // Each timeline frame of this file stands for two source frames, so positions have to be mapped
  // before they are written.
  converted->sourceFrameOf = [](INT frame) { return frame * 2; };
  auto player = MakeTimeline(
      {{{50, 400, plain}, {400, 500, proxy}}, {{0, 300, section}, {300, 600, converted}}, {{0, 100, plain}}});
  // One list of ranges for each channel, OUT exclusive. An IN of -1 is unset and counts from frame
  // 0, as channel 1's first stretch shows.
  const ChannelInOutLists inOuts{
      {{100, 200}, {350, 450}},
      {{-1, 100}, {250, 350}},
      {{200, 300}},
  };
  // File frame = timeline frame - the file's start. In channel 0, 100 to 200 in the file placed at
  // 50 becomes 50 to 149. The range 350 to 450 is cut at 400 into 300 to 349 of the first file and
  // 0 to 49 of the second.
  const struct {
    INT channel;
    std::vector<JobSource> sources;
  } cases[] = {
      // Wholly inside a file that starts at 50; then across two files, the
      // second read through its original.
      {0, {{"/rec/plain.ts", 50, 149}, {"/rec/plain.ts", 300, 349}, {"/rec/original é.ts", 0, 49}}},
      // A section's offset, and a converter's source frames (0 to 100 -> 0 to 200).
      {1, {{"/rec/section.ts", 1000, 1099}, {"/rec/section.ts", 1250, 1299}, {"/rec/converted.ts", 0, 99}}},
  };
  for (const auto& c : cases) {
    const fs::path jobFile = folder_.File("job" + std::to_string(c.channel) + ".xml");
    ASSERT_EQ(TMSRXml::CreateXmlFile(log_.Get(), platform::WideFromPath(jobFile), c.channel, player.Get(), inOuts,
                                     L"/out/clip.m2ts"),
              S_OK)
        << c.channel;
    const JobFile job = ReadJobFile(jobFile);
    EXPECT_EQ(job.sources, c.sources) << c.channel;
    EXPECT_EQ(job.output, "/out/clip.m2ts") << c.channel;
  }
  // Both ranges of channel 1 touch the section file, and each stretch logs the offset once.
  EXPECT_EQ(log_->Count(Level::Info, L"section file reader detected. add offset : 1000"), 2);
  // The second range reaches 50 frames into the converted file. The exclusive OUT is mapped first,
  // 50 to 100, and then lowered by one to give the 99 expected above.
  EXPECT_EQ(log_->Count(Level::Info, L"rate converted OUT frame : 50 -> actual OUT frame : 100"), 1);
}

TEST_F(SmartRenderer, AChannelWhoseRangesMeetNoFileWritesNothing) {
  // The file covers 50 to 100, and the two ranges end and begin exactly at its edges. OUT is
  // exclusive, so touching is not overlapping and no stretch results.
  auto player = MakeTimeline({{{50, 100, ScriptedFileReader::Create(L"/rec/a.ts")}}});
  const fs::path jobFile = folder_.File("job.xml");
  EXPECT_EQ(TMSRXml::CreateXmlFile(log_.Get(), platform::WideFromPath(jobFile), 0, player.Get(),
                                   {{{0, 50}, {100, 200}}}, L"/out/clip.ts"),
            E_FAIL);
  EXPECT_FALSE(fs::exists(jobFile));
  EXPECT_EQ(log_->Count(Level::Warn, L"not found in/out section in all files - in : 100, out : 200"), 1);
  EXPECT_EQ(log_->Count(Level::Warn, L"no in/out section in track"), 1);
}

TEST_F(SmartRenderer, TheProgramIsFoundInEditionSixThenFiveOnlyWhenItsPathIsTrusted) {
  EXPECT_EQ(DetectSmartRenderer(log_.Get()), L"");
  EXPECT_EQ(log_->Count(Level::Info, L"TMPGEnc MPEG Smart Renderer registry entry is not found"), 1);

  const std::wstring program = platform::Utf8ToWide(RecordingProgramPath());
  Register(kEdition5, program);
  EXPECT_EQ(DetectSmartRenderer(log_.Get()), program);
  EXPECT_EQ(log_->Count(Level::Info, L"TMPGEnc Smart Renderer available : " + program), 1);

  // Edition 6 comes first, and a key without a usable program does not fall back to 5.
  Register(kEdition6, std::nullopt);
  EXPECT_EQ(DetectSmartRenderer(log_.Get()), L"");
  EXPECT_EQ(log_->Count(Level::Info, L"application path registry entry is not found"), 1);

  const fs::path writable = folder_.File("writable-renderer");
  fs::copy_file(RecordingProgramPath(), writable);
  // The permissions are replaced, not added to. The copy exists and its owner can run it, yet it
  // is refused because others may write to it.
  fs::permissions(writable, fs::perms::owner_all | fs::perms::others_write);
  Register(kEdition6, platform::WideFromPath(writable));
  EXPECT_EQ(DetectSmartRenderer(log_.Get()), L"");
  EXPECT_EQ(log_->Count(Level::Info, L"execute file is not found"), 1);
  // One for each failed search: no key, a key without App, and the program others can write to.
  EXPECT_EQ(log_->Count(Level::Info, L"TMPGEnc Smart Renderer in not installed"), 3);
}

TEST_F(SmartRenderer, TheHandOffWritesAJobFileOfItsOwnAndStartsTheProgramOnIt) {
  auto player = MakeTimeline({{{0, 300, ScriptedFileReader::Create(L"/rec/a.ts")}}});
  const std::wstring program = platform::Utf8ToWide(RecordingProgramPath());
  for (int round = 0; round < 2; ++round) {
    // The record of the former round would otherwise satisfy the wait at once and hide a second
    // start that failed.
    fs::remove(record_);
    ASSERT_EQ(
        TMSRExportHelper::Export(nullptr, log_.Get(), Temp(), program, player.Get(), {{{10, 20}}}, 0, L"/out/clip.ts"),
        S_OK);
    // The program runs as a process of its own, so its record can appear after Export has
    // returned.
    const auto run = WaitForRecordedRun(record_);
    ASSERT_TRUE(run);
    // The first argument is the program's own path, the second the job file.
    ASSERT_EQ(run->arguments.size(), 2u);
    EXPECT_EQ(run->arguments[0], RecordingProgramPath());
    EXPECT_EQ(fs::path(run->arguments[1]).parent_path(), JobFolder());
    EXPECT_EQ(ReadJobFile(run->arguments[1]).sources, (std::vector<JobSource>{{"/rec/a.ts", 10, 19}}));
  }
  EXPECT_EQ(JobFiles().size(), 2u) << "two hand-offs in one second keep their own job files";
  // The mask drops special mode bits and leaves the nine access bits: full access for the owner,
  // none for group and others.
  EXPECT_EQ(fs::status(JobFolder()).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_TRUE(boxes_.Requests().empty());
}

TEST_F(SmartRenderer, AnUnusableJobFolderOrProgramIsShownAndNothingRuns) {
  auto player = MakeTimeline({{{0, 300, ScriptedFileReader::Create(L"/rec/a.ts")}}});
  fs::create_directories(JobFolder().parent_path());
  // The temporary stream closes at the end of the statement, leaving a plain file where the job
  // folder should be.
  std::ofstream(JobFolder()) << "in the way";
  EXPECT_EQ(TMSRExportHelper::Export(nullptr, log_.Get(), Temp(), platform::Utf8ToWide(RecordingProgramPath()),
                                     player.Get(), {{{10, 20}}}, 0, L"/out/clip.ts"),
            E_FAIL);
  ASSERT_EQ(boxes_.Requests().size(), 1u);
  EXPECT_EQ(boxes_.Requests()[0].text, L"Unable to access the output destination folder");
  EXPECT_EQ(boxes_.Requests()[0].caption, L"Error");
  EXPECT_EQ(log_->Count(Level::Error, L"dest folder is not directory"), 1);

  // With the obstacle gone, the second attempt gets past the folder and fails at starting a
  // program that does not exist.
  fs::remove(JobFolder());
  EXPECT_EQ(TMSRExportHelper::Export(nullptr, log_.Get(), Temp(), platform::WideFromPath(folder_.File("none")),
                                     player.Get(), {{{10, 20}}}, 0, L"/out/clip.ts"),
            E_FAIL);
  ASSERT_EQ(boxes_.Requests().size(), 2u);
  EXPECT_EQ(boxes_.Requests()[1].text, L"Call to TMPGEnc MPEG Smart Renderer failed");
  EXPECT_EQ(boxes_.Requests()[1].style, MB_OK | MB_ICONERROR);
  EXPECT_EQ(log_->Count(Level::Error, L"CreateProcess() failed. err : "), 1);
  EXPECT_FALSE(fs::exists(record_));
}

TEST_F(SmartRenderer, OnlyJobFilesOlderThanADayAreRemovedAtTheNextStart) {
  fs::create_directories(JobFolder());
  // Sets the write time after the temporary stream has closed, since writing would renew it.
  const auto age = [&](const std::string& name, std::chrono::hours hours) {
    const fs::path file = JobFolder() / name;
    std::ofstream(file) << "<TMSR4Input/>";
    fs::last_write_time(file, fs::file_time_type::clock::now() - hours);
  };
  age("JovExTMPGEncMSR-20240101-101010.xml", std::chrono::hours(25));
  age("JovExTMPGEncMSR-20240101-101011-0001.xml", std::chrono::hours(49));
  // Its name carries a date long past, but it was written 23 hours ago and stays: age is taken
  // from the write time, not from the name.
  age("JovExTMPGEncMSR-20240102-101010.xml", std::chrono::hours(23));
  age("other-file.xml", std::chrono::hours(100));
  fs::create_directory(JobFolder() / "JovExTMPGEncMSR-folder.xml");
  DeleteOldSmartRendererJobs(log_.Get(), Temp());
  std::vector<std::string> left;
  for (const fs::path& file : JobFiles()) left.push_back(file.filename().string());
  // Directory iteration has no defined order, so the names are sorted before the comparison.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"JovExTMPGEncMSR-20240102-101010.xml", "JovExTMPGEncMSR-folder.xml",
                                            "other-file.xml"}));
}

}  // namespace
