/*
 * Converts between the reader's channel map and the dialog's form. In the map each output has a
 * byte in which bit n stands for source channel n.
 */
#include "JovFilePlayer/dialogs/audio/ChannelMapForm.h"

#include <algorithm>

// A count of 12 gives 8 rows and a negative one gives none.
INT ChannelMapForm::RowCount() const { return offered ? std::clamp(channelCount, 0, kRows) : 0; }

ChannelMapForm FormFromChannelMap(const AUDIO_CHANNEL_MAP& map) {
  ChannelMapForm form;
  form.offered = true;
  form.enabled = map.mode != 0;
  form.channelCount = map.channelCount;
  for (INT channel = 0; channel < form.RowCount(); ++channel) {
    // Channel 2 tests bit value 4.
    const auto bit = static_cast<BYTE>(1u << channel);
    form.output1[static_cast<size_t>(channel)] = (map.sourceBits[0] & bit) != 0;
    form.output2[static_cast<size_t>(channel)] = (map.sourceBits[1] & bit) != 0;
  }
  return form;
}

AUDIO_CHANNEL_MAP ChannelMapFromForm(const ChannelMapForm& form, const AUDIO_CHANNEL_MAP& current) {
  AUDIO_CHANNEL_MAP map = current;
  map.mode = form.enabled ? 1 : 0;
  // Clears the whole routing, so outputs after the second end up with no source.
  std::fill(std::begin(map.sourceBits), std::end(map.sourceBits), BYTE{0});
  // Uses the count just read, so boxes of channels that are now gone are ignored.
  const INT rows = std::clamp(current.channelCount, 0, ChannelMapForm::kRows);
  for (INT channel = 0; channel < rows; ++channel) {
    const auto bit = static_cast<BYTE>(1u << channel);
    if (form.output1[static_cast<size_t>(channel)]) map.sourceBits[0] |= bit;
    if (form.output2[static_cast<size_t>(channel)]) map.sourceBits[1] |= bit;
  }
  return map;
}
