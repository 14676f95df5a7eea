#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "ZemMuxer.h"
#include "instance/InstanceFixture.h"
#include "platform/text/Path.h"
#include "platform/win/Module.h"
#include "support/TemporaryFolder.h"

namespace {

// The library's exports, loaded from the program folder as its callers load it.
struct Exports {
  Exports() {
    if (FAILED(module.Load(L"ZemMuxer.so"))) return;
    open = module.Export<decltype(&ZemMuxerOpen)>("ZemMuxerOpen");
    addVideo = module.Export<decltype(&ZemMuxerAddVideoStream)>("ZemMuxerAddVideoStream");
    addAudio = module.Export<decltype(&ZemMuxerAddAudioStream)>("ZemMuxerAddAudioStream");
    start = module.Export<decltype(&ZemMuxerStart)>("ZemMuxerStart");
    putVideo = module.Export<decltype(&ZemMuxerPutVideoData)>("ZemMuxerPutVideoData");
    putAudio = module.Export<decltype(&ZemMuxerPutAudioData)>("ZemMuxerPutAudioData");
    chapter = module.Export<decltype(&ZemMuxerSetChapter)>("ZemMuxerSetChapter");
    flush = module.Export<decltype(&ZemMuxerFlush)>("ZemMuxerFlush");
    close = module.Export<decltype(&ZemMuxerClose)>("ZemMuxerClose");
  }
  bool Loaded() const { return close != nullptr; }

  platform::Module module;
  decltype(&ZemMuxerOpen) open = nullptr;
  decltype(&ZemMuxerAddVideoStream) addVideo = nullptr;
  decltype(&ZemMuxerAddAudioStream) addAudio = nullptr;
  decltype(&ZemMuxerStart) start = nullptr;
  decltype(&ZemMuxerPutVideoData) putVideo = nullptr;
  decltype(&ZemMuxerPutAudioData) putAudio = nullptr;
  decltype(&ZemMuxerSetChapter) chapter = nullptr;
  decltype(&ZemMuxerFlush) flush = nullptr;
  decltype(&ZemMuxerClose) close = nullptr;
};

tagZemMediaSample Sample(const StreamUnit& unit) {
  const bool video = unit.track == UnitTrack::Video;
  return {sizeof(tagZemMediaSample),
          video ? 0u : 8u,
          std::llround(unit.presentationTime * 90000),
          -1,
          unit.data.data(),
          static_cast<std::int32_t>(unit.data.size()),
          0};
}

class MuxerExports : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(exports.Loaded());
    if (Generated("plain").units.empty()) GTEST_SKIP() << "ffmpeg could not make the stream";
  }
  Exports exports;
  TemporaryFolder folder;
};

TEST_F(MuxerExports, HandlesThatAreNotLiveAreRefused) {
  EXPECT_EQ(exports.close(nullptr), S_FALSE);
  ZemMuxerHandle handle = nullptr;
  EXPECT_EQ(exports.open(&handle, nullptr), E_INVALIDARG);
  EXPECT_EQ(handle, nullptr);
  int stranger = 0;
  EXPECT_EQ(exports.start(&stranger), E_POINTER);
  EXPECT_EQ(exports.flush(&stranger), E_POINTER);
  EXPECT_EQ(exports.close(&stranger), E_POINTER);

  const std::wstring path = platform::WideFromPath(folder.File("handles.mp4"));
  const tagZemSystemStreamInfo info = SystemInfo(path, 0x137, nullptr);
  ASSERT_EQ(exports.open(&handle, &info), S_OK);
  EXPECT_EQ(exports.addVideo(handle, 0, nullptr), E_INVALIDARG);
  EXPECT_EQ(exports.chapter(handle, nullptr), E_INVALIDARG);
  const tagZemVideoStreamInfo video = VideoInfo();
  EXPECT_EQ(exports.addVideo(handle, 0, &video), S_OK);
  EXPECT_EQ(exports.flush(handle), S_OK) << "never started";
  EXPECT_EQ(exports.close(handle), S_OK);
  const tagZemMediaSample sample = Sample(Generated("plain").units.front());
  EXPECT_EQ(exports.putVideo(handle, 0, &sample), E_POINTER) << "closed";
  EXPECT_EQ(exports.close(handle), E_POINTER);
}

