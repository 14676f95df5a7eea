#pragma once
// The rules of the timeline's playback commands apart from the window: the
// speed steps, the section a "current IN/OUT section" command plays, the
// jumps, the speed slider's codes, the jump periods, the 3D view and
// preview layout commands, and the audio channel commands.

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "RovaReaderControls.h"
#include "platform/win/Types.h"

// The speed lists of the step commands, slowest reverse to fastest forward.
inline constexpr INT kRewindSpeeds[] = {403, 402, 401, 400, 450};
inline constexpr INT kFastForwardSpeeds[] = {250, 200, 201, 202, 203};
inline constexpr INT kShuttleSpeeds[] = {403, 402, 401, 400, 450, 2, 1, 250, 200, 201, 202, 203};
inline constexpr INT kJogSpeeds[] = {403, 402, 401, 400, 450, 2,   300, 301, 302, 303,
                                     103, 102, 101, 100, 1,   250, 200, 201, 202, 203};

// The code a speed step plays at. current is the player's code while it
// plays, else -1: a code outside the list starts at start, one inside moves
// one entry back or forward, held at the ends.
INT SteppedSpeed(std::span<const INT> list, INT start, INT current, bool forward);

// The speed slider's positions, left to right; -1 is the neutral centre.
inline constexpr INT kSpeedSliderCodes[] = {403, 402, 401, 400, 450, 2,   300, 301, 302, 303, -1,
                                            103, 102, 101, 100, 1,   250, 200, 201, 202, 203};
inline constexpr int kSpeedSliderCentre = 10;

// The range of a track (IN, OUT; -1 unset) played for a frame: the first
// holding it, else the nearest by its IN ahead or its OUT at or before it;
// the earlier range on a tie. None for an empty list.
std::optional<std::pair<INT, INT>> SectionAt(const std::vector<std::pair<INT, INT>>& ranges, INT frame);

// The frames of a jump of seconds at the rate, rounded.
INT JumpFrames(INT seconds, double frameRate);
INT JumpBackwardTarget(INT cursor, INT frames);
INT JumpForwardTarget(INT cursor, INT frames, INT length);

// The jump period combo's items: the seconds and the text ("10 second",
// "5 minute", "1 hour").
inline constexpr INT kJumpPeriods[] = {1, 5, 10, 30, 60, 300, 600, 1800, 3600};
std::wstring JumpPeriodText(INT seconds);

// Commands 22970-22990: the track and the view; none for 22985 and others.
std::optional<std::pair<INT, INT>> ThreeDViewOfCommand(UINT command);

// The preview layout command (343-346) a layout code belongs to; 0 for none.
UINT LayoutCommandOf(INT layoutCode);

// Commands 33020-33023 route a source pair onto the two outputs.
inline constexpr UINT kFirstChannelPairCommand = 33020;
inline constexpr INT kChannelPairCommands = 4;
// The map with mode 1 and outputs 1 and 2 taking the pair of the command.
AUDIO_CHANNEL_MAP ChannelPairMap(AUDIO_CHANNEL_MAP map, UINT command);
// The pair command a map routes, or 0: mode 0 is the first pair.
UINT CheckedChannelPairCommand(const AUDIO_CHANNEL_MAP& map);
// How many pair commands a file with that many channels offers (1 to 4).
INT ChannelPairsOffered(INT channels);
