// The server as the encode exporter meets it: loaded by file name from the
// program folder, its class factory and the composite chosen by interface,
// unloading, loading again, and registration.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "EncodeTestMedia.h"
#include "RovaTool.h"
#include "TeskEncEngine.h"
#include "TeskSourceStream.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ServerClient.h"
#include "platform/text/Path.h"
#include "support/LoadedServerTest.h"
#include "support/RunProgram.h"
#include "support/ServerRegistration.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// Only has to differ from CLSID_TeskEncoderEngine. It is asked for with a valid factory interface,
// so the class alone is the reason for the refusal.
constexpr CLSID kOtherClass = platform::MakeGuid("BB8594BD-7A91-4CF4-A28E-523A639CAFF7");

class EngineServerTest : public LoadedServerTest {
 protected:
  EngineServerTest() : LoadedServerTest(L"TeskEncEngine.dll", CLSID_TeskEncoderEngine) {}
};

TEST_F(EngineServerTest, GivesItsFactoryOnlyForItsClassAndTheFactoryInterfaces) {
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(getClassObject_(kOtherClass, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
  // The reverse case: the right class, but an interface that belongs to a composite and not to the
  // factory. Composites come from CreateInstance only.
  EXPECT_EQ(getClassObject_(CLSID_TeskEncoderEngine, IID_ITeskHevcAacMp4Encoder, &out), E_NOINTERFACE);
  EXPECT_EQ(canUnloadNow_(), S_OK) << "a factory refused for its interface is destroyed";
  ComPtr<IUnknown> unknown;
  EXPECT_EQ(getClassObject_(CLSID_TeskEncoderEngine, platform::IidOf<IUnknown>(), unknown.ReleaseAndGetVoidAddress()),
            S_OK);
}

// Every row of the table makes the composite of its interface, which
// answers that interface and IUnknown and no other composite's.
TEST_F(EngineServerTest, TheInterfaceAskedForChoosesTheComposite) {
  const IID rows[] = {
      IID_ITeskHevcAacMp4Encoder, IID_ITeskHevcAacMptsEncoder,   IID_ITeskAvcAacMp4Encoder,
      IID_ITeskAvcAacMptsEncoder, IID_ITeskAv1AacMp4Encoder,     IID_ITeskM2vAacMptsEncoder,
      IID_ITeskM2vMpaM2psEncoder, IID_ITeskVp9OpusWebmEncoder,   IID_ITeskMJpegPcmAviEncoder,
      IID_ITeskVfwPcmAviEncoder,  IID_ITeskWmvEncoder,           IID_ITeskAacM4aEncoder,
      IID_ITeskPcmWaveEncoder,    IID_ITeskSequenceStillEncoder,
  };
  auto factory = Factory();
  ASSERT_TRUE(factory);
  for (std::size_t row = 0; row < std::size(rows); ++row) {
    SCOPED_TRACE(row + 1);
    ComPtr<IUnknown> composite;
    ASSERT_EQ(factory->CreateInstance(nullptr, rows[row], composite.ReleaseAndGetVoidAddress()), S_OK);
    // Asks each of the 14 composites for all 14 interfaces: 196 queries, of which just the 14 with
    // other == row may succeed. Table numbers in the messages count from 1.
    for (std::size_t other = 0; other < std::size(rows); ++other) {
      ComPtr<IUnknown> face;
      EXPECT_EQ(composite->QueryInterface(rows[other], face.ReleaseAndGetVoidAddress()),
                other == row ? S_OK : E_NOINTERFACE)
          << other + 1;
    }
  }
  // Asked for plain IUnknown, the factory has no interface to choose by and makes the composite of
  // the first row, HEVC with AAC in MP4.
  ComPtr<IUnknown> unknown;
  ASSERT_EQ(factory->CreateInstance(nullptr, platform::IidOf<IUnknown>(), unknown.ReleaseAndGetVoidAddress()), S_OK);
  ComPtr<IUnknown> hevc;
  EXPECT_EQ(unknown->QueryInterface(IID_ITeskHevcAacMp4Encoder, hevc.ReleaseAndGetVoidAddress()), S_OK);

  // The encode operator is refused here because it comes from a composite's PrepareEncode, as in
  // RunWaveJob.
  for (const IID& notAComposite : {IID_ITeskEncOpeartor, IID_ITeskSourceStream, IID_IClassFactory}) {
    // Starts as a non-null marker, so the null check below proves that the failing call cleared
    // the pointer.
    void* out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(factory->CreateInstance(nullptr, notAComposite, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
  }
  void* out = nullptr;
  // Any non-null outer object must be refused, even with an interface the factory does serve. The
  // factory stands in as the outer object since nothing gets built around it.
  EXPECT_EQ(factory->CreateInstance(factory.Get(), IID_ITeskAvcAacMp4Encoder, &out), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(out, nullptr);
}

// Composites keep the server loaded as factories and locks do: an encode
// thread runs the server's code.
TEST_F(EngineServerTest, CanUnloadNowFollowsFactoriesLocksAndComposites) {
  EXPECT_EQ(canUnloadNow_(), S_OK);
  auto factory = Factory();
  EXPECT_EQ(canUnloadNow_(), S_FALSE) << "a live factory";
  // Were the count to drop to -1 here, the lock and unlock further down would bring it back to -1
  // and not to 0.
  ASSERT_EQ(factory->LockServer(FALSE), S_OK) << "an unlock at 0 stays at 0";
  ComPtr<ITeskPcmWaveEncoder> wave;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_ITeskPcmWaveEncoder, wave.ReleaseAndGetVoidAddress()), S_OK);
  ASSERT_EQ(factory->LockServer(TRUE), S_OK);
  factory = nullptr;
  EXPECT_EQ(canUnloadNow_(), S_FALSE) << "a lock and a composite";
  // The lock outlives the factory that took it, so a second factory can undo it. It is released at
  // once, which leaves the composite as the one thing that keeps the server loaded.
  auto unlocker = Factory();
  ASSERT_EQ(unlocker->LockServer(FALSE), S_OK);
  unlocker = nullptr;
  EXPECT_EQ(canUnloadNow_(), S_FALSE) << "the composite alone";
  wave = nullptr;
  EXPECT_EQ(canUnloadNow_(), S_OK);
}

// A 2 s PCM job in WAVE through a client that loads the server by name.
void RunWaveJob(const std::filesystem::path& file) {
  // Declared first and so destroyed last: the composite and the operator are released before the
  // client goes. A failed ASSERT leaves only this helper, and the caller still runs its probe on
  // the file.
  platform::ServerClient client(L"TeskEncEngine.dll", CLSID_TeskEncoderEngine);
  ASSERT_EQ(client.Load(), S_OK);
  ComPtr<ITeskPcmWaveEncoder> wave;
  ASSERT_EQ(client.CreateInstance(wave.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(wave->SetAudioEncodeParam(PcmFormat(2).Get()), S_OK);
  TeskWaveContainerParam container;
  ASSERT_EQ(wave->SetContainerParam(platform::WideFromPath(file).c_str(), 1, &container), S_OK);
  ComPtr<ITeskEncOpeartor> encoder;
  ASSERT_EQ(wave->PrepareEncode(encoder.ReleaseAndGetAddressOf()), S_OK);
  // The operator has to carry the job by itself: the composite that prepared it is gone before the
  // encode starts.
  wave = nullptr;
  ASSERT_EQ(encoder->StartEncode(), S_OK);
  // A tenth of a second: 48000 samples per second at 4 bytes for two 16-bit channels is 192000
  // bytes, so a block has 19200.
  std::vector<BYTE> block(48000 * 4 / 10);
  for (std::size_t i = 0; i < block.size() / 2; ++i) {
    const auto value = static_cast<std::int16_t>(5000 * std::sin(static_cast<double>(i) / 10));
    block[i * 2] = static_cast<BYTE>(value & 0xFF);
    block[i * 2 + 1] = static_cast<BYTE>((value >> 8) & 0xFF);
  }
  // Twenty blocks of 0.1 s give the 2.000000 s the probe expects. A change to the block size or to
  // this count changes that text too.
  for (int i = 0; i < 20; ++i)
    ASSERT_EQ(encoder->SetAudioBuffer(block.data(), static_cast<UINT>(block.size()), TESK_SOURCE_NO_TIMEOUT), S_OK);
  ASSERT_EQ(encoder->StopEncode(), S_OK);
}

// A plain TEST without the fixture, so the client inside RunWaveJob is the only one this test
// makes. It is gone when the helper returns, and the second turn starts with a new one.
TEST(EngineServerReload, AfterTheLastObjectGoesASecondClientLoadsAgainAndRunsAJob) {
  TemporaryFolder folder;
  for (const char* name : {"first.wav", "second.wav"}) {
    SCOPED_TRACE(name);
    RunWaveJob(folder.File(name));
    const ProgramResult probe = RunProgram({"ffprobe", "-v", "error", "-show_entries", "stream=codec_name,duration",
                                            "-of", "csv=p=0", folder.File(name).string()});
    EXPECT_EQ(probe.exitCode, 0) << probe.errors;
    EXPECT_EQ(probe.output, "pcm_s16le,2.000000\n");
  }
}

TEST(EngineServerRegistration, RegisterWritesTheClassAndUnregisterTakesItAway) {
  ExpectServerRegistersItsClass(L"TeskEncEngine.dll", CLSID_TeskEncoderEngine,
                                L"Halden System Paloma Tevro Encoder Engine");
}

}  // namespace
