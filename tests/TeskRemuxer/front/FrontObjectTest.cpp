// The front objects: what each setter keeps and refuses, what reaches the
// engine a prepare call makes, which source engine a remuxer tries first,
// and the generic copier loaded by file name copying a file.

#include <gtest/gtest.h>

#include <cstring>
#include <type_traits>

#include "EngineRun.h"
#include "TeskDBRegisterJobInfo.h"
#include "TeskRemuxer/front/CFileCopiers.h"
#include "TeskRemuxer/front/CFileRemuxer.h"
#include "platform/com/ComObject.h"
#include "platform/com/ServerClient.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "support/RecordingTeskLogger.h"
#include "support/TemporaryFolder.h"

namespace {

using Level = RecordingTeskLogger::Level;
using platform::ComPtr;

// What the fake makers saw, and what they answer.
struct MakerScript {
  std::vector<std::string> tried;
  RemuxEngineSettings seen;
  HRESULT mp4 = E_FAIL;
  HRESULT mediaFoundation = E_FAIL;
  HRESULT mp2 = E_FAIL;
};
MakerScript script;

// A stand-in engine for a maker that succeeds.
class IdleEngine final : public platform::ComObject<ITeskFileRemuxerEngine> {
 public:
  HRESULT SetStatusCallback(TeskRemuxerEngineStatusCallback, void*) noexcept override { return S_OK; }
  HRESULT GetDuration(INT64*) noexcept override { return E_NOTIMPL; }
  HRESULT Start() noexcept override { return S_OK; }
  HRESULT Pause() noexcept override { return S_OK; }
  HRESULT Resume() noexcept override { return S_OK; }
  HRESULT Stop() noexcept override { return S_OK; }
  HRESULT SetSplitSize(INT64) noexcept override { return S_OK; }
  INT GetState() noexcept override { return -1; }
  INT GetResultOutputFileCount() noexcept override { return 0; }
  HRESULT GetResultOutputFilePath(INT, const wchar_t**) noexcept override { return E_INVALIDARG; }
};

HRESULT Answer(const char* name, HRESULT hr, const RemuxEngineSettings& settings, ITeskFileRemuxerEngine** out) {
  script.tried.emplace_back(name);
  script.seen = settings;
  if (FAILED(hr)) return hr;
  return platform::CreateComObject<IdleEngine>(out, platform::NoInit{});
}

constexpr RemuxEngineMakers kFakeMakers{
    [](const RemuxEngineSettings& s, ITeskFileRemuxerEngine** out) { return Answer("mp4", script.mp4, s, out); },
    [](const RemuxEngineSettings& s, ITeskFileRemuxerEngine** out) {
      return Answer("mf", script.mediaFoundation, s, out);
    },
    [](const RemuxEngineSettings& s, ITeskFileRemuxerEngine** out) { return Answer("mp2", script.mp2, s, out); },
};

template <typename Object, typename Maker>
ComPtr<Object> Make(const Maker& maker) {
  return ComPtr<Object>(new Object(maker));
}

class FrontObjectTest : public ::testing::Test {
 protected:
  void SetUp() override { script = MakerScript(); }
  ComPtr<RecordingTeskLogger> logger_ = RecordingTeskLogger::Create();
};

TEST_F(FrontObjectTest, RemuxersChooseTheirFirstEngineByExtension) {
  const struct {
    const char* what;
    bool mp4Remuxer;
    const wchar_t* source;
    INT fileReaderType;
    HRESULT mp4, mf, mp2;
    std::vector<std::string> tried;
    HRESULT expected;
  } cases[] = {
      {"mp4 first", true, L"/in/a.mp4", 0, S_OK, E_FAIL, E_FAIL, {"mp4"}, S_OK},
      {"capital extension", true, L"/in/a.M4V", 0, S_OK, E_FAIL, E_FAIL, {"mp4"}, S_OK},
      {"mov is MP4 for the MP4 remuxer", true, L"/in/a.mov", 0, S_OK, E_FAIL, E_FAIL, {"mp4"}, S_OK},
      {"mov is MPEG-2 for the TS remuxer", false, L"/in/a.mov", 0, E_FAIL, E_FAIL, S_OK, {"mp2"}, S_OK},
      {"Media Foundation for reader type 2", true, L"/in/a.m4a", 2, E_FAIL, S_OK, E_FAIL, {"mf"}, S_OK},
      {"the TS remuxer ignores the reader type", false, L"/in/a.mp4", 2, S_OK, E_FAIL, E_FAIL, {"mp4"}, S_OK},
      {"mp4 failing falls back", true, L"/in/a.mp4", 0, E_FAIL, E_FAIL, S_OK, {"mp4", "mp2"}, S_OK},
      {"other extensions start with MPEG-2", true, L"/in/a.ts", 0, S_OK, E_FAIL, E_FAIL, {"mp2", "mp4"}, S_OK},
      {"a dot in the folder only", true, L"/in/a.mp4/clip", 0, S_OK, E_FAIL, S_OK, {"mp2"}, S_OK},
      {"an undeletable output stops",
       true,
       L"/in/a.mp4",
       0,
       TESK_REMUX_E_DELETE_OUTPUT,
       E_FAIL,
       S_OK,
       {"mp4"},
       TESK_REMUX_E_DELETE_OUTPUT},
      {"the last failure is answered",
       false,
       L"/in/a.m2ts",
       0,
       TESK_REMUX_E_OPEN_SOURCE,
       E_FAIL,
       E_FAIL,
       {"mp2", "mp4"},
       TESK_REMUX_E_OPEN_SOURCE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    script = MakerScript();
    script.mp4 = c.mp4;
    script.mediaFoundation = c.mf;
    script.mp2 = c.mp2;
    TeskMp4ContainerParam mp4Param;
    mp4Param.FileReaderType = c.fileReaderType;
    TeskMptsContainerParam mptsParam;
    ComPtr<ITeskFileRemuxerEngine> engine;
    ITeskFileRemuxerEngine* untouched = reinterpret_cast<ITeskFileRemuxerEngine*>(0x1);
    HRESULT hr = E_UNEXPECTED;
    ITeskFileRemuxerEngine** out = SUCCEEDED(c.expected) ? engine.ReleaseAndGetAddressOf() : &untouched;
    if (c.mp4Remuxer) {
      auto remuxer = Make<CMp4FileRemuxer>(kFakeMakers);
      remuxer->SetSourceFile(c.source, -1, -1);
      remuxer->SetOutputParam(L"/out/a.mp4", 0, &mp4Param);
      hr = remuxer->PrepareFileRemux(out);
    } else {
      auto remuxer = Make<CMptsFileRemuxer>(kFakeMakers);
      remuxer->SetSourceFile(c.source, -1, -1);
      remuxer->SetOutputParam(L"/out/a.m2ts", 0, &mptsParam);
      hr = remuxer->PrepareFileRemux(out);
    }
    EXPECT_EQ(hr, c.expected);
    EXPECT_EQ(script.tried, c.tried);
    if (FAILED(c.expected)) {
      EXPECT_EQ(untouched, reinterpret_cast<ITeskFileRemuxerEngine*>(0x1));
    } else {
      EXPECT_TRUE(engine);
    }
  }
}

TEST_F(FrontObjectTest, TheEngineGetsCopiesOfTheLastValuesSet) {
  auto remuxer = Make<CMp4FileRemuxer>(kFakeMakers);
  ASSERT_EQ(remuxer->SetLogger(logger_.Get()), S_OK);
  ASSERT_EQ(remuxer->SetSourceFile(L"/in/Müller 山田.mp4", 270000000, 540000000), S_OK);
  ASSERT_EQ(remuxer->SetInOutMargin(27000000, 54000000), S_OK);
  EXPECT_EQ(remuxer->SetInOutMargin(-1, 0), E_INVALIDARG);
  EXPECT_EQ(remuxer->SetInOutMargin(0, -1), E_INVALIDARG);
  ASSERT_EQ(remuxer->SetAudioLevel(-35), S_OK);
  // The map a job description holds is the one the remuxer takes.
  static_assert(std::is_same_v<decltype(&ITeskDBRegisterSourceAudioChannelMappingInfo::SetAudioChannelMapping),
                               HRESULT (ITeskDBRegisterSourceAudioChannelMappingInfo::*)(
                                   const RovaAudioChannelMapping*) noexcept>);
  RovaAudioChannelMapping mapping{1, 2, {0x1, 0x6}};
  ASSERT_EQ(remuxer->SetAudioChannelMapping(&mapping), S_OK);
  EXPECT_EQ(remuxer->SetAudioChannelMapping(nullptr), E_POINTER);
  ASSERT_EQ(remuxer->SetIgnoreVideo(1), S_OK);
  ASSERT_EQ(remuxer->SetIgnoreAudio(0), S_OK);
  TeskMp4ContainerParam param;
  param.FileSplitSizeMB = 100;
  std::wcscpy(param.FileExt, L".mp4");
  EXPECT_EQ(remuxer->SetOutputParam(L"/out/a.mp4", 1, nullptr), E_POINTER);
  ASSERT_EQ(remuxer->SetOutputParamWithSequence(L"/out/Müller.mp4", 4, 1, &param), S_OK);
  // Changes after the calls do not reach the engine.
  param.FileSplitSizeMB = 7;
  mapping.channelCount = 8;
  ComPtr<ITeskFileRemuxerEngine> engine;
  script.mp4 = S_OK;
  ASSERT_EQ(remuxer->PrepareFileRemux(engine.ReleaseAndGetAddressOf()), S_OK);
  remuxer = nullptr;
  const RemuxEngineSettings& seen = script.seen;
  EXPECT_EQ(seen.logger.Get(), logger_.Get());
  EXPECT_EQ(seen.sourcePath, L"/in/Müller 山田.mp4");
  EXPECT_EQ(seen.in, 270000000);
  EXPECT_EQ(seen.out, 540000000);
  EXPECT_EQ(seen.inMargin, 27000000) << "a refused margin keeps the earlier ones";
  EXPECT_EQ(seen.outMargin, 54000000);
  EXPECT_EQ(seen.audioLevel, -35);
  ASSERT_TRUE(seen.channelMapping);
  EXPECT_EQ(seen.channelMapping->channelCount, 2);
  EXPECT_EQ(seen.channelMapping->sourceBits[1], 0x6);
  EXPECT_EQ(seen.ignoreVideo, 1);
  EXPECT_EQ(seen.ignoreAudio, 0);
  EXPECT_EQ(seen.outputPath, L"/out/Müller.mp4");
  EXPECT_EQ(seen.sequence, 4);
  EXPECT_EQ(seen.overwrite, 1);
  ASSERT_TRUE(seen.mp4Param);
  EXPECT_EQ(seen.mp4Param->FileSplitSizeMB, 100);
  EXPECT_STREQ(seen.mp4Param->FileExt, L".mp4");
  EXPECT_FALSE(seen.mptsParam);
  EXPECT_EQ(logger_->Texts(Level::Info),
            (std::vector<std::wstring>{L"set source file : Müller 山田.mp4, IN : 270000000, OUT : 540000000",
                                       L"set base output filepath : Müller.mp4, sequence :4, overwrite : 1",
                                       L"prepare file remux : Müller 山田.mp4", L"open mp4 file source engine"}));
}

TEST_F(FrontObjectTest, LoggedAddressesLoseTheirCredentials) {
  auto copier = Make<CMptsFilePartialCopier>(kFakeMakers.mp2Source);
  ASSERT_EQ(copier->SetLogger(logger_.Get()), S_OK);
  ASSERT_EQ(copier->SetSourceFile(L"https://user:secret@media.example/clip.m2ts?token=abc", 0, 1), S_OK);
  for (const std::wstring& line : logger_->Texts(Level::Info)) {
    EXPECT_EQ(line.find(L"secret"), std::wstring::npos) << platform::WideToUtf8(line);
    EXPECT_EQ(line.find(L"token"), std::wstring::npos) << platform::WideToUtf8(line);
  }
}

TEST_F(FrontObjectTest, CopiersTakeNoParameterRecord) {
  const int record = 0;
  auto partial = Make<CMptsFilePartialCopier>(kFakeMakers.mp2Source);
  auto generic = Make<CGenericFileCopier>(kFakeMakers.mp4Source);
  EXPECT_EQ(partial->SetOutputParam(L"/out/a.m2ts", 0, &record), E_INVALIDARG);
  EXPECT_EQ(partial->SetOutputParamWithSequence(L"/out/a.m2ts", 2, 0, &record), E_INVALIDARG);
  EXPECT_EQ(partial->SetInOutMargin(-1, 0), E_INVALIDARG);
  EXPECT_EQ(generic->SetOutputParam(L"/out/a.bin", 0, &record), E_INVALIDARG);
  EXPECT_EQ(generic->SetOutputParamWithSequence(L"/out/a.bin", 2, 0, &record), E_INVALIDARG);
  ASSERT_EQ(generic->SetSourceFile(L"/in/a.bin", 5, 6), S_OK);
  ASSERT_EQ(generic->SetOutputParamWithSequence(L"/out/a.bin", 2, 1, nullptr), S_OK);
  ComPtr<ITeskFileRemuxerEngine> engine;
  script.mp4 = E_OUTOFMEMORY;
  EXPECT_EQ(generic->PrepareFileCopy(engine.ReleaseAndGetAddressOf()), E_OUTOFMEMORY);
  EXPECT_EQ(script.seen.sourcePath, L"/in/a.bin");
  EXPECT_EQ(script.seen.in, -1) << "the generic copier ignores IN and OUT";
  EXPECT_EQ(script.seen.outputPath, L"/out/a.bin");
  EXPECT_EQ(script.seen.sequence, 2);
  EXPECT_EQ(script.seen.overwrite, 1);
}

// The whole way a caller goes: the server by file name, the generic copier,
// its engine, the copy.
TEST_F(FrontObjectTest, TheServersGenericCopierCopiesAFile) {
  TemporaryFolder folder;
  const auto source = folder.File("Müller 山田.mts");
  WriteSourceFile(source, 5 * 65536 + 3);
  platform::ServerClient server(L"TeskRemuxer.dll", CLSID_TeskRemuxer);
  ASSERT_EQ(server.Load(), S_OK);
  ComPtr<ITeskGenericFileCopier> copier;
  ASSERT_EQ(server.CreateInstance(copier.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(copier->SetLogger(logger_.Get()), S_OK);
  ASSERT_EQ(copier->SetSourceFile(platform::WideFromPath(source).c_str(), -1, -1), S_OK);
  ComPtr<ITeskGenericFileCopier2> withSequence;
  ASSERT_EQ(copier.As(withSequence), S_OK);
  const std::wstring base = platform::WideFromPath(folder.File("copies/山田.mts"));
  ASSERT_EQ(withSequence->SetOutputParamWithSequence(base.c_str(), 3, 0, nullptr), S_OK);
  ComPtr<ITeskFileRemuxerEngine> engine;
  ASSERT_EQ(copier->PrepareFileCopy(engine.ReleaseAndGetAddressOf()), S_OK);
  copier = nullptr;
  withSequence = nullptr;
  StatusRecorder recorder;
  recorder.Attach(engine.Get());
  ASSERT_EQ(engine->Start(), S_OK);
  ASSERT_TRUE(WaitForEnd(engine.Get()));
  EXPECT_EQ(engine->GetState(), 3);
  const std::wstring expected = platform::WideFromPath(folder.File("copies/山田-0003.mts"));
  EXPECT_EQ(OutputFiles(engine.Get()), std::vector<std::wstring>{expected});
  EXPECT_EQ(CompareJoined({expected}, source, folder.File("joined")), "");
  engine = nullptr;

  ComPtr<ITeskMp4FileRemuxer> remuxer;
  ASSERT_EQ(server.CreateInstance(remuxer.ReleaseAndGetAddressOf()), S_OK);
  ITeskFileRemuxerEngine* none = nullptr;
  EXPECT_EQ(remuxer->PrepareFileRemux(&none), E_FAIL) << "a remuxer without a source makes no engine";
  EXPECT_EQ(none, nullptr);
}

}  // namespace
