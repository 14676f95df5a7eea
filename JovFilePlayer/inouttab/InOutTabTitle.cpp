/*
 * Builds the tab's title from a zero-based track: a negative track gives the bare caption, and
 * track 2 without a name, or past the list, shows "CH 3" after it.
 */
#include "JovFilePlayer/inouttab/InOutTabTitle.h"

#include "platform/text/Format.h"

std::wstring InOutTabTitle(const std::vector<std::wstring>& channelNames, INT track) {
  if (track < 0) return kInOutTabCaption;
  const auto index = static_cast<std::size_t>(track);
  const std::wstring name = index < channelNames.size() && !channelNames[index].empty()
                                ? channelNames[index]
                                : platform::FormatWide(L"CH %d", track + 1);
  return platform::FormatWide(L"%s - %s", kInOutTabCaption, name.c_str());
}
