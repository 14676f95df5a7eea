// A transport stream whose only audio cannot be decoded for lack of the
// AC-3 decoder module: the run fails with the audio path's code instead of
// writing the video alone. The module lies in the program folder, so the
// run is made by a copy of this program in a folder without it.

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "EngineRun.h"
#include "TeskRemuxer/mpeg2source/CMp2FileSourceEngine.h"
#include "paxmp4/RemuxedUnits.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "platform/win/Module.h"
#include "support/RecordingTeskLogger.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

constexpr const char* kSourceVariable = "REMUX_TEST_AC3_SOURCE";
constexpr INT64 kSecond = 27'000'000;

// Run by the copy only.
TEST(UndecodableAudioTest, DISABLED_RunWithoutTheDecoderModule) {
  const char* source = std::getenv(kSourceVariable);
  ASSERT_NE(source, nullptr);
  ASSERT_FALSE(std::filesystem::exists(platform::ModulePath(L"mc_dec_dd.dll")));
  const TemporaryFolder folder;
  auto logger = RecordingTeskLogger::Create();
  RemuxEngineSettings settings;
  settings.logger = ComPtr<ITeskLogger>(logger.Get());
  settings.sourcePath = platform::Utf8ToWide(source);
  settings.outputPath = platform::WideFromPath(folder.File("out.mp4"));
  settings.mp4Param = std::make_shared<TeskMp4ContainerParam>();
  settings.in = 1 * kSecond;
  settings.out = 2 * kSecond;
  ComPtr<ITeskFileRemuxerEngine> engine;
  ASSERT_EQ(CreateMp2FileSourceEngine(settings, engine.ReleaseAndGetAddressOf()), S_OK);
  StatusRecorder recorder;
  recorder.Attach(engine.Get());
  ASSERT_EQ(engine->Start(), S_OK);
  ASSERT_TRUE(WaitForEnd(engine.Get()));
  EXPECT_EQ(engine->GetState(), TeskRemuxerEngineState_Error);
  const auto statuses = recorder.Statuses();
  ASSERT_FALSE(statuses.empty());
  EXPECT_EQ(statuses.back().status, static_cast<DWORD>(TeskRemuxerEngineStatus_RemuxErrorStop));
  EXPECT_EQ(statuses.back().value, TESK_REMUX_E_AUDIO_DECODE);
  EXPECT_TRUE(logger->Contains(RecordingTeskLogger::Level::Warn, L"AC3 codec is not installed. cannot be decode"));
  for (const std::wstring& file : OutputFiles(engine.Get()))
    EXPECT_EQ(std::filesystem::file_size(platform::PathFromWide(file)), 0u) << "nothing written";
}

TEST(UndecodableAudioTest, Ac3WithoutItsDecoderFailsTheRun) {
  const TemporaryFolder folder;
  const std::string source = folder.File("h264-ac3.ts").string();
  ASSERT_TRUE(RunFfmpegQuietly({"-f", "lavfi", "-i", "testsrc2=duration=4:size=320x240:rate=25", "-f", "lavfi", "-i",
                                "sine=frequency=440:duration=4:sample_rate=48000", "-c:v", "libx264", "-preset",
                                "veryfast", "-c:a", "ac3", "-f", "mpegts", source}));
  // The program's copy, with every module of its folder but the decoder.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
  const std::filesystem::path copy = folder.File(program.filename().string());
  std::filesystem::copy_file(program, copy);
  for (const auto& entry : std::filesystem::directory_iterator(program.parent_path()))
    if (entry.path().extension() == ".so" && entry.path().filename() != "mc_dec_dd.so")
      std::filesystem::create_symlink(entry.path(), folder.Path() / entry.path().filename());
  ASSERT_EQ(::setenv(kSourceVariable, source.c_str(), 1), 0);
  const ProgramResult run = RunProgram({copy.string(), "--gtest_also_run_disabled_tests",
                                        "--gtest_filter=UndecodableAudioTest.DISABLED_RunWithoutTheDecoderModule"});
  ::unsetenv(kSourceVariable);
  EXPECT_EQ(run.exitCode, 0) << run.output << run.errors;
  EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
}

}  // namespace
