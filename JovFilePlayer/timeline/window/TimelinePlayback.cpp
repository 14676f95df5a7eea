/*
 * Pure rules behind the timeline's playback commands: speed steps, section choice, jump targets,
 * and the mapping between command ids and view, layout or audio channel choices. The functions
 * hold no state and work on their arguments alone, though the jump period text loads its unit word
 * from the player's string resources. ChannelPairMap and CheckedChannelPairCommand share one bit
 * table, so a map written by the first is recognised by the second.
 */
#include "JovFilePlayer/timeline/window/TimelinePlayback.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "JovFilePlayer/services/resources/PlayerStrings.h"
#include "platform/text/Format.h"

namespace {

constexpr UINT kSecondText = 229;
constexpr UINT kMinuteText = 230;
constexpr UINT kHourText = 231;

constexpr UINT kFirstThreeDCommand = 22970;
constexpr UINT kUnusedThreeDCommand = 22985;
constexpr UINT kLastThreeDCommand = 22990;
constexpr INT kThreeDViews = 5;

// The source bits each pair command routes to outputs 1 and 2.
constexpr BYTE kPairBits[kChannelPairCommands][2] = {{0x01, 0x02}, {0x04, 0x08}, {0x10, 0x20}, {0x40, 0x80}};

}  // namespace

// With the rewind list, 401 steps forward to 400 and back to 402, while 403 stays at 403 going
// back.
INT SteppedSpeed(std::span<const INT> list, INT start, INT current, bool forward) {
  const auto found = std::find(list.begin(), list.end(), current);
  if (found == list.end()) return start;
  if (forward) return std::next(found) == list.end() ? *found : *std::next(found);
  return found == list.begin() ? *found : *std::prev(found);
}

std::optional<std::pair<INT, INT>> SectionAt(const std::vector<std::pair<INT, INT>>& ranges, INT frame) {
  // An unset IN of -1 holds all frames from 0 up to OUT. An unset OUT of -1 holds no frame, so
  // such a range can win only by the distance below.
  for (const auto& range : ranges)
    if (range.first <= frame && frame < range.second) return range;
  std::optional<std::pair<INT, INT>> nearest;
  INT64 best = std::numeric_limits<INT64>::max();
  for (const auto& [in, out] : ranges) {
    INT64 distance = std::numeric_limits<INT64>::max();
    if (in != -1 && in > frame) distance = static_cast<INT64>(in) - frame;
    // OUT is exclusive, so a frame equal to OUT is already 1 away. For frame 22, the range 10-20
    // gives 22 - 20 + 1 = 3 and the range 25-30 gives 25 - 22 = 3; the strict comparison below
    // keeps the first. A range with both ends unset stays at the maximum and is never chosen.
    if (out != -1 && out <= frame) distance = std::min(distance, static_cast<INT64>(frame) - out + 1);
    if (distance < best) {
      best = distance;
      nearest = std::make_pair(in, out);
    }
  }
  return nearest;
}

INT JumpFrames(INT seconds, double frameRate) {
  const double frames = std::round(static_cast<double>(seconds) * frameRate);
  // The clamp comes before the cast, because casting a double beyond INT range is undefined. Ten
  // seconds at 29.97 give 299.7, rounded to 300.
  return static_cast<INT>(std::clamp(frames, 0.0, static_cast<double>(std::numeric_limits<INT>::max())));
}

INT JumpBackwardTarget(INT cursor, INT frames) { return frames < cursor ? cursor - frames : 0; }

INT JumpForwardTarget(INT cursor, INT frames, INT length) {
  // The subtraction runs in 64 bits so that it cannot overflow, and the sum is formed only when it
  // stays below the last frame. With length 100 and a jump of 30, cursor 68 goes to 98 and cursor
  // 69 to 99.
  return static_cast<INT64>(cursor) < static_cast<INT64>(length) - frames - 1 ? cursor + frames : length - 1;
}

std::wstring JumpPeriodText(INT seconds) {
  if (seconds < 60) return platform::FormatWide(L"%d %s", seconds, LoadPlayerString(kSecondText).c_str());
  if (seconds < 3600) return platform::FormatWide(L"%d %s", seconds / 60, LoadPlayerString(kMinuteText).c_str());
  return platform::FormatWide(L"%d %s", seconds / 3600, LoadPlayerString(kHourText).c_str());
}

std::optional<std::pair<INT, INT>> ThreeDViewOfCommand(UINT command) {
  if (command < kFirstThreeDCommand || command > kLastThreeDCommand || command == kUnusedThreeDCommand)
    return std::nullopt;
  // Track 3 starts one past the unused id.
  const INT index = static_cast<INT>(command - kFirstThreeDCommand) - (command > kUnusedThreeDCommand ? 1 : 0);
  // Five views per track: 22984 has index 14 and gives track 2, view 4; 22986 has index 15 and
  // gives track 3, view 0.
  return std::make_pair(index / kThreeDViews, index % kThreeDViews);
}

UINT LayoutCommandOf(INT layoutCode) {
  if (layoutCode == 0x10000000) return 343;
  if (layoutCode >= 0 && layoutCode <= 3) return 344;
  if (layoutCode >= 16 && layoutCode <= 19) return 345;
  if (layoutCode >= 32 && layoutCode <= 35) return 346;
  return 0;
}

AUDIO_CHANNEL_MAP ChannelPairMap(AUDIO_CHANNEL_MAP map, UINT command) {
  const UINT pair = command - kFirstChannelPairCommand;
  // The unsigned subtraction wraps for ids below the first command, so this one test rejects both
  // sides and returns the map unchanged.
  if (pair >= static_cast<UINT>(kChannelPairCommands)) return map;
  map.mode = 1;
  std::memset(map.sourceBits, 0, sizeof(map.sourceBits));
  map.sourceBits[0] = kPairBits[pair][0];
  map.sourceBits[1] = kPairBits[pair][1];
  return map;
}

UINT CheckedChannelPairCommand(const AUDIO_CHANNEL_MAP& map) {
  // Mode 0 is decided before the bits are looked at, so their content does not matter then.
  if (map.mode == 0) return kFirstChannelPairCommand;
  for (INT output = 2; output < AUDIO_CHANNEL_MAP_OUTPUTS; ++output)
    if (map.sourceBits[output] != 0) return 0;
  for (INT pair = 0; pair < kChannelPairCommands; ++pair)
    if (map.sourceBits[0] == kPairBits[pair][0] && map.sourceBits[1] == kPairBits[pair][1])
      return kFirstChannelPairCommand + static_cast<UINT>(pair);
  return 0;
}

INT ChannelPairsOffered(INT channels) {
  // An odd last channel gets no pair of its own: 5 channels offer 2 pairs and 6 offer 3, but a
  // mono file still offers 1.
  if (channels <= 3) return 1;
  if (channels <= 5) return 2;
  if (channels <= 7) return 3;
  return kChannelPairCommands;
}