TEST_F(MuxerExports, TwoInstancesOnTwoThreadsWriteTwoWholeFiles) {
  const auto& units = Generated("plain").units;
  auto run = [&](const std::string& name, HRESULT& result) {
    const std::wstring path = platform::WideFromPath(folder.File(name));
    const tagZemSystemStreamInfo info = SystemInfo(path, 0x137, nullptr);
    const tagZemVideoStreamInfo video = VideoInfo();
    const tagZemAudioStreamInfo audio = AudioInfo();
    ZemMuxerHandle handle = nullptr;
    result = exports.open(&handle, &info);
    if (result != S_OK) return;
    exports.addVideo(handle, 0, &video);
    exports.addAudio(handle, 0, &audio);
    result = exports.start(handle);
    for (const StreamUnit& unit : units) {
      if (result != S_OK) break;
      const tagZemMediaSample sample = Sample(unit);
      result =
          unit.track == UnitTrack::Video ? exports.putVideo(handle, 0, &sample) : exports.putAudio(handle, 0, &sample);
    }
    if (result == S_OK) result = exports.flush(handle);
    exports.close(handle);
  };
  HRESULT first = E_FAIL;
  HRESULT second = E_FAIL;
  std::thread one(run, "one.mp4", std::ref(first));
  std::thread two(run, "two.mp4", std::ref(second));
  one.join();
  two.join();
  EXPECT_EQ(first, S_OK);
  EXPECT_EQ(second, S_OK);
  for (const char* name : {"one.mp4", "two.mp4"}) {
    EXPECT_EQ(PacketCount(folder.File(name), "v"), static_cast<int>(CountOf(units, UnitTrack::Video))) << name;
    EXPECT_EQ(PacketCount(folder.File(name), "a"), static_cast<int>(CountOf(units, UnitTrack::Audio))) << name;
  }
}

TEST_F(MuxerExports, CloseRacingPutsAndFlushNeverCrashesOrCallsBackAfterwards) {
  const auto& units = Generated("plain").units;
  const std::wstring path = platform::WideFromPath(folder.File("race.mp4"));
  for (int round = 0; round < 1000; ++round) {
    StatusRecorder recorder;
    const tagZemSystemStreamInfo info = SystemInfo(path, 0x137, &recorder);
    const tagZemVideoStreamInfo video = VideoInfo();
    ZemMuxerHandle handle = nullptr;
    ASSERT_EQ(exports.open(&handle, &info), S_OK);
    exports.addVideo(handle, 0, &video);
    ASSERT_EQ(exports.start(handle), S_OK);
    std::atomic<int> unexpected{0};
    std::thread caller([&] {
      for (std::size_t index = 0; index < 12; ++index) {
        if (units[index].track != UnitTrack::Video) continue;
        const tagZemMediaSample sample = Sample(units[index]);
        const HRESULT put = exports.putVideo(handle, 0, &sample);
        if (put != S_OK && put != E_POINTER && put != E_FAIL) ++unexpected;
      }
      const HRESULT flushed = exports.flush(handle);
      if (flushed != S_OK && flushed != E_POINTER) ++unexpected;
    });
    if (round % 2 == 0) std::this_thread::yield();
    EXPECT_EQ(exports.close(handle), S_OK);
    caller.join();
    const std::size_t seen = recorder.Values().size();
    std::this_thread::yield();
    EXPECT_EQ(recorder.Values().size(), seen) << "no callback after the close";
    EXPECT_EQ(unexpected, 0) << "round " << round;
    if (HasFailure()) break;
  }
}

}  // namespace
