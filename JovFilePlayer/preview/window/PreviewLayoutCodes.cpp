/*
 * Maps layout codes to channels and back by range checks and the group offsets 0, 16 and 32,
 * without keeping state.
 */
#include "JovFilePlayer/preview/window/PreviewLayoutCodes.h"

INT ChannelOfLayout(INT code) {
  if (code >= 0 && code <= 3) return code;
  if (code >= 16 && code <= 19) return code - 16;
  if (code >= 32 && code <= 35) return code - 32;
  return 0;
}

// A stored 19 names channel 3; with two tracks that gives 0.
INT StartupChannel(INT storedCode, INT trackCount) {
  const INT channel = ChannelOfLayout(storedCode);
  return channel < trackCount ? channel : 0;
}

// A click on channel 3 turns layout 17 into 19 but leaves 33 as it is.
INT LayoutAfterChannelClick(INT layout, INT channel) {
  if (layout >= 0 && layout <= 3) return channel;
  if (layout >= 16 && layout <= 19) return 16 + channel;
  return layout;
}

std::optional<INT> LayoutForCommand(UINT command, INT firstSelectedTrack) {
  switch (command) {
    case 343:
      return kEqualSplitLayout;
    case 344:
      return firstSelectedTrack;
    case 345:
      return 16 + firstSelectedTrack;
    case 346:
      return 32 + firstSelectedTrack;
    default:
      return std::nullopt;
  }
}
