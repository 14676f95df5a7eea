// How a remuxed MP4 begins: its first picture is shown at the start of the
// file, with no empty edit in front of the tracks; a track that starts
// later than the other keeps only that difference.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "EngineRun.h"
#include "MediaProbe.h"
#include "TeskRemuxer/mpeg2source/CMp2FileSourceEngine.h"
#include "paxmp4/RemuxedUnits.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "support/RecordingTeskLogger.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// Remuxes one transport stream four ways, with either multiplexer and with or without an IN point,
// and checks how each MP4 begins. FindEdits walks the boxes of the file itself and collects the
// edit list of every track, which shows whether a track starts with an empty edit. ffprobe then
// gives the times at which a player would show the first picture and start the sound. The two
// views belong together: the edits say how the start was written, the times what comes of it.
constexpr INT64 kSecond = 27'000'000;

// The caller must make sure that size bytes, at most 8, exist from at on. The bytes 00 00 01 00
// give 256. Without the cast to an unsigned byte, one of 0x80 or more could be extended by its
// sign and overwrite the bytes before it with ones.
std::uint64_t BigEndian(const std::string& bytes, std::size_t at, int size) {
  std::uint64_t value = 0;
  for (int i = 0; i < size; ++i)
    value = value << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

struct Edit {
  std::uint64_t duration;  // movie time scale
  std::int64_t mediaTime;  // track time scale, -1 for an empty edit
};

// The edits of every track's edit list, track by track, from the boxes
// between begin and end.
void FindEdits(const std::string& file, std::size_t begin, std::size_t end, std::vector<std::vector<Edit>>& tracks) {
  for (std::size_t at = begin; at + 8 <= end;) {
    std::uint64_t size = BigEndian(file, at, 4);
    const std::string type = file.substr(at + 4, 4);
    std::size_t header = 8;
    // A size of 1 says that the real size follows the type as 64 bits, which makes the header 16
    // bytes long instead of 8.
    if (size == 1) {
      size = BigEndian(file, at + 8, 8);
      header = 16;
    }
    // A size smaller than the header, 0 among them, would keep the loop in place or set it inside
    // the same box. The walk of this level ends there, and the edits found so far are kept.
    if (size < header || at + size > end) return;
    if (type == "moov" || type == "edts") FindEdits(file, at + header, at + size, tracks);
    if (type == "trak") {
      // Added before going down, so an edit list found inside goes to this track through
      // tracks.back(). A track without an edit list keeps an empty entry, and the number of
      // entries is the number of tracks.
      tracks.emplace_back();
      FindEdits(file, at + header, at + size, tracks);
    }
    if (type == "elst" && !tracks.empty()) {
      // The first byte of the content is the version: 1 means 64-bit fields, otherwise they have
      // 32. Three bytes of flags follow, then the count at 4 and the first entry at 8.
      const bool wide = file[at + header] == 1;
      const std::uint64_t count = BigEndian(file, at + header + 4, 4);
      std::size_t entry = at + header + 8;
      for (std::uint64_t i = 0; i < count; ++i) {
        const int field = wide ? 8 : 4;
        const std::uint64_t media = BigEndian(file, entry + static_cast<std::size_t>(field), field);
        // A 32-bit media time goes through int32_t so that FF FF FF FF becomes -1; taken as it
        // stands it would be 4294967295 and the empty edit would go unnoticed.
        tracks.back().push_back({BigEndian(file, entry, field),
                                 wide ? static_cast<std::int64_t>(media) : static_cast<std::int32_t>(media)});
        // Two fields and a four-byte rate: 12 bytes for an entry with 32-bit fields, 20 with
        // 64-bit ones.
        entry += static_cast<std::size_t>(field) * 2 + 4;
      }
    }
    at += size;
  }
}

TEST(EditListTest, RemuxedMp4ShowsItsFirstPictureAtTheStart) {
  const TemporaryFolder folder;
  const std::string source = folder.File("source.ts").string();
  ASSERT_TRUE(RunFfmpegQuietly({"-f",   "lavfi",   "-i",      "testsrc2=duration=5:size=320x240:rate=25",
                                "-f",   "lavfi",   "-i",      "sine=frequency=440:duration=5:sample_rate=48000",
                                "-c:v", "libx264", "-preset", "veryfast",
                                "-bf",  "2",       "-g",      "25",
                                "-c:a", "aac",     "-f",      "mpegts",
                                source}));
  struct Case {
    const char* name;
    INT multiplexerType;
    INT64 in;
  };
  // An IN of -1 takes the whole file; 2 * kSecond is 54,000,000 units. Each name also becomes the
  // output's file name, so the names must differ.
  const Case cases[] = {
      {"library, whole file", 1, -1},
      {"library, from IN", 1, 2 * kSecond},
      {"codec sdk, whole file", 0, -1},
      {"codec sdk, from IN", 0, 2 * kSecond},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    auto logger = RecordingTeskLogger::Create();
    RemuxEngineSettings settings;
    settings.logger = ComPtr<ITeskLogger>(logger.Get());
    settings.sourcePath = platform::Utf8ToWide(source);
    settings.outputPath = platform::WideFromPath(folder.File(std::string(test.name) + ".mp4"));
    auto mp4 = std::make_shared<TeskMp4ContainerParam>();
    mp4->MultiplexerType = test.multiplexerType;
    settings.mp4Param = mp4;
    settings.in = test.in;
    ComPtr<ITeskFileRemuxerEngine> engine;
    ASSERT_EQ(CreateMp2FileSourceEngine(settings, engine.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(engine->Start(), S_OK);
    ASSERT_TRUE(WaitForEnd(engine.Get()));
    ASSERT_EQ(engine->GetState(), TeskRemuxerEngineState_Done);
    const auto files = OutputFiles(engine.Get());
    ASSERT_EQ(files.size(), 1u);
    const std::string output = platform::WideToUtf8(files[0]);

    const std::string bytes = ReadAll(output);
    std::vector<std::vector<Edit>> tracks;
    FindEdits(bytes, 0, bytes.size(), tracks);
    ASSERT_EQ(tracks.size(), 2u);
    std::size_t emptyEdits = 0;
    for (const auto& edits : tracks)
      for (const Edit& edit : edits) emptyEdits += edit.mediaTime == -1 ? 1 : 0;
    // Two empty edits would mean that both tracks wait and the file opens with nothing to show or
    // hear.
    EXPECT_LE(emptyEdits, 1u) << "only a track that starts later than the other waits";
    // The frames come in the order they are shown. At 25 pictures a second each lasts 0.04
    // seconds, so the limit of 0.1 lets the first one wait for two pictures (0.08) but not for
    // three (0.12).
    const std::vector<std::string> shown = Lines(Probe(output, "v", "frame=best_effort_timestamp_time"));
    ASSERT_FALSE(shown.empty());
    // A picture shown after one coded later may wait for it, but no longer.
    EXPECT_LT(std::stod(shown.front()), 0.1) << "the first picture is shown at the start";
    const double audioStart = std::stod(Probe(output, "a", "stream=start_time"));
    EXPECT_LT(audioStart, 0.1) << "the audio begins with the pictures";
  }
}

}  // namespace
