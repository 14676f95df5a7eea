#pragma once
// The timeline player's preview layout codes as the preview windows use
// them: 0x10000000 equal split; n (0 to 3) picture-in-picture with channel
// n large; 16 + n channel n as the main picture; 32 + n channel n alone.

#include <optional>

#include "platform/win/Types.h"

inline constexpr INT kEqualSplitLayout = 0x10000000;

// The channel a code names; 0 for the equal split and any other code.
INT ChannelOfLayout(INT code);
// The channel the stored startup layout selects; one the clip lacks is 0.
INT StartupChannel(INT storedCode, INT trackCount);
// The layout after a click picked channel: the channel's code in its group
// for picture-in-picture and main-picture layouts, the same code otherwise.
INT LayoutAfterChannelClick(INT layout, INT channel);
// The layout of commands 343 to 346 with the player's first selected
// track; none for another command.
std::optional<INT> LayoutForCommand(UINT command, INT firstSelectedTrack);
