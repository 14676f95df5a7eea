/*
 * Builds the tab's caption from a fixed word and the current track's channel name, with a numbered
 * name as the fallback.
 */
#include "JovFilePlayer/content/inouttab/InOutTabTitle.h"

#include "platform/text/Format.h"

std::wstring ChannelName(const std::vector<std::wstring>& channelNames, std::size_t channel) {
  if (channel < channelNames.size() && !channelNames[channel].empty()) return channelNames[channel];
  // Channels count from 0 but are shown from 1, so channel 0 without a name becomes "CH 1".
  return platform::FormatWide(L"CH %d", static_cast<int>(channel + 1));
}

std::wstring InOutTabTitle(const std::vector<std::wstring>& channelNames, INT track) {
  if (track < 0) return kInOutTabCaption;
  return platform::FormatWide(L"%s - %s", kInOutTabCaption,
                              ChannelName(channelNames, static_cast<std::size_t>(track)).c_str());
}
