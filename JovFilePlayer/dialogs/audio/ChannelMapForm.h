#pragma once
// What the channel map dialog shows and writes, apart from its controls:
// which source channels have a row (the first eight), whether their boxes
// can be changed, and the map an OK writes from the boxes.

#include <array>

#include "RovaReaderControls.h"

struct ChannelMapForm {
  static constexpr INT kRows = 8;

  // False when the source offers no channel map: the form has no rows.
  bool offered = false;
  bool enabled = false;
  INT channelCount = 0;
  // Per source channel, whether it feeds output channel 1 and 2.
  std::array<bool, kRows> output1{};
  std::array<bool, kRows> output2{};

  INT RowCount() const;
  bool RowVisible(INT row) const { return row >= 0 && row < RowCount(); }
  bool RowEnabled(INT row) const { return RowVisible(row) && enabled; }
};

ChannelMapForm FormFromChannelMap(const AUDIO_CHANNEL_MAP& map);

// The map to write over current (the map as read again at OK): the mode
// from the enable box and only the boxes' routing into outputs 1 and 2.
AUDIO_CHANNEL_MAP ChannelMapFromForm(const ChannelMapForm& form, const AUDIO_CHANNEL_MAP& current);
