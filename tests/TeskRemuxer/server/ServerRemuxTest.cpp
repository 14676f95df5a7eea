// A transport stream remuxed through the loaded server's front objects, as
// the encode exporter does it: into MP4 and into a transport stream.

#include <gtest/gtest.h>

#include <string>

#include "EngineRun.h"
#include "TeskRemuxer.h"
#include "paxmp4/RemuxedUnits.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ServerClient.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "platform/win/Module.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

constexpr INT64 kSecond = 27'000'000;

std::string Probe(const std::string& path, const std::string& entries) {
  const ProgramResult result = RunProgram({"ffprobe", "-v", "error", "-show_entries", entries, "-of", "csv=p=0", path});
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  return result.output;
}

TEST(ServerRemuxTest, TheFrontObjectsRemuxATransportStreamIntoMp4AndTransportStream) {
  platform::Module server;
  ASSERT_EQ(server.Load(L"TeskRemuxer.dll"), S_OK);
  const auto getClassObject = server.Export<DllGetClassObjectFunction>("DllGetClassObject");
  ASSERT_NE(getClassObject, nullptr);
  ComPtr<IClassFactory> factory;
  ASSERT_EQ(getClassObject(CLSID_TeskRemuxer, IID_IClassFactory, factory.ReleaseAndGetVoidAddress()), S_OK);

  TemporaryFolder folder;
  const std::string source = folder.File("source.ts").string();
  ASSERT_TRUE(RunFfmpegQuietly({"-f", "lavfi", "-i", "testsrc2=duration=4:size=320x240:rate=25", "-f", "lavfi", "-i",
                                "sine=frequency=440:duration=4:sample_rate=48000", "-c:v", "libx264", "-preset",
                                "ultrafast", "-g", "25", "-c:a", "aac", "-f", "mpegts", source}));
  const std::wstring wideSource = platform::Utf8ToWide(source);

  for (const bool mp4 : {true, false}) {
    SCOPED_TRACE(mp4 ? "MP4" : "transport stream");
    ComPtr<ITeskFileRemuxerEngine> engine;
    const std::wstring output = platform::WideFromPath(folder.File(mp4 ? "out.mp4" : "out.m2ts"));
    if (mp4) {
      ComPtr<ITeskMp4FileRemuxer> remuxer;
      ASSERT_EQ(factory->CreateInstance(nullptr, IID_ITeskMp4FileRemuxer, remuxer.ReleaseAndGetVoidAddress()), S_OK);
      ASSERT_EQ(remuxer->SetSourceFile(wideSource.c_str(), kSecond, 3 * kSecond), S_OK);
      TeskMp4ContainerParam container{};
      ASSERT_EQ(remuxer->SetOutputParam(output.c_str(), 0, &container), S_OK);
      ASSERT_EQ(remuxer->PrepareFileRemux(engine.ReleaseAndGetAddressOf()), S_OK);
    } else {
      ComPtr<ITeskMptsFileRemuxer> remuxer;
      ASSERT_EQ(factory->CreateInstance(nullptr, IID_ITeskMptsFileRemuxer, remuxer.ReleaseAndGetVoidAddress()), S_OK);
      ASSERT_EQ(remuxer->SetSourceFile(wideSource.c_str(), kSecond, 3 * kSecond), S_OK);
      TeskMptsContainerParam container{};
      ASSERT_EQ(remuxer->SetOutputParam(output.c_str(), 0, &container), S_OK);
      ASSERT_EQ(remuxer->PrepareFileRemux(engine.ReleaseAndGetAddressOf()), S_OK);
    }
    ASSERT_TRUE(engine);
    INT64 duration = 0;
    EXPECT_EQ(engine->GetDuration(&duration), S_OK);
    EXPECT_NEAR(static_cast<double>(duration) / kSecond, 4.0, 0.2);
    ASSERT_EQ(engine->Start(), S_OK);
    ASSERT_TRUE(WaitForEnd(engine.Get()));
    ASSERT_EQ(engine->GetState(), TeskRemuxerEngineState_Done);
    const auto files = OutputFiles(engine.Get());
    ASSERT_EQ(files.size(), 1u);
    const std::string written = platform::WideToUtf8(files[0]);
    EXPECT_NE(Probe(written, "format=format_name").find(mp4 ? "mp4" : "mpegts"), std::string::npos);
    // OUT - IN, plus at most a group of pictures before IN and a second past OUT.
    const double seconds = std::stod(Probe(written, "format=duration"));
    EXPECT_GE(seconds, 1.9);
    EXPECT_LE(seconds, 4.1);
  }
}

}  // namespace
