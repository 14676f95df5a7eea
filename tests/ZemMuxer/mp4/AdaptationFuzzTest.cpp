/*
 * Feeds randomly damaged stream units to the video adapter, the audio adapter and the H.264
 * picture classifier, to show that they stay inside their input. Each round picks a unit, damages
 * a copy, moves it into an allocation of exactly its size and sends it down the path of its track.
 * Both adapters live through all rounds, so state left by one damaged unit meets the next.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "TransportStreamUnits.h"
#include "ZemMuxer/mp4/AudioSampleAdapter.h"
#include "ZemMuxer/mp4/VideoSampleAdapter.h"
#include "ZemMuxer/utilities/H264FrameType.h"
#include "platform/win/DebugOutput.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// A damaged copy of unit: bytes changed, start codes and sync words
// planted, the end cut.
Bytes Damaged(const Bytes& unit, std::mt19937& random) {
  // At most 512 bytes are copied, which keeps rounds fast. Up to six changes follow, each adding
  // at most 4 bytes, so a result never exceeds 536 bytes.
  Bytes damaged(unit.begin(), unit.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(unit.size(), 512)));
  const int changes = 1 + static_cast<int>(random() % 6);
  // The emptiness check protects the modulo below, since a cut at position 0 leaves nothing to
  // index.
  for (int change = 0; change < changes && !damaged.empty(); ++change) {
    const std::size_t at = random() % damaged.size();
    switch (random() % 5) {
      case 0:
        damaged[at] = static_cast<std::uint8_t>(random());
        break;
      case 1:
        damaged.insert(damaged.begin() + static_cast<std::ptrdiff_t>(at), {0, 0, 1});
        break;
      case 2:
        // An ADTS sync word with two random header bytes. Braced lists are evaluated left to
        // right, so the order of the random draws is fixed.
        damaged.insert(damaged.begin() + static_cast<std::ptrdiff_t>(at),
                       {0xFF, 0xF1, static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random())});
        break;
      case 3:
        // A start code and a NAL header with reference bits 3 and a random type: 0x60 | 7 = 0x67,
        // for example, announces a sequence parameter set.
        damaged.insert(damaged.begin() + static_cast<std::ptrdiff_t>(at),
                       {0, 0, 1, static_cast<std::uint8_t>(0x60 | (random() % 32))});
        break;
      default:
        damaged.resize(at);
        break;
    }
  }
  return damaged;
}

// The units of the generated stream, damaged at a fixed seed, through the
// video and audio adaptation and the picture classifier, each in a buffer
// of exactly its size: the sanitizers catch any read or write outside it.
TEST(AdaptationFuzz, DamagedUnitsStayInsideTheirBytes) {
  const std::vector<StreamUnit>& units = GeneratedTransportStreamUnits();
  ASSERT_FALSE(units.empty()) << "ffmpeg could not make the stream";
  const platform::DebugOutputSink previous = platform::SetDebugOutputSink([](const std::wstring&) {});
  std::mt19937 random(94);
  UMC::VideoSampleAdapter video;
  UMC::AudioSampleAdapter audio;
  ASSERT_EQ(video.Init(384, false), UMC::UMC_OK);
  ASSERT_EQ(audio.Init(UMC::AudioSampleAdapter::kAacStreamType, false), UMC::UMC_OK);
  int converted = 0;
  for (int round = 0; round < 20000; ++round) {
    const StreamUnit& unit = units[random() % units.size()];
    const Bytes damaged = Damaged(unit.data, random);
    // A vector may own spare capacity, where a small overrun would go unnoticed; this allocation
    // ends at the last byte.
    const auto exact = std::make_unique<std::uint8_t[]>(damaged.size());
    std::copy(damaged.begin(), damaged.end(), exact.get());
    UMC::MediaData data;
    data.AttachBuffer(exact.get(), damaged.size());
    data.SetDataSize(damaged.size());
    if (unit.track == UnitTrack::Video) {
      UMC::ClassifyH264Frame({exact.get(), damaged.size()});
      UMC::MediaData* sample = &data;
      if (video.AdjustVideoData(sample) == UMC::UMC_OK) {
        ++converted;
        // Video may grow in conversion, hence the loose bound: 512 bytes may become 11024 at most.
        // Audio below may only shrink.
        ASSERT_LE(sample->DataSize(), damaged.size() * 2 + 10000);
      }
    } else {
      const UMC::Status status = audio.AdjustAudioData(data);
      ASSERT_TRUE(status == UMC::UMC_OK || status == UMC::UMC_ERR_INVALID_PARAMS);
      ASSERT_LE(data.DataSize(), damaged.size());
    }
  }
  platform::SetDebugOutputSink(previous);
  // Guards against a run in which every video unit was refused and the size check never ran.
  EXPECT_GT(converted, 0);
}

}  // namespace
