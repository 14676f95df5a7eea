/*
 * Gives each output kind its own logger, settings and engine, so no state passes from one run to
 * the next. The check is called after the run has ended but while its engine is still held, so it
 * can ask for state and output files.
 */
#include "EveryOutputKind.h"

#include <gtest/gtest.h>

#include <memory>

#include "EngineRun.h"
#include "TeskRemuxer/mpeg2source/CMp2FileSourceEngine.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"

using platform::ComPtr;

void RemuxIntoEveryKind(const TemporaryFolder& folder, const std::string& source,
                        const std::function<void(ITeskFileRemuxerEngine* engine, RecordingTeskLogger& logger)>& check) {
  struct Case {
    const char* output;
    INT multiplexerType;
  };
  // The 0 beside out.m2ts is never read, since a transport stream takes no multiplexer type.
  for (const Case& test : {Case{"library.mp4", 1}, Case{"sdk.mp4", 0}, Case{"out.m2ts", 0}}) {
    SCOPED_TRACE(test.output);
    auto logger = RecordingTeskLogger::Create();
    RemuxEngineSettings settings;
    settings.logger = ComPtr<ITeskLogger>(logger.Get());
    settings.sourcePath = platform::Utf8ToWide(source);
    // The source's stem keeps runs of several sources in one folder apart: source-3.1.ts gives
    // source-3.1sdk.mp4.
    settings.outputPath =
        platform::WideFromPath(folder.File(platform::PathFromWide(settings.sourcePath).stem().string() + test.output));
    if (std::string(test.output).ends_with(".m2ts")) {
      settings.mptsParam = std::make_shared<TeskMptsContainerParam>();
    } else {
      auto mp4 = std::make_shared<TeskMp4ContainerParam>();
      mp4->MultiplexerType = test.multiplexerType;
      settings.mp4Param = mp4;
    }
    ComPtr<ITeskFileRemuxerEngine> engine;
    ASSERT_EQ(CreateMp2FileSourceEngine(settings, engine.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(engine->Start(), S_OK);
    ASSERT_TRUE(WaitForEnd(engine.Get()));
    check(engine.Get(), *logger.Get());
  }
}
