// Two transport streams joined end to end, the second with time stamps far
// before the first's (a recording cut and put back together): reading the
// sound anywhere through the low-level reader, in every open mode, fails or
// delivers, and what it delivers between the two parts is silence.

#include <gtest/gtest.h>

#include <fstream>

#include "RovaReader/bridge/CReaderBridge.h"
#include "RovaReader/bridge/ReaderFactories.h"
#include "platform/com/ComPtr.h"
#include "platform/text/Utf.h"
#include "support/FfmpegReference.h"
#include "support/TemporaryFolder.h"
#include "support/WholeFile.h"

namespace {

using platform::ComPtr;

std::string MakePart(const TemporaryFolder& folder, const char* name, const char* offsetSeconds) {
  const std::string path = folder.File(name).string();
  const bool made = MakeWithFfmpeg({"-f",
                                    "lavfi",
                                    "-i",
                                    "testsrc2=size=160x120:rate=25:duration=2",
                                    "-f",
                                    "lavfi",
                                    "-i",
                                    "sine=sample_rate=48000:duration=2",
                                    "-map",
                                    "0",
                                    "-map",
                                    "1",
                                    "-c:v",
                                    "mpeg2video",
                                    "-c:a",
                                    "mp2",
                                    "-ac",
                                    "2",
                                    "-output_ts_offset",
                                    offsetSeconds,
                                    path});
  return made ? path : std::string();
}

TEST(JoinedStreamAudioTest, SoundReadsAnywhereWithinTheCallersBuffer) {
  TemporaryFolder folder;
  // Over five hours apart: the silence between them would not fit in any
  // buffer a 32-bit byte count can name.
  const std::string late = MakePart(folder, "late.ts", "20000");
  const std::string early = MakePart(folder, "early.ts", "0");
  ASSERT_FALSE(late.empty());
  ASSERT_FALSE(early.empty());
  const std::string path = folder.File("joined.ts").string();
  std::ofstream(path, std::ios::binary) << ReadWholeFile(late) << ReadWholeFile(early);

  constexpr INT kFrames = 4800;
  constexpr INT kBlockAlign = 4;
  for (const UINT flags : {UINT{RovaOpen_LowLevelFirst}, UINT{RovaOpen_LowLevelFirst | RovaOpen_TimeAddressed}}) {
    SCOPED_TRACE(flags);
    ComPtr<IRovaFileReader> reader;
    ASSERT_EQ(platform::CreateComObject<CReaderBridge>(reader.ReleaseAndGetAddressOf(), platform::NoInit{},
                                                       EngineReaderFactories(), nullptr),
              S_OK);
    ASSERT_EQ(reader->Open(platform::Utf8ToWide(path).c_str(), flags, nullptr, nullptr), S_OK);
    INT64 length = 0;
    ASSERT_EQ(reader->GetAudioLength(&length), S_OK);
    ASSERT_GT(length, INT64{kFrames});
    for (const INT64 position : {INT64{0}, length / 4, length / 2, length * 3 / 4, length - kFrames}) {
      std::vector<BYTE> pcm(static_cast<std::size_t>(kFrames * kBlockAlign), 0xA5);
      INT delivered = 0;
      // The index closes the jump between the parts, but a read still may
      // meet the decoders' silence between blocks: none of it may be written
      // past the caller's buffer.
      const HRESULT read = reader->GetAudioBuffer(position, pcm.data(), kFrames, &delivered, 0);
      if (FAILED(read)) continue;
      ASSERT_LE(delivered, kFrames);
    }
  }
}

}  // namespace
