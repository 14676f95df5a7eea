// Mask rectangles put on the readers of a scripted timeline: in order and
// clipped to each reader's picture, readers without a mask control or a
// picture skipped, and a preset of none clearing every reader.

#include <gtest/gtest.h>

#include <climits>

#include "JovFilePlayer/services/maskpreset/MaskApplication.h"
#include "MaskRecordingReader.h"
#include "support/FakeTimeLinePlayer.h"

namespace {

struct Placed {
  INT x, y, width, height;
  // The defaulted equality compares the four numbers in turn, so whole vectors of rectangles can
  // be checked in one EXPECT_EQ.
  friend bool operator==(const Placed&, const Placed&) = default;
};

// Turns the recorded masks into bare geometry, keeping their order. On the way it checks what each
// mask must share: it lasts from frame 0 to INT_MAX and is solid. A mismatch is reported but does
// not stop the collection.
std::vector<Placed> PlacedOf(const MaskRecordingReader& reader) {
  std::vector<Placed> placed;
  for (const MASK_INFO& mask : reader.masks) {
    EXPECT_EQ(mask.startFrame, 0);
    EXPECT_EQ(mask.endFrame, INT_MAX);
    EXPECT_EQ(mask.kind, MASK_KIND_SOLID);
    // The bitwise OR is 0 only when all three colours are 0, so one check covers black.
    EXPECT_EQ(mask.red | mask.green | mask.blue, 0);
    placed.push_back({mask.x, mask.y, mask.width, mask.height});
  }
  return placed;
}

}  // namespace

// The edges are put in order first and clipped afterwards. For {2500, 900, 1900, 1200} the left
// edge becomes 1900 and the right 2500, cut to 1920, which leaves a width of 20; the bottom is cut
// from 1200 to 1080, which leaves a height of 180.
TEST(MaskApplication, RectanglesAreAppliedInOrderAndClippedToThePicture) {
  const struct {
    const char* name;
    RECT rect;
    std::optional<Placed> placed;
  } cases[] = {
      {"as stored", {10, 20, 110, 70}, Placed{10, 20, 100, 50}},
      {"right before left and bottom above top", {110, 70, 10, 20}, Placed{10, 20, 100, 50}},
      {"past the picture", {-30, -40, 2000, 1100}, Placed{0, 0, 1920, 1080}},
      {"reversed and past the far edges", {2500, 900, 1900, 1200}, Placed{1900, 900, 20, 180}},
      {"wholly outside", {1920, 0, 2500, 100}, std::nullopt},
      {"no width", {50, 10, 50, 90}, std::nullopt},
      {"the widest edges", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, Placed{0, 0, 1920, 1080}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<MASK_INFO> mask = MaskOfRect(c.rect, SIZE{1920, 1080});
    // This has to be an ASSERT: once both sides agree, a mask that exists guarantees that c.placed
    // can be dereferenced below.
    ASSERT_EQ(mask.has_value(), c.placed.has_value());
    if (mask) {
      EXPECT_EQ((Placed{mask->x, mask->y, mask->width, mask->height}), *c.placed);
    }
  }
  EXPECT_FALSE(MaskOfRect({0, 0, 10, 10}, SIZE{0, 0})) << "no picture, nothing to mask";
}

TEST(MaskApplication, EveryFileOfEveryTrackTakesItsTracksRectangles) {
  auto player = FakeTimeLinePlayer::Create();
  const auto first = MaskRecordingReader::Create(1920, 1080);
  const auto second = MaskRecordingReader::Create(720, 480);
  const auto unmaskable = MaskRecordingReader::Create(1920, 1080, false);
  const auto sound = MaskRecordingReader::Create(0, 0);
  const auto third = MaskRecordingReader::Create(640, 360);
  player->tracks.resize(3);
  player->tracks[0].files = {{0, 100, 0, platform::ComPtr<IRovaFileReader>(first.Get())},
                             {100, 200, 0, platform::ComPtr<IRovaFileReader>(second.Get())}};
  // This track does have a rectangle, so its readers are passed over for what they lack: one has
  // no mask control, one has a 0x0 picture and the last entry has no reader at all.
  player->tracks[1].files = {{0, 200, 0, platform::ComPtr<IRovaFileReader>(unmaskable.Get())},
                             {200, 300, 0, platform::ComPtr<IRovaFileReader>(sound.Get())},
                             {300, 400, 0, {}}};
  player->tracks[2].files = {{0, 200, 0, platform::ComPtr<IRovaFileReader>(third.Get())}};

  // The lists go by track index: two rectangles for track 0, one for track 1, none for track 2,
  // and one for an index 3 that the player does not have.
  MASK_PREST preset{L"p", {{{{100, 100, 800, 600}, {730, 400, 760, 500}}, {{0, 0, 10, 10}}, {}, {{1, 1, 2, 2}}}}};
  ApplyPresetToTracks(player.Get(), &preset);
  EXPECT_EQ(PlacedOf(*first), (std::vector<Placed>{{100, 100, 700, 500}, {730, 400, 30, 100}}));
  // In a 720x480 picture the right edge 800 is cut to 720 and the bottom 600 to 480, giving
  // 620x380. The second rectangle starts at x 730, beyond the width, and is dropped.
  EXPECT_EQ(PlacedOf(*second), (std::vector<Placed>{{100, 100, 620, 380}}))
      << "clipped to its own picture; the second lies outside it";
  EXPECT_TRUE(sound->masks.empty()) << "no picture to mask";
  EXPECT_EQ(sound->clears, 1);
  EXPECT_TRUE(third->masks.empty()) << "track 2 has no rectangles";
  EXPECT_EQ(third->clears, 1);
  EXPECT_EQ(preset.masks[0][0], (RECT{100, 100, 800, 600})) << "the preset keeps what was stored";

  ApplyPresetToTracks(player.Get(), nullptr);
  for (const auto& reader : {first, second, sound, third}) {
    EXPECT_TRUE(reader->masks.empty());
    // One clear came from each of the two calls, so masks do not pile up when presets are changed.
    EXPECT_EQ(reader->clears, 2);
  }
  EXPECT_EQ(ApplyMasksToReader(unmaskable.Get(), &preset.masks[0]), S_FALSE);
}
